# Message text laid out into fragments (portable) and drawn (Windows).
target_sources(pz_chat_core PRIVATE rich_layout.cpp jumbo.cpp emoji_names.cpp spoiler_keys.cpp)
