# The colour-emoji font's tables and glyph outlines: hand-made ones, and the shipped font
# unpacked from the npm package as the Windows build does (those tests are left out when the
# package is missing).
add_executable(emoji_font_tests emoji_font_test.cpp glyph_outline_test.cpp)
target_link_libraries(emoji_font_tests PRIVATE pz_ui_core GTest::gtest_main)
find_program(PZ_WOFF2_DECOMPRESS woff2_decompress)
set(emojiWoff2 ${PZ_NPM_DIR}/twemoji-colr-font/twemoji.woff2)
if(EXISTS ${emojiWoff2} AND PZ_WOFF2_DECOMPRESS)
  set(emojiWork ${CMAKE_CURRENT_BINARY_DIR}/emoji-font)
  add_custom_command(OUTPUT ${emojiWork}/twemoji.ttf
    COMMAND ${CMAKE_COMMAND} -E make_directory ${emojiWork}
    COMMAND ${CMAKE_COMMAND} -E copy ${emojiWoff2} ${emojiWork}/twemoji.woff2
    COMMAND ${PZ_WOFF2_DECOMPRESS} ${emojiWork}/twemoji.woff2
    DEPENDS ${emojiWoff2}
    COMMENT "Unpacking the colour-emoji font for the tests")
  add_custom_target(emoji_font_for_tests DEPENDS ${emojiWork}/twemoji.ttf)
  add_dependencies(emoji_font_tests emoji_font_for_tests)
  target_compile_definitions(emoji_font_tests PRIVATE PZ_EMOJI_TTF="${emojiWork}/twemoji.ttf")
else()
  message(WARNING "${emojiWoff2} or woff2_decompress is missing (run tools/npm-deps and tools/setup); "
                  "the emoji font tests run on hand-made tables only")
endif()
gtest_discover_tests(emoji_font_tests DISCOVERY_TIMEOUT 30)
