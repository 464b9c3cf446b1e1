#include <cstdint>

#include "ui/picture.h"

struct Picture {
    int width = 0, height = 0;
};

namespace {

uint32_t be32(std::string_view s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint8_t(s[at + 3]);
}

}  // namespace

std::shared_ptr<Picture> decodePicture(std::string_view b) {
    // PNG: signature, then the IHDR chunk with width and height.
    if (b.size() >= 24 && b.substr(0, 8) == "\x89PNG\r\n\x1a\n" && b.substr(12, 4) == "IHDR") {
        auto p = std::make_shared<Picture>();
        p->width = int(be32(b, 16));
        p->height = int(be32(b, 20));
        if (p->width > 0 && p->height > 0) return p;
    }
    return nullptr;
}

int pictureWidth(const Picture& p) { return p.width; }
int pictureHeight(const Picture& p) { return p.height; }
