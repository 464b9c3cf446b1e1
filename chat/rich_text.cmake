# Message text laid out into fragments (portable) and drawn (Windows).
target_sources(pz_chat_core PRIVATE rich_layout.cpp jumbo.cpp emoji_names.cpp spoiler_keys.cpp)
if(WIN32)
  target_sources(pz_chat PRIVATE rich_text_win.cpp)
endif()
target_link_libraries(pz_chat_core PUBLIC pz_ui_core)  # emoji sequences
