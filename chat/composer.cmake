# The composer: its portable rules (formatting, suggestions, typing, sending, pasted pictures)
# and, on Windows, its painter, keys and popups.
target_sources(pz_chat_core PRIVATE composer.cpp composer_send.cpp composer_paste.cpp)
target_link_libraries(pz_chat_core PUBLIC pz_requests)
if(WIN32)
  target_sources(pz_chat PRIVATE composer_popups_win.cpp composer_keys_win.cpp)  # composer_win.cpp is listed there
endif()
