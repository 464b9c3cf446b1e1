// Any bytes up to the largest text become a symbol that a standard reader (libzbar, in binary
// mode so nothing is re-decoded as text) reads back byte for byte; longer inputs give no symbol.
// Each input is checked as it is and stretched (its bytes repeated) to the length its first
// byte names, so every version is reached from the start instead of only short texts.
#include <zbar.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "tests/support/qr_image.h"
#include "ui/qr.h"

namespace {

zbar::zbar_image_scanner_t* qrScanner() {
    static zbar::zbar_image_scanner_t* scanner = [] {
        zbar::zbar_image_scanner_t* s = zbar::zbar_image_scanner_create();
        zbar::zbar_image_scanner_set_config(s, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
        zbar::zbar_image_scanner_set_config(s, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
        zbar::zbar_image_scanner_set_config(s, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
        return s;
    }();
    return scanner;
}

void checkRoundTrip(std::string_view text) {
    const QrCode code = encodeQr(text);
    if (text.size() > kQrMaxBytes) {
        if (code.size != 0 || !code.modules.empty()) __builtin_trap();
        return;
    }
    if (code.size != 17 + 4 * code.version || code.modules.size() != size_t(code.size * code.size)) __builtin_trap();

    const QrImage img = qrImage(code, 3);
    zbar::zbar_image_t* image = zbar::zbar_image_create();
    zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image, unsigned(img.side), unsigned(img.side));
    zbar::zbar_image_set_data(image, img.pixels.data(), img.pixels.size(), nullptr);
    const int found = zbar::zbar_scan_image(qrScanner(), image);
    const zbar::zbar_symbol_t* symbol = found > 0 ? zbar::zbar_image_first_symbol(image) : nullptr;
    const bool same = symbol && zbar::zbar_symbol_get_data_length(symbol) == text.size() &&
                      (text.empty() || std::memcmp(zbar::zbar_symbol_get_data(symbol), text.data(), text.size()) == 0);
    zbar::zbar_image_destroy(image);
    if (!same) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkRoundTrip(input);
    if (size == 0) return 0;
    const std::string_view pattern = size > 1 ? input.substr(1) : input;
    std::string stretched(data[0], '\0');
    for (size_t i = 0; i < stretched.size(); ++i) stretched[i] = pattern[i % pattern.size()];
    checkRoundTrip(stretched);
    return 0;
}
