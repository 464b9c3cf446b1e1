# Base64 decoding and the committed flag sprite (the same tests also run under Wine).
add_executable(image_tests ${CMAKE_CURRENT_LIST_DIR}/base64_test.cpp ${PROJECT_SOURCE_DIR}/ui/flag_sprite.cpp)
target_link_libraries(image_tests PRIVATE pz_ui_core GTest::gtest_main)
gtest_discover_tests(image_tests DISCOVERY_TIMEOUT 30)
