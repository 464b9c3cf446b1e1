# The widgets under Wine: buttons, switches, sliders and the rest painted off-screen and driven
# through their regions, menus and dropdowns as real popups driven by the keyboard, and the
# text-file writer; a gallery of every widget is saved in the artifacts folder (dark and light).
if(TARGET Parlenza)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/artifacts)
  add_executable(win_widget_tests ${CMAKE_CURRENT_LIST_DIR}/widgets_win_test.cpp)
  target_link_libraries(win_widget_tests PRIVATE pz_ui_paint pz_session_core gtest)
  target_compile_definitions(win_widget_tests PRIVATE PZ_FONTS_DIR=L"Z:$<TARGET_FILE_DIR:Parlenza>/fonts"
                                                      PZ_ARTIFACTS_DIR=L"Z:${CMAKE_BINARY_DIR}/artifacts")
  add_dependencies(win_widget_tests Parlenza)
  add_test(NAME win_widget_tests COMMAND win_widget_tests)
  set_tests_properties(win_widget_tests PROPERTIES TIMEOUT 180)
endif()
