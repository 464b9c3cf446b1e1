# The QR encoder read back by libzbar.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZBAR REQUIRED IMPORTED_TARGET zbar)
pz_fuzz_target(qr qr_fuzz.cpp pz_ui_core PkgConfig::ZBAR)
