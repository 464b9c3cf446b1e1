# The message list under Wine: rows, notices, replies, mentions and invite cards painted off
# screen from a fixture channel at 96 and 144 dpi, the toolbar, menu, scrolling and pins popup
# driven through their regions, and PNGs of the list and the popup in the artifacts folder.
if(TARGET Parlenza)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/artifacts)
  add_executable(win_messages_tests ${CMAKE_CURRENT_LIST_DIR}/messages_win_test.cpp)
  target_link_libraries(win_messages_tests PRIVATE pz_chat gtest)
  target_compile_definitions(win_messages_tests PRIVATE PZ_FONTS_DIR=L"Z:$<TARGET_FILE_DIR:Parlenza>/fonts"
                                                        PZ_ARTIFACTS_DIR=L"Z:${CMAKE_BINARY_DIR}/artifacts")
  if(TARGET parlenza_fonts)
    add_dependencies(win_messages_tests parlenza_fonts)
  endif()
  add_test(NAME win_messages_tests COMMAND win_messages_tests)
  # Shares the display with the end-to-end tests' screenshots: run apart from them.
  set_tests_properties(win_messages_tests PROPERTIES TIMEOUT 180 RESOURCE_LOCK test_display)
endif()
