# The rail, the sidebar and the navigation menus under Wine: a fixture state painted off screen
# and clicked and dragged through the frame's regions, menus opened as real popups, and the
# rail with the sidebar saved as PNGs at 96 and 144 dpi in the artifacts folder.
if(TARGET Parlenza)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/artifacts)
  add_executable(win_nav_paint_tests ${CMAKE_CURRENT_LIST_DIR}/nav_paint_win_test.cpp)
  target_link_libraries(win_nav_paint_tests PRIVATE pz_chat gtest)
  target_compile_definitions(win_nav_paint_tests PRIVATE PZ_FONTS_DIR=L"Z:$<TARGET_FILE_DIR:Parlenza>/fonts"
                                                         PZ_ARTIFACTS_DIR=L"Z:${CMAKE_BINARY_DIR}/artifacts")
  add_dependencies(win_nav_paint_tests Parlenza)
  add_test(NAME win_nav_paint_tests COMMAND win_nav_paint_tests)
  set_tests_properties(win_nav_paint_tests PROPERTIES TIMEOUT 180 RESOURCE_LOCK test_display)
endif()
