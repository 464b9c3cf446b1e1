# The sign-in screen under Wine: its steps painted off screen with the real text fields, clicks
# through the frame's regions, the connected states against the fixture server, and a PNG of
# every step at 96 and 144 dpi in the artifacts folder.
if(TARGET Parlenza AND PZ_NATIVE_SERVER)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/artifacts)
  add_executable(win_auth_screen_tests ${CMAKE_CURRENT_LIST_DIR}/auth_screen_win_test.cpp)
  target_link_libraries(win_auth_screen_tests PRIVATE pz_session_screen pz_dispatch gtest)
  target_compile_definitions(win_auth_screen_tests PRIVATE PZ_FONTS_DIR=L"Z:$<TARGET_FILE_DIR:Parlenza>/fonts"
                                                           PZ_ARTIFACTS_DIR=L"Z:${CMAKE_BINARY_DIR}/artifacts")
  if(TARGET parlenza_fonts)
    add_dependencies(win_auth_screen_tests parlenza_fonts)
  endif()
  add_test(NAME win_auth_screen_tests COMMAND win_auth_screen_tests Z:${CMAKE_CURRENT_BINARY_DIR}/server-fixture)
  set_tests_properties(win_auth_screen_tests PROPERTIES FIXTURES_REQUIRED win_server TIMEOUT 180)
endif()
