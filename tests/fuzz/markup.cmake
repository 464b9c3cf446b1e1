# Message markup on arbitrary text; starts from the committed seeds.
get_property(pzChatMarkup GLOBAL PROPERTY PZ_CHAT_MARKUP)
if(TARGET pz_chat_core AND pzChatMarkup)
  pz_fuzz_target(markup_fuzz ${CMAKE_CURRENT_LIST_DIR}/markup_fuzz.cpp pz_chat_core)
  file(COPY ${CMAKE_CURRENT_LIST_DIR}/corpus/markup/ DESTINATION ${CMAKE_CURRENT_BINARY_DIR}/corpus/markup_fuzz)
endif()
