# The native text fields of the main window in a real window under Wine.
if(TARGET Parlenza)
  # With the program's manifest, so the fields are the same version of the control (cue banners).
  add_executable(win_edit_slot_tests ${CMAKE_CURRENT_LIST_DIR}/edit_slots_win_test.cpp
                                     ${PROJECT_SOURCE_DIR}/app/parlenza.rc)
  target_link_libraries(win_edit_slot_tests PRIVATE pz_ui_paint gtest)
  target_compile_definitions(win_edit_slot_tests PRIVATE PZ_FONTS_DIR=L"Z:$<TARGET_FILE_DIR:Parlenza>/fonts")
  add_dependencies(win_edit_slot_tests Parlenza)
  add_test(NAME win_edit_slot_tests COMMAND win_edit_slot_tests)
  set_tests_properties(win_edit_slot_tests PROPERTIES RESOURCE_LOCK test_display)
endif()
