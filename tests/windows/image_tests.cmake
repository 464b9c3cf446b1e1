# Images under Wine: decoding, the flag sprite and drawn flags checked at sample points, and the
# Base64 tests; the whole sprite and a row of small flags are saved in the artifacts folder.
if(TARGET Parlenza)
  add_executable(win_image_tests ${CMAKE_CURRENT_LIST_DIR}/images_win_test.cpp
                                 ${PROJECT_SOURCE_DIR}/tests/native/base64_test.cpp)
  target_link_libraries(win_image_tests PRIVATE pz_ui_paint pz_session_core gtest)
  target_compile_definitions(win_image_tests PRIVATE PZ_ARTIFACTS_DIR=L"Z:${CMAKE_BINARY_DIR}/artifacts")
  add_test(NAME win_image_tests COMMAND win_image_tests)
endif()
