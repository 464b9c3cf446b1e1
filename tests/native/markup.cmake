# Message markup and the emoji table (chat/), against a plain reading of the rules.
get_property(pzChatMarkup GLOBAL PROPERTY PZ_CHAT_MARKUP)
if(TARGET pz_chat_core AND pzChatMarkup)
  add_executable(markup_tests ${CMAKE_CURRENT_LIST_DIR}/markup_test.cpp ${CMAKE_CURRENT_LIST_DIR}/markup_agreement_test.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/emoji_table_test.cpp)
  target_link_libraries(markup_tests PRIVATE pz_chat_core pz_ui_core GTest::gtest_main)
  target_compile_definitions(markup_tests PRIVATE PZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(markup_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 300)
endif()
