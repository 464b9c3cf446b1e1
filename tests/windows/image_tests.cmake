# Images under Wine: decoding, the flag sprite and drawn flags checked at sample points, and the
# Base64 tests; the whole sprite and a row of small flags are saved in the artifacts folder.
if(TARGET Parlenza)
  add_executable(win_image_tests ${CMAKE_CURRENT_LIST_DIR}/images_win_test.cpp
                                 ${PROJECT_SOURCE_DIR}/tests/native/base64_test.cpp)
  target_link_libraries(win_image_tests PRIVATE pz_ui_paint pz_session_core gtest)
  target_compile_definitions(win_image_tests PRIVATE PZ_ARTIFACTS_DIR=L"Z:${CMAKE_BINARY_DIR}/artifacts")
  add_test(NAME win_image_tests COMMAND win_image_tests)
endif()

# Square pictures, the gate in front of GDI+, GIF playback and avatars fed by the file store
# through a scripted responder; the avatars are saved in the artifacts folder. The animated GIFs
# are made by ImageMagick.
if(TARGET Parlenza)
  find_program(PZ_CONVERT convert REQUIRED)
  set(gifs ${CMAKE_BINARY_DIR}/test-images)
  add_custom_command(OUTPUT ${gifs}/red10_blue50.gif ${gifs}/zero_delays.gif
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${gifs}
                     COMMAND ${PZ_CONVERT} -size 8x8 -delay 10 "xc:#DC1E1E" -delay 50 "xc:#1E3CE6" -loop 0
                             ${gifs}/red10_blue50.gif
                     COMMAND ${PZ_CONVERT} -size 8x8 -delay 0 "xc:#DC1E1E" "xc:#1E3CE6" -loop 0 ${gifs}/zero_delays.gif)
  add_custom_target(win_test_gifs DEPENDS ${gifs}/red10_blue50.gif ${gifs}/zero_delays.gif)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/artifacts)
  add_executable(win_image_store_tests ${CMAKE_CURRENT_LIST_DIR}/image_store_win_test.cpp)
  target_link_libraries(win_image_store_tests PRIVATE pz_chat gtest)
  target_compile_definitions(win_image_store_tests PRIVATE PZ_FONTS_DIR=L"Z:$<TARGET_FILE_DIR:Parlenza>/fonts"
                                                           PZ_ARTIFACTS_DIR=L"Z:${CMAKE_BINARY_DIR}/artifacts"
                                                           PZ_TEST_IMAGES_DIR=L"Z:${gifs}")
  add_dependencies(win_image_store_tests Parlenza win_test_gifs)
  add_test(NAME win_image_store_tests COMMAND win_image_store_tests)
  set_tests_properties(win_image_store_tests PROPERTIES TIMEOUT 180)
endif()

# Pictures against the real server: blob uploads, thirty avatars fetched four at a time, and a
# download that loses its connection halfway.
if(TARGET Parlenza AND PZ_NATIVE_SERVER)
  add_executable(win_picture_server_tests ${CMAKE_CURRENT_LIST_DIR}/pictures_server_win_test.cpp)
  target_link_libraries(win_picture_server_tests PRIVATE pz_chat pz_dispatch pz_test_client gtest)
  target_compile_definitions(win_picture_server_tests PRIVATE PZ_FONTS_DIR=L"Z:$<TARGET_FILE_DIR:Parlenza>/fonts"
                                                              PZ_ARTIFACTS_DIR=L"Z:${CMAKE_BINARY_DIR}/artifacts")
  add_dependencies(win_picture_server_tests Parlenza)
  add_test(NAME win_picture_server_tests COMMAND win_picture_server_tests Z:${fixtureDir})
  set_tests_properties(win_picture_server_tests PROPERTIES FIXTURES_REQUIRED win_server TIMEOUT 300)
endif()
