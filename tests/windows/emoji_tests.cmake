# Colour emoji images under Wine, with the fonts folder beside Parlenza.exe (where the build puts
# the colour-emoji font), every entry of the emoji table, and the portable cache and ligature
# tests; a strip of emoji is saved in the artifacts folder.
if(TARGET Parlenza)
  add_executable(win_emoji_tests ${CMAKE_CURRENT_LIST_DIR}/emoji_win_test.cpp
                                 ${PROJECT_SOURCE_DIR}/tests/native/emoji_cache_test.cpp
                                 ${PROJECT_SOURCE_DIR}/tests/native/emoji_ligatures_test.cpp)
  target_link_libraries(win_emoji_tests PRIVATE pz_ui_paint pz_chat_core gtest_main)
  target_compile_definitions(win_emoji_tests PRIVATE PZ_FONTS_DIR=L"Z:$<TARGET_FILE_DIR:Parlenza>/fonts"
                                                     PZ_ARTIFACTS_DIR=L"Z:${CMAKE_BINARY_DIR}/artifacts")
  add_dependencies(win_emoji_tests Parlenza)
  add_test(NAME win_emoji_tests COMMAND win_emoji_tests)
  # Shares the display with the end-to-end tests' screenshots: run apart from them.
  set_tests_properties(win_emoji_tests PROPERTIES RESOURCE_LOCK test_display)
endif()
