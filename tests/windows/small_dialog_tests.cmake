# The small dialogs under Wine: pictures at 96 and 144 dpi in the artifacts folder, their main
# paths clicked off-screen, the clipboard formats of the two-factor key, and the QR code of a real
# authenticator link, read back natively with zbarimg from the PNG the test saved.
if(TARGET Parlenza)
  add_executable(win_small_dialog_tests ${CMAKE_CURRENT_LIST_DIR}/small_dialogs_win_test.cpp)
  target_link_libraries(win_small_dialog_tests PRIVATE pz_dialogs pz_base gtest)
  target_compile_definitions(win_small_dialog_tests PRIVATE PZ_FONTS_DIR=L"Z:$<TARGET_FILE_DIR:Parlenza>/fonts"
                                                            PZ_ARTIFACTS_DIR=L"Z:${CMAKE_BINARY_DIR}/artifacts")
  if(TARGET parlenza_fonts)
    add_dependencies(win_small_dialog_tests parlenza_fonts)
  endif()
  add_test(NAME win_small_dialog_tests COMMAND win_small_dialog_tests)
  set_tests_properties(win_small_dialog_tests PROPERTIES TIMEOUT 180 RESOURCE_LOCK clipboard
                                                         FIXTURES_SETUP small_dialog_qr)
  add_test(NAME small_dialog_qr_readback
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/qr_readback.sh ${CMAKE_BINARY_DIR}/artifacts/small-dialog-totp-qr)
  set_tests_properties(small_dialog_qr_readback PROPERTIES FIXTURES_REQUIRED small_dialog_qr)
endif()

# Two-factor setup with the real server, the script reading the QR code and answering with
# oathtool's code.
if(TARGET Parlenza AND PZ_NATIVE_SERVER)
  add_executable(win_two_factor_setup_tests ${CMAKE_CURRENT_LIST_DIR}/two_factor_setup_win_test.cpp)
  target_link_libraries(win_two_factor_setup_tests PRIVATE pz_dialogs pz_dispatch pz_test_client gtest)
  target_compile_definitions(win_two_factor_setup_tests PRIVATE PZ_FONTS_DIR=L"Z:$<TARGET_FILE_DIR:Parlenza>/fonts")
  if(TARGET parlenza_fonts)
    add_dependencies(win_two_factor_setup_tests parlenza_fonts)
  endif()
  add_test(NAME win_two_factor_setup_tests
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/two_factor_setup.sh $<TARGET_FILE:win_two_factor_setup_tests>
                   ${fixtureDir} ${CMAKE_CURRENT_BINARY_DIR}/two-factor-setup)
  set_tests_properties(win_two_factor_setup_tests PROPERTIES FIXTURES_REQUIRED win_server TIMEOUT 180)
endif()
