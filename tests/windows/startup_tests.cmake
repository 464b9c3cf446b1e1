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

# The release executable's functions laid out in the link order file's order, with a sorted
# unwind table.
if(TARGET Parlenza AND CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT PZ_RECORD_CALLS
   AND EXISTS ${PROJECT_SOURCE_DIR}/app/link_order.txt)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME link_order_applied
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/link_order_check.py ${CMAKE_NM}
            $<TARGET_FILE:Parlenza> $<TARGET_FILE_DIR:Parlenza>/Parlenza.debug ${PROJECT_SOURCE_DIR}/app/link_order.txt)
endif()
