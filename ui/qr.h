// QR symbols for links a phone scans: byte mode, error-correction level M, versions 1 to 10,
// with fixed choices (smallest version, the mask scoring below) so the same text always gives
// the same symbol.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

struct QrCode {
    int32_t size = 0;              // modules per side, 17 + 4 x version; 0 = no symbol
    std::vector<uint8_t> modules;  // size rows of size bytes, top row first; 1 = dark
    int32_t version = 0;           // 1..10, 0 without a symbol
    int32_t mask = -1;             // the mask pattern applied, 0..7
};

// The largest text a symbol holds (version 10); longer texts give no symbol.
constexpr size_t kQrMaxBytes = 213;

// The text's bytes, unchanged, in the smallest version that holds them; the mask with the
// lowest penalty (runs of five or more, 2 x 2 blocks, dark balance; ties to the lower number).
QrCode encodeQr(std::string_view bytes);

// The same symbol with mask `mask` (0..7) instead of the scored choice; no symbol for another
// mask number.
QrCode encodeQrWithMask(std::string_view bytes, int mask);

#ifdef _WIN32
// A white rounded square of `side` pixels at (x, y) and, when there is a symbol, its dark modules
// as whole-pixel black squares centred in it with at least 10 design units of white around.
void drawQr(const QrCode& code, int x, int y, int side);
#endif
