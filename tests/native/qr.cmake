# The QR encoder, compared with a second encoder (Debian's python3-qrcode, run by Debian's own
# interpreter so a private Python elsewhere on the PATH does not hide the module) and read back
# by zbarimg from PNG files.
find_package(PNG REQUIRED)
find_program(PZ_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT PZ_DEBIAN_PYTHON)
  set(PZ_DEBIAN_PYTHON python3)
endif()
add_executable(qr_tests ${CMAKE_CURRENT_LIST_DIR}/qr_test.cpp)
target_link_libraries(qr_tests PRIVATE pz_ui_core PNG::PNG GTest::gtest_main)
target_compile_definitions(qr_tests PRIVATE PZ_PYTHON="${PZ_DEBIAN_PYTHON}"
                                            PZ_QR_REFERENCE="${CMAKE_CURRENT_LIST_DIR}/qr_reference.py")
gtest_discover_tests(qr_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120)
