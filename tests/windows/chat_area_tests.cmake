# The chat area under Wine: header and member list painted off screen from a fixture state and
# clicked through their regions, the read mark of opened and re-activated channels, and PNGs of
# the area at 96 and 144 dpi and of the server card in the artifacts folder.
if(TARGET Parlenza)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/artifacts)
  add_executable(win_chat_area_tests ${CMAKE_CURRENT_LIST_DIR}/chat_area_win_test.cpp)
  target_link_libraries(win_chat_area_tests PRIVATE pz_chat gtest)
  target_compile_definitions(win_chat_area_tests PRIVATE PZ_FONTS_DIR=L"Z:$<TARGET_FILE_DIR:Parlenza>/fonts"
                                                         PZ_ARTIFACTS_DIR=L"Z:${CMAKE_BINARY_DIR}/artifacts")
  if(TARGET parlenza_fonts)
    add_dependencies(win_chat_area_tests parlenza_fonts)
  endif()
  add_test(NAME win_chat_area_tests COMMAND win_chat_area_tests)
  # Shares the display with the end-to-end tests' screenshots: run apart from them.
  set_tests_properties(win_chat_area_tests PROPERTIES TIMEOUT 180 RESOURCE_LOCK test_display)
endif()
