# The widgets' portable rules: dropdown filtering and keys, menu keys and layout, popup
# placement, the colour editor's arithmetic and the confirmation dialog.
add_executable(widget_logic_tests ${CMAKE_CURRENT_LIST_DIR}/widget_logic_test.cpp)
target_link_libraries(widget_logic_tests PRIVATE pz_ui_core GTest::gtest_main)
gtest_discover_tests(widget_logic_tests DISCOVERY_TIMEOUT 30)
