# Rich text layout (chat/) with the fixed-advance measurer.
get_property(pzChatMarkup GLOBAL PROPERTY PZ_CHAT_MARKUP)
if(TARGET pz_chat_core AND pzChatMarkup)
  add_executable(rich_text_tests ${CMAKE_CURRENT_LIST_DIR}/rich_layout_test.cpp)
  target_link_libraries(rich_text_tests PRIVATE pz_chat_core pz_ui_core GTest::gtest_main)
  gtest_discover_tests(rich_text_tests DISCOVERY_TIMEOUT 30)
endif()
