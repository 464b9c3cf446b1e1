// Encoding, square pictures for upload, GIF playback and rounded drawing with GDI+.
#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "base/settings.h"
#include "ui/gif_timing.h"
#include "ui/images.h"
#include "ui/paint_win.h"
#include "ui/ui_context.h"

namespace {

constexpr int kSquareSide = 256;
constexpr std::size_t kLargestSquarePng = 245760;  // 240 KiB, else JPEG
constexpr int kSquareJpegQuality = 88;

// Finds the CLSID of the installed GDI+ encoder whose MIME type matches case-insensitively; the
// codec array lives in one byte buffer of the size GDI+ reports.
bool encoderFor(const wchar_t* mimeType, CLSID& clsid) {
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].MimeType && lstrcmpiW(codecs[i].MimeType, mimeType) == 0) {
            clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

// Playback state per bitmap: frame count (1 for a still), delays in ms, their total, and the frame
// last selected.
struct GifInfo {
    uint32_t frames = 1;
    std::vector<uint32_t> delays;
    uint32_t total = 0;
    uint32_t current = 0;
};

// Filled on first play; the store's bitmaps live for the process, so entries are never stale.
std::map<Gdiplus::Image*, GifInfo>& gifTable() {
    static std::map<Gdiplus::Image*, GifInfo> table;
    return table;
}

GifInfo readGifInfo(Gdiplus::Image* image) {
    GifInfo info;
    GUID time = Gdiplus::FrameDimensionTime;
    info.frames = image->GetFrameCount(&time);
    // Fewer than two frames is treated as a still: no delays are read and playGifAt returns before
    // selecting any frame.
    if (info.frames < 2) {
        info.frames = 1;
        return info;
    }
    std::vector<uint32_t> raw;
    // The property item is a header followed by its value in the same buffer; a reported size
    // below the header means no usable delays.
    const UINT size = image->GetPropertyItemSize(PropertyTagFrameDelay);
    if (size >= sizeof(Gdiplus::PropertyItem)) {
        std::vector<BYTE> buffer(size);
        auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
        if (image->GetPropertyItem(PropertyTagFrameDelay, size, item) == Gdiplus::Ok && item->value) {
            // The value may sit anywhere in the buffer GDI+ filled; read no further than it.
            const BYTE* end = buffer.data() + buffer.size();
            const auto* values = static_cast<const BYTE*>(item->value);
            // Delays are 32-bit values and length is in bytes; n is cut to what fits between the
            // value and the buffer's end, and a value outside the buffer gives none, so every
            // frame falls back to 100 ms.
            std::size_t n = item->length / 4;
            if (values >= buffer.data() && values <= end) n = std::min<std::size_t>(n, std::size_t(end - values) / 4);
            else n = 0;
            for (std::size_t i = 0; i < n; ++i) {
                uint32_t v;
                // memcpy reads each delay without assuming the value is 4-byte aligned.
                std::memcpy(&v, values + i * 4, 4);
                raw.push_back(v);
            }
        }
    }
    info.delays = gifDelays(raw, info.frames);
    info.total = gifTotal(info.delays);
    return info;
}

}  // namespace

std::string encodeImage(Gdiplus::Image* bitmap, const wchar_t* mimeType, int quality) {
    CLSID clsid;
    if (!bitmap || !encoderFor(mimeType, clsid)) return {};
    // An empty, growable memory stream receives the encoded bytes.
    IStream* stream = SHCreateMemStream(nullptr, 0);
    if (!stream) return {};
    Gdiplus::Status status;
    // Only JPEG is given the quality parameter, clamped to 0 to 100; other types are saved with no
    // parameters.
    if (lstrcmpiW(mimeType, L"image/jpeg") == 0) {
        ULONG value = ULONG(std::clamp(quality, 0, 100));
        Gdiplus::EncoderParameters params;
        params.Count = 1;
        params.Parameter[0].Guid = Gdiplus::EncoderQuality;
        params.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
        params.Parameter[0].NumberOfValues = 1;
        params.Parameter[0].Value = &value;
        status = bitmap->Save(stream, &clsid, &params);
    } else {
        status = bitmap->Save(stream, &clsid, nullptr);
    }
    std::string bytes;
    STATSTG stat{};
    // The size must be positive and below 2^31 so that it fits both the string and the ULONG
    // passed to Read.
    if (status == Gdiplus::Ok && stream->Stat(&stat, STATFLAG_NONAME) == S_OK && stat.cbSize.QuadPart > 0 &&
        stat.cbSize.QuadPart < (ULONGLONG(1) << 31)) {
        bytes.resize(std::size_t(stat.cbSize.QuadPart));
        LARGE_INTEGER zero{};
        ULONG read = 0;
        // Writing left the stream position at the end, so it is moved back to the start before
        // reading.
        if (stream->Seek(zero, STREAM_SEEK_SET, nullptr) != S_OK ||
            stream->Read(bytes.data(), ULONG(bytes.size()), &read) != S_OK || read != bytes.size()) {
            // A failed or short read gives an empty result rather than a partial one.
            bytes.clear();
        }
    }
    stream->Release();
    return bytes;
}

std::string prepareSquareImage(Gdiplus::Image* source) {
    if (!source || source->GetLastStatus() != Gdiplus::Ok) return {};
    const int width = int(source->GetWidth()), height = int(source->GetHeight());
    // Centred crop: a 400 x 300 source gives side 300 and d 256 from a source rectangle at (50,
    // 0); a 100 x 150 source gives d 100, so nothing is scaled up.
    const int side = std::min(width, height);
    if (side <= 0) return {};
    const int d = std::min(side, kSquareSide);
    Gdiplus::Bitmap square(d, d, PixelFormat32bppARGB);
    if (square.GetLastStatus() != Gdiplus::Ok) return {};
    {
        // The Graphics lives in its own block so that it is destroyed before the bitmap is
        // encoded.
        Gdiplus::Graphics g(&square);
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        // Mirrored edges keep the filter from fading the border into transparency.
        Gdiplus::ImageAttributes edges;
        edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
        if (g.DrawImage(source, Gdiplus::Rect(0, 0, d, d), (width - side) / 2, (height - side) / 2, side, side,
                        Gdiplus::UnitPixel, &edges) != Gdiplus::Ok) {
            return {};
        }
    }
    std::string png = encodeImage(&square, L"image/png", 0);
    // PNG is tried first; over 245760 bytes, the JPEG at quality 88 is returned in its place.
    if (png.size() > kLargestSquarePng) return encodeImage(&square, L"image/jpeg", kSquareJpegQuality);
    return png;
}

std::string prepareSquareImage(const std::wstring& path) {
    std::unique_ptr<Gdiplus::Bitmap> source(Gdiplus::Bitmap::FromFile(path.c_str()));
    if (!source) return {};
    return prepareSquareImage(source.get());
}

void playGifAt(Gdiplus::Image* bitmap, uint64_t nowMs) {
    if (!bitmap) return;
    auto& table = gifTable();
    auto it = table.find(bitmap);
    // The first play reads frames and delays once and caches them by address; forgetGif must drop
    // the entry before the bitmap is freed, or a new bitmap at the same address would inherit it.
    if (it == table.end()) it = table.emplace(bitmap, readGifInfo(bitmap)).first;
    GifInfo& info = it->second;
    // Stills, animations whose delays sum to zero, and Game Mode return before setting animating,
    // so they ask for no further frames.
    if (info.frames < 2 || info.total == 0 || settings.game) return;
    const uint32_t frame = gifFrameAt(info.delays, nowMs);
    // A frame is selected only when it changes, and current is updated only on success, so a
    // failed selection is tried again on the next paint.
    if (frame != info.current) {
        GUID time = Gdiplus::FrameDimensionTime;
        if (bitmap->SelectActiveFrame(&time, frame) == Gdiplus::Ok) info.current = frame;
    }
    animating = true;  // the frame timer keeps the picture moving while it is painted
}

void playGif(Gdiplus::Image* bitmap) { playGifAt(bitmap, GetTickCount()); }

uint32_t gifCurrentFrame(Gdiplus::Image* bitmap) {
    auto it = gifTable().find(bitmap);
    // A bitmap never played reports frame 0.
    return it == gifTable().end() ? 0 : it->second.current;
}

void forgetGif(Gdiplus::Image* bitmap) { gifTable().erase(bitmap); }

void drawImageRounded(Gdiplus::Image* bitmap, float x, float y, float size, float radius) {
    if (!bitmap || !currentTarget || !currentTarget->g || !(size > 0)) return;
    Gdiplus::Graphics& g = *currentTarget->g;
    const Gdiplus::GraphicsState state = g.Save();
    Gdiplus::GraphicsPath clip;
    // A negative radius clips to the inscribed circle; otherwise the corner radius is capped at
    // half the side, which also gives a circle.
    if (radius < 0) clip.AddEllipse(x, y, size, size);
    else roundRectPath(clip, x, y, size, size, std::min(radius, size / 2));
    g.SetClip(&clip, Gdiplus::CombineModeIntersect);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
    // The frame is advanced before drawing, so the picture drawn is the one for the current time.
    playGif(bitmap);
    g.DrawImage(bitmap, Gdiplus::RectF(x, y, size, size));
    // Restoring the saved state drops the clip and interpolation mode set above.
    g.Restore(state);
}
