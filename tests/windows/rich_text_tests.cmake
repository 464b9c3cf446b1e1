# Message text drawn off screen under Wine: PNGs of a message with every element at 96 and 144
# dpi in the artifacts folder, spoilers opened by clicks, mention and link regions.
if(TARGET Parlenza)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/artifacts)
  add_executable(win_rich_text_tests ${CMAKE_CURRENT_LIST_DIR}/rich_text_win_test.cpp)
  target_link_libraries(win_rich_text_tests PRIVATE pz_chat gtest)
  target_compile_definitions(win_rich_text_tests PRIVATE PZ_FONTS_DIR=L"Z:$<TARGET_FILE_DIR:Parlenza>/fonts"
                                                         PZ_ARTIFACTS_DIR=L"Z:${CMAKE_BINARY_DIR}/artifacts")
  foreach(fonts parlenza_fonts parlenza_code_font parlenza_emoji_font)
    if(TARGET ${fonts})
      add_dependencies(win_rich_text_tests ${fonts})
    endif()
  endforeach()
  add_test(NAME win_rich_text_tests COMMAND win_rich_text_tests)
  # Shares the display with the end-to-end tests' screenshots: run apart from them.
  set_tests_properties(win_rich_text_tests PROPERTIES TIMEOUT 180 RESOURCE_LOCK test_display)
endif()
