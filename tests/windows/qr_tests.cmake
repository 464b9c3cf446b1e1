# The QR symbol drawn into an off-screen DIB under Wine: module size, centring and margins.
if(TARGET Parlenza)
  add_executable(win_qr_tests ${CMAKE_CURRENT_LIST_DIR}/qr_win_test.cpp)
  target_link_libraries(win_qr_tests PRIVATE pz_ui_paint gtest)
  add_test(NAME win_qr_tests COMMAND win_qr_tests)
endif()
