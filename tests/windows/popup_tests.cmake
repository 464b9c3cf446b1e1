# Popup windows, tooltips and toasts under Wine; then the same executable holds a toast, a
# tooltip and a menu on the test display while popup_shots.sh saves screenshots of them (with a
# compositor, so partial alpha is blended) into the artifacts folder.
if(TARGET Parlenza)
  add_executable(win_popup_tests ${CMAKE_CURRENT_LIST_DIR}/popup_win_test.cpp)
  target_link_libraries(win_popup_tests PRIVATE pz_ui_paint gtest)
  add_test(NAME win_popup_tests COMMAND win_popup_tests --gtest_filter=-*ScreenshotScene)
  add_test(NAME win_popup_shots COMMAND ${CMAKE_CURRENT_LIST_DIR}/popup_shots.sh $<TARGET_FILE:win_popup_tests>
                                        ${CMAKE_BINARY_DIR}/artifacts)
  set_tests_properties(win_popup_shots PROPERTIES TIMEOUT 180 RESOURCE_LOCK test_display)
  # Its popups are top-level windows on the shared display: never beside an end-to-end test.
  set_tests_properties(win_popup_tests PROPERTIES RESOURCE_LOCK test_display)
endif()
