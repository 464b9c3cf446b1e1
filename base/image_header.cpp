/*
 * Reads the width and height of PNG, JPEG, GIF and BMP data from their first header bytes, using
 * big- or little-endian helpers as each format needs. readImageHeader tries each reader in turn,
 * and each reader checks its own magic bytes. gateImage then limits both sides and the pixel
 * count.
 */
#include "base/image_header.h"

namespace {

// The bytes 01 00 read as 256 here and as 1 in le16.
std::uint32_t be16(std::string_view b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) << 8 | std::uint8_t(b[at + 1]);
}
std::uint32_t be32(std::string_view b, std::size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }
std::uint32_t le16(std::string_view b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at + 1])) << 8 | std::uint8_t(b[at]);
}
std::uint32_t le32(std::string_view b, std::size_t at) { return le16(b, at + 2) << 16 | le16(b, at); }

std::optional<ImageHeader> png(std::string_view b) {
    // Signature, then the first chunk must be IHDR with 13 bytes of data.
    if (b.size() < 24 || b.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8)) return std::nullopt;
    // PNG layout: the chunk length is at 8, the type at 12, the width at 16 and the height at 20.
    if (be32(b, 8) != 13 || b.substr(12, 4) != "IHDR") return std::nullopt;
    return ImageHeader{ImageFormat::Png, be32(b, 16), be32(b, 20)};
}

std::optional<ImageHeader> gif(std::string_view b) {
    if (b.size() < 10 || (b.substr(0, 6) != "GIF87a" && b.substr(0, 6) != "GIF89a")) return std::nullopt;
    return ImageHeader{ImageFormat::Gif, le16(b, 6), le16(b, 8)};
}

std::optional<ImageHeader> bmp(std::string_view b) {
    if (b.size() < 26 || b.substr(0, 2) != "BM") return std::nullopt;
    const std::uint32_t infoSize = le32(b, 14);
    // A 12-byte info header holds 16-bit sides; larger headers hold 32-bit signed sides.
    if (infoSize == 12) return ImageHeader{ImageFormat::Bmp, le16(b, 18), le16(b, 20)};
    if (infoSize < 40 || b.size() < 26) return std::nullopt;
    const auto width = std::int32_t(le32(b, 18));
    // The height is negated in 64 bits, so even INT32_MIN comes out positive.
    const auto height = std::int32_t(le32(b, 22));
    // Negative heights mean rows stored top-down; a negative width is never valid.
    return ImageHeader{ImageFormat::Bmp, width, height < 0 ? -std::int64_t(height) : std::int64_t(height)};
}

// JPEG: walk the marker segments to the first start-of-frame, which holds the size.
std::optional<ImageHeader> jpeg(std::string_view b) {
    if (b.size() < 4 || std::uint8_t(b[0]) != 0xFF || std::uint8_t(b[1]) != 0xD8) return std::nullopt;
    std::size_t at = 2;
    // Each pass needs the marker and its two length bytes.
    while (at + 4 <= b.size()) {
        if (std::uint8_t(b[at]) != 0xFF) return std::nullopt;
        const std::uint8_t marker = std::uint8_t(b[at + 1]);
        if (marker == 0xFF) {  // fill byte before a marker
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end or scan before any frame
        const std::uint32_t length = be16(b, at + 2);
        if (length < 2) return std::nullopt;
        // C4, C8 and CC fall in the same range but are not frame markers.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || at + 9 > b.size()) return std::nullopt;
            // Start-of-frame data: precision at +4, height at +5, width at +7.
            return ImageHeader{ImageFormat::Jpeg, be16(b, at + 7), be16(b, at + 5)};
        }
        // The length counts its own two bytes but not the marker's.
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ImageHeader> readImageHeader(std::string_view bytes) {
    if (auto h = png(bytes)) return h;
    if (auto h = jpeg(bytes)) return h;
    if (auto h = gif(bytes)) return h;
    return bmp(bytes);
}

std::optional<ImageHeader> gateImage(std::string_view bytes) {
    auto h = readImageHeader(bytes);
    // 8192 by 8192 is exactly 67108864 pixels and passes; 16384 by 16384 has legal sides but is
    // refused for its pixel count.
    if (!h || h->width < 1 || h->height < 1 || h->width > kMaxImageSide || h->height > kMaxImageSide ||
        h->width * h->height > kMaxImagePixels) {
        return std::nullopt;
    }
    return h;
}
