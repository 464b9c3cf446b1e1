# The colour-emoji font for systems without "Segoe UI Emoji": the npm package ships it as
# .woff2, which GDI loads only unpacked, so the build unpacks it to a .ttf (with
# woff2_decompress, Debian's woff2) in the "fonts" folder beside the executable, with its
# licence. Without it emoji are drawn as plain text where that face is missing.
if(WIN32 AND TARGET Parlenza)
  set(emojiWoff2 ${PZ_NPM_DIR}/twemoji-colr-font/twemoji.woff2)
  find_program(PZ_WOFF2_DECOMPRESS woff2_decompress)
  if(EXISTS ${emojiWoff2} AND PZ_WOFF2_DECOMPRESS)
    set(emojiWork ${CMAKE_CURRENT_BINARY_DIR}/emoji-font)
    set(emojiTtf ${emojiWork}/twemoji.ttf)
    set(emojiLicence ${PROJECT_SOURCE_DIR}/assets/licenses/twemoji-colr-font-LICENSE)
    add_custom_command(OUTPUT ${emojiTtf}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${emojiWork}
      COMMAND ${CMAKE_COMMAND} -E copy ${emojiWoff2} ${emojiWork}/twemoji.woff2
      COMMAND ${PZ_WOFF2_DECOMPRESS} ${emojiWork}/twemoji.woff2
      DEPENDS ${emojiWoff2}
      COMMENT "Unpacking the colour-emoji font")
    add_custom_target(parlenza_emoji_font ALL
      COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:Parlenza>/fonts
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${emojiTtf} ${emojiLicence} $<TARGET_FILE_DIR:Parlenza>/fonts
      DEPENDS ${emojiTtf} ${emojiLicence})
    add_dependencies(Parlenza parlenza_emoji_font)
  else()
    message(WARNING "${emojiWoff2} or woff2_decompress is missing (run tools/npm-deps and tools/setup); "
                    "emoji are drawn as text where Segoe UI Emoji is missing")
  endif()
endif()
