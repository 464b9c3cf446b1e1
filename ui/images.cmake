# Images: Base64 decoding and GIF timing (portable, tested natively); decoding, encoding, square
# pictures, GIF playback, rounded drawing with GDI+ and the flag sprite.
target_sources(pz_ui_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/base64.cpp ${CMAKE_CURRENT_LIST_DIR}/gif_timing.cpp)
if(WIN32)
  target_sources(pz_ui_paint PRIVATE ${CMAKE_CURRENT_LIST_DIR}/images_win.cpp ${CMAKE_CURRENT_LIST_DIR}/flag_sprite.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/image_draw_win.cpp)
  target_link_libraries(pz_ui_paint PUBLIC shlwapi)
endif()
