# The dialog frame and its dialogs under Wine: off-screen frames clicked through their regions,
# the server-identity question against the fixture server, and screenshots of a confirmation,
# the identity question and the terms (in a real window, for its native field) in the
# artifacts folder.
if(TARGET Parlenza)
  # The portable size rules run here too, built by the cross compiler.
  add_executable(win_dialog_tests ${CMAKE_CURRENT_LIST_DIR}/dialogs_win_test.cpp
                                  ${PROJECT_SOURCE_DIR}/tests/native/dialog_size_test.cpp)
  target_link_libraries(win_dialog_tests PRIVATE pz_dialogs pz_base gtest)
  target_compile_definitions(win_dialog_tests PRIVATE PZ_FONTS_DIR=L"Z:$<TARGET_FILE_DIR:Parlenza>/fonts"
                                                      PZ_ARTIFACTS_DIR=L"Z:${CMAKE_BINARY_DIR}/artifacts")
  if(TARGET parlenza_fonts)
    add_dependencies(win_dialog_tests parlenza_fonts)
  endif()
  if(PZ_NATIVE_SERVER)
    add_test(NAME win_dialog_tests COMMAND win_dialog_tests Z:${fixtureDir})
    set_tests_properties(win_dialog_tests PROPERTIES FIXTURES_REQUIRED win_server)
  else()
    add_test(NAME win_dialog_tests COMMAND win_dialog_tests)
  endif()
  # One test shows a window on the test display and reads the screen back.
  set_tests_properties(win_dialog_tests PROPERTIES TIMEOUT 180 RESOURCE_LOCK test_display)
endif()
