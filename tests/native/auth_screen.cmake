# The sign-in screen's layout and the screen side of step changes.
add_executable(auth_screen_tests ${CMAKE_CURRENT_LIST_DIR}/auth_screen_test.cpp)
target_link_libraries(auth_screen_tests PRIVATE pz_session pz_dispatch GTest::gtest_main)
gtest_discover_tests(auth_screen_tests DISCOVERY_TIMEOUT 30)
