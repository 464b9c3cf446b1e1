# The dialog frame's portable rules: sizes per kind, the opening rise, fingerprint lines and the
# terms document.
add_executable(dialog_tests ${CMAKE_CURRENT_LIST_DIR}/dialog_size_test.cpp)
target_link_libraries(dialog_tests PRIVATE pz_dialogs_core GTest::gtest_main)
gtest_discover_tests(dialog_tests DISCOVERY_TIMEOUT 30)

# Every confirmation with the request it sends, the small dialogs' texts, and the dialog slot
# keeping the recovery codes.
add_executable(confirmation_tests ${CMAKE_CURRENT_LIST_DIR}/confirmations_test.cpp)
target_link_libraries(confirmation_tests PRIVATE pz_dialogs_core pz_session GTest::gtest_main)
gtest_discover_tests(confirmation_tests DISCOVERY_TIMEOUT 30)
