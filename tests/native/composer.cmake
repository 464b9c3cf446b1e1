# The composer's portable rules (chat/composer.h).
if(TARGET pz_chat_core)
  add_executable(composer_tests ${CMAKE_CURRENT_LIST_DIR}/composer_test.cpp)
  target_link_libraries(composer_tests PRIVATE pz_chat_core pz_requests pz_session GTest::gtest_main)
  gtest_discover_tests(composer_tests DISCOVERY_TIMEOUT 30)
endif()
