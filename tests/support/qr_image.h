// A QR symbol as an 8-bit grey image for a reader: `scale` pixels per module and the quiet zone
// of four light modules around it; dark modules are 0, light ones 255.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/qr.h"

struct QrImage {
    int side = 0;
    std::vector<uint8_t> pixels;  // side x side, row by row
};

inline QrImage qrImage(const QrCode& code, int scale) {
    QrImage img;
    const int quiet = 4;
    img.side = (code.size + 2 * quiet) * scale;
    img.pixels.assign(size_t(img.side) * size_t(img.side), 255);
    for (int r = 0; r < code.size; ++r)
        for (int c = 0; c < code.size; ++c) {
            if (!code.modules[size_t(r * code.size + c)]) continue;
            for (int y = 0; y < scale; ++y)
                for (int x = 0; x < scale; ++x)
                    img.pixels[size_t(((r + quiet) * scale + y) * img.side + (c + quiet) * scale + x)] = 0;
        }
    return img;
}
