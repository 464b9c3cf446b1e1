# The real executable's start-up trace, and the toasts' placement schedule.
if(TARGET Parlenza)
  add_executable(win_startup_tests startup_win_test.cpp)
  target_link_libraries(win_startup_tests PRIVATE pz_dispatch pz_ui_core gtest_main ws2_32)
  target_compile_definitions(win_startup_tests PRIVATE PZ_CLIENT_EXE=L"Z:$<TARGET_FILE:Parlenza>")
  add_dependencies(win_startup_tests Parlenza)
  add_test(NAME win_startup_tests COMMAND win_startup_tests)
  # Instances of Parlenza.exe in one Wine session would meet each other.
  set_tests_properties(win_startup_tests PROPERTIES RESOURCE_LOCK parlenza_exe TIMEOUT 180)
endif()
