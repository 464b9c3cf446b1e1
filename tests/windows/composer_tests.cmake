# The composer under Wine: its states painted off screen at 96 and 144 dpi (PNGs in the
# artifacts folder), keys sent to the real field, pasted pictures saved as files.
if(TARGET Parlenza)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/artifacts)
  # With the program's manifest, so the field is the same version of the control (cue banner).
  add_executable(win_composer_tests ${CMAKE_CURRENT_LIST_DIR}/composer_win_test.cpp ${PROJECT_SOURCE_DIR}/app/parlenza.rc)
  target_link_libraries(win_composer_tests PRIVATE pz_chat gtest)
  target_compile_definitions(win_composer_tests PRIVATE PZ_FONTS_DIR=L"Z:$<TARGET_FILE_DIR:Parlenza>/fonts"
                                                        PZ_ARTIFACTS_DIR=L"Z:${CMAKE_BINARY_DIR}/artifacts")
  add_dependencies(win_composer_tests Parlenza)
  add_test(NAME win_composer_tests COMMAND win_composer_tests)
  set_tests_properties(win_composer_tests PROPERTIES TIMEOUT 180 RESOURCE_LOCK test_display)
endif()
