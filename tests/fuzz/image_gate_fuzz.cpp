// Any bytes through the picture gate: no read outside the input (ASan), a passed picture is
// within the size limits, agrees with the plain header reading, keeps its answer when more
// bytes follow, and is what the captcha's picture decoder accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/image_header.h"
#include "ui/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto gated = gateImage(bytes);
    const auto header = readImageHeader(bytes);
    const auto picture = decodePicture(bytes);
    if (!gated) {
        if (picture) std::abort();
        return 0;
    }
    if (!header || header->format != gated->format || header->width != gated->width ||
        header->height != gated->height) {
        std::abort();
    }
    if (gated->width < 1 || gated->height < 1 || gated->width > kMaxImageSide || gated->height > kMaxImageSide ||
        gated->width * gated->height > kMaxImagePixels) {
        std::abort();
    }
    const auto extended = gateImage(std::string(bytes) + std::string("\0\xFF\xD9tail", 7));
    if (!extended || extended->width != gated->width || extended->height != gated->height) std::abort();
    const bool pngOrJpeg = gated->format == ImageFormat::Png || gated->format == ImageFormat::Jpeg;
    if (pngOrJpeg != bool(picture)) std::abort();
    if (picture && (pictureWidth(*picture) != gated->width || pictureHeight(*picture) != gated->height)) std::abort();
    return 0;
}
