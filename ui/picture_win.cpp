/*
 * Turns encoded image bytes into a GDI+ bitmap wrapped in a Picture. Input is size-limited and
 * must pass gateImage's header check before any decoder sees it. PNGs are decoded by decodePng and
 * copied into a 32-bit ARGB bitmap. Every other accepted format goes through GDI+'s FromStream on
 * a memory stream.
 */
#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include <cstring>

#include "base/image_header.h"
#include "ui/picture_win.h"
#include "ui/png_decode.h"

struct Picture {
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
};

namespace {

// A PNG becomes a GDI+ bitmap without the system's codecs, which load a large imaging stack.
std::shared_ptr<Picture> fromPng(std::string_view bytes) {
    DecodedPixels d;
    if (!decodePng(bytes, d)) return nullptr;
    auto p = std::make_shared<Picture>();
    // decodePng yields 0xAARRGGBB with straight alpha, the layout of PixelFormat32bppARGB, so the
    // pixels are copied without conversion.
    p->bitmap = std::make_unique<Gdiplus::Bitmap>(d.width, d.height, PixelFormat32bppARGB);
    Gdiplus::Rect all(0, 0, d.width, d.height);
    Gdiplus::BitmapData data{};
    if (p->bitmap->GetLastStatus() != Gdiplus::Ok ||
        p->bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) != Gdiplus::Ok)
        return nullptr;
    // The copy goes row by row because the locked Stride may be wider than width * 4, while the
    // source rows are exactly `width` pixels.
    for (int y = 0; y < d.height; ++y)
        std::memcpy(static_cast<char*>(data.Scan0) + ptrdiff_t(y) * data.Stride, d.bgra.data() + size_t(y) * size_t(d.width),
                    size_t(d.width) * 4);
    p->bitmap->UnlockBits(&data);
    return p;
}

}  // namespace

std::shared_ptr<Picture> decodePicture(std::string_view bytes) {
    // Empty input and anything over 64 << 20 bytes (67,108,864) is refused, which also keeps the
    // UINT size passed to SHCreateMemStream exact.
    if (bytes.empty() || bytes.size() > (64u << 20)) return nullptr;
    const std::optional<ImageHeader> header = gateImage(bytes);
    if (!header) return nullptr;  // nothing unchecked reaches the codecs
    if (header->format == ImageFormat::Png) return fromPng(bytes);
    IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), UINT(bytes.size()));
    if (!stream) return nullptr;
    auto p = std::make_shared<Picture>();
    p->bitmap.reset(Gdiplus::Bitmap::FromStream(stream));
    stream->Release();
    // A bitmap of width 0 counts as a failure, so every Picture returned holds a non-null bitmap,
    // which the accessors below rely on.
    if (!p->bitmap || p->bitmap->GetLastStatus() != Gdiplus::Ok || p->bitmap->GetWidth() == 0) return nullptr;
    return p;
}

int pictureWidth(const Picture& p) { return int(p.bitmap->GetWidth()); }
int pictureHeight(const Picture& p) { return int(p.bitmap->GetHeight()); }
Gdiplus::Bitmap* pictureBitmap(const Picture& p) { return p.bitmap.get(); }
