#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "base/image_header.h"
#include "ui/base64.h"
#include "ui/images.h"
#include "ui/paint_win.h"
#include "ui/theme.h"
#include "ui/units.h"

// The PNG of the flag sprite in Base64 (ui/flag_sprite.cpp, made by tools/gen-flags.js).
extern const std::string_view flagSpriteBase64;

namespace {

// Larger inputs than any image the client handles (attachments stop at 25 MiB) are refused.
constexpr std::size_t kMaxImageBytes = std::size_t(64) << 20;

// The sprite: 16 x 16 cells of 32 x 24, the first 252 in use (the rows of the country table).
constexpr int kSpriteColumns = 16, kSpriteRows = 16;
constexpr int kCellWidth = 32, kCellHeight = 24;
constexpr int kFlagsInUse = 252;
constexpr std::size_t kMaxSpriteBytes = std::size_t(2) << 20;

// Decoded on first use and kept for the process; null when it did not decode.
Gdiplus::Bitmap* flagSprite() {
    static std::unique_ptr<Gdiplus::Bitmap> sprite;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (auto png = base64Decode(flagSpriteBase64, kMaxSpriteBytes)) {
            sprite = decodeImage(*png);
            if (sprite && (sprite->GetWidth() < UINT(kSpriteColumns * kCellWidth) ||
                           sprite->GetHeight() < UINT(kSpriteRows * kCellHeight))) {
                sprite.reset();
            }
        }
    }
    return sprite.get();
}

// Flag `index` as a bitmap of its own, cut from the sprite on first use and kept: scaling a
// cell inside the sprite would blend the neighbouring flags into its edges.
Gdiplus::Bitmap* flagCell(int index) {
    static std::unique_ptr<Gdiplus::Bitmap> cells[kFlagsInUse];
    if (index < 0 || index >= kFlagsInUse) return nullptr;
    if (!cells[index]) {
        Gdiplus::Bitmap* sprite = flagSprite();
        if (!sprite) return nullptr;
        const Gdiplus::Rect cell(index % kSpriteColumns * kCellWidth, index / kSpriteColumns * kCellHeight,
                                 kCellWidth, kCellHeight);
        cells[index].reset(sprite->Clone(cell, PixelFormat32bppPARGB));
        if (cells[index] && cells[index]->GetLastStatus() != Gdiplus::Ok) cells[index].reset();
    }
    return cells[index].get();
}

}  // namespace

std::unique_ptr<Gdiplus::Bitmap> decodeImage(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > kMaxImageBytes) return nullptr;
    if (!gateImage(bytes)) return nullptr;
    IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), UINT(bytes.size()));
    if (!stream) return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromStream(stream));
    stream->Release();  // the bitmap keeps its own reference while it needs the stream
    if (!bitmap || bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
    if (bitmap->GetWidth() == 0 || bitmap->GetHeight() == 0) return nullptr;
    return bitmap;
}

void drawFlag(int index, float x, float y, float w, float h) {
    if (!currentTarget || !currentTarget->g || !(w > 0) || !(h > 0)) return;
    Gdiplus::Graphics& g = *currentTarget->g;
    Gdiplus::Bitmap* flag = flagCell(index);
    if (!flag) {
        Gdiplus::GraphicsPath path;
        roundRectPath(path, x, y, w, h, 2);
        Gdiplus::SolidBrush brush(gdipColour(bgCard));
        g.FillPath(&brush, &path);
        return;
    }

    const float radius = 2.5f * uiScale;
    const Gdiplus::GraphicsState state = g.Save();
    Gdiplus::GraphicsPath clip;
    roundRectPath(clip, x, y, w, h, radius);
    g.SetClip(&clip, Gdiplus::CombineModeIntersect);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    // Mirrored edges, so the filter does not fade the flag's border into transparency.
    Gdiplus::ImageAttributes edges;
    edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    g.DrawImage(flag, Gdiplus::RectF(x, y, w, h), 0, 0, float(kCellWidth), float(kCellHeight), Gdiplus::UnitPixel,
                &edges);
    g.Restore(state);

    // The outline is the 1 px ring just inside the box, filled rather than stroked so that it
    // covers the same pixels whatever the pixel offset mode.
    Gdiplus::GraphicsPath outline(Gdiplus::FillModeAlternate);
    roundRectPath(outline, x, y, w, h, radius);
    if (w > 2 && h > 2) roundRectPath(outline, x + 1, y + 1, w - 2, h - 2, std::max(radius - 1, 0.0f));
    Gdiplus::SolidBrush ink(Gdiplus::Color(40, 0, 0, 0));
    g.FillPath(&ink, &outline);
}
