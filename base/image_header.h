// The gate every picture passes before a decoder sees it: the format by its magic bytes and the
// size from its header, so a hostile file never reaches a codec with a size it cannot handle.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

enum class ImageFormat { Png, Jpeg, Gif, Bmp };

struct ImageHeader {
    ImageFormat format;
    std::int64_t width;
    std::int64_t height;
};

// The largest picture any decoder is given: a side and a pixel count.
inline constexpr std::int64_t kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t(64) << 20;

// Format and size read from the header; nothing for another format or a cut or broken header.
// A top-down BMP (negative height) reports its height as positive.
std::optional<ImageHeader> readImageHeader(std::string_view bytes);

// The header, when the picture is one the decoders may see: a known format, both sides 1 ...
// kMaxImageSide and at most kMaxImagePixels pixels.
std::optional<ImageHeader> gateImage(std::string_view bytes);
