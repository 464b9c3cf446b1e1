/*
 * Decodes PNG bytes into 0xAARRGGBB pixels with stb_image, compiled here as a static, PNG-only
 * decoder that reads from memory only. The header is gated first, and the decoded size must agree
 * with what the gate read.
 */
#include "ui/png_decode.h"

#include <cstdint>

#include "base/image_header.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#define STBI_MAX_DIMENSIONS 16384  // the gate's limit per side
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

bool decodePng(std::string_view bytes, DecodedPixels& out) {
    // The gate reads the size from the header first: nothing unchecked reaches the decoder.
    const std::optional<ImageHeader> header = gateImage(bytes);
    // stbi_load_from_memory takes its length as an int, so inputs longer than INT32_MAX are
    // refused before the cast.
    if (!header || header->format != ImageFormat::Png || bytes.size() > size_t(INT32_MAX)) return false;
    int w = 0, h = 0, channels = 0;
    // The final 4 forces four channels per pixel whatever the file stores; `channels` receives the
    // file's own count.
    stbi_uc* rgba = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &w, &h,
                                          &channels, 4);
    if (!rgba) return false;
    // A decode whose size differs from the gated header is dropped, so the gate's per-side limit
    // still holds.
    if (w != header->width || h != header->height) {
        stbi_image_free(rgba);
        return false;
    }
    out.width = w;
    out.height = h;
    out.bgra.resize(size_t(w) * size_t(h));
    for (size_t i = 0; i < out.bgra.size(); ++i) {
        const stbi_uc* p = rgba + i * 4;
        // stb returns bytes in R, G, B, A order; for example R 0x12, G 0x34, B 0x56, A 0xFF pack
        // to 0xFF123456.
        out.bgra[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
    }
    stbi_image_free(rgba);
    return true;
}
