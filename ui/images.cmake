# Images: Base64 decoding (portable, tested natively); decoding with GDI+ and the flag sprite.
target_sources(pz_ui_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/base64.cpp)
if(WIN32)
  target_sources(pz_ui_paint PRIVATE ${CMAKE_CURRENT_LIST_DIR}/images_win.cpp ${CMAKE_CURRENT_LIST_DIR}/flag_sprite.cpp)
  target_link_libraries(pz_ui_paint PUBLIC shlwapi)
endif()
