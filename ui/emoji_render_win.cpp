// Colour emoji drawn with GDI and GDI+ alone, so that Direct2D, DirectWrite, WIC and the 3D
// stack under them stay unloaded (about 3.5 MB under Wine). The font's tables come from GDI
// (GetFontData), each COLR layer's outline from its glyf entry (GetGlyphOutline for a font
// without glyf), filled by GDI+ in its palette colour. The face is "Segoe UI Emoji" where the
// system has it, else the COLR font shipped in the fonts folder, added privately to this process.
#include "ui/emoji_render_win.h"

#include <algorithm>
#include <compare>
#include <cstring>
#include <memory>
#include <vector>

#include "base/exe_path.h"
#include "base/files.h"
#include "ui/emoji_cache.h"
#include "ui/emoji_font.h"
#include "ui/emoji_shape.h"
#include "ui/emoji_text.h"
#include "ui/glyph_outline.h"
#include "ui/theme.h"

namespace {

constexpr int kMaxEmojiPx = 1024;
// A font file or table larger than this is not an emoji font worth reading.
constexpr DWORD kMaxFontBytes = 64u << 20;
constexpr DWORD kMaxGlyphBytes = 64u << 10;
constexpr int kMaxSamples = 8;  // per pixel and direction

struct EmojiKey {
    std::wstring text;
    int size = 0;
    auto operator<=>(const EmojiKey&) const = default;
};

struct Renderer {
    bool tried = false, ready = false;
    HDC dc = nullptr;        // memory DC holding the font at one pixel per design unit
    HFONT font = nullptr;
    EmojiFont face;
};

Renderer gRenderer;
std::wstring gFontFolder;
LruCache<EmojiKey, std::unique_ptr<Gdiplus::Bitmap>> gCache;

std::wstring defaultFontFolder() {
    const std::wstring path = exePath();
    return path.empty() ? std::wstring() : folderOf(path) + L"\\fonts";
}

HFONT createFont(const std::wstring& family, int height) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    if (family.size() >= LF_FACESIZE) return nullptr;
    family.copy(lf.lfFaceName, family.size());
    return CreateFontIndirectW(&lf);
}

// Selects the font into the DC when GDI gives that very face (not a substitute).
bool selectFace(Renderer& r, HFONT font, const std::wstring& family) {
    if (!font) return false;
    SelectObject(r.dc, font);
    wchar_t chosen[LF_FACESIZE] = {};
    GetTextFaceW(r.dc, LF_FACESIZE, chosen);
    if (family == chosen) {
        if (r.font) DeleteObject(r.font);
        r.font = font;
        return true;
    }
    SelectObject(r.dc, r.font ? r.font : GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
    return false;
}

// A table's tag as GetFontData takes it: the four letters in memory order.
DWORD gdiTag(const char (&tag)[5]) {
    return DWORD(std::uint8_t(tag[0])) | DWORD(std::uint8_t(tag[1])) << 8 | DWORD(std::uint8_t(tag[2])) << 16 |
           DWORD(std::uint8_t(tag[3])) << 24;
}

// One table of the font selected into the DC; empty when it has none or it is too large.
std::string fontTable(HDC dc, const char (&tag)[5]) {
    const DWORD size = GetFontData(dc, gdiTag(tag), 0, nullptr, 0);
    if (size == GDI_ERROR || size == 0 || size > kMaxFontBytes) return {};
    std::string bytes(size, '\0');
    if (GetFontData(dc, gdiTag(tag), 0, bytes.data(), size) != size) return {};
    return bytes;
}

// Reads the selected face; then selects it again at one pixel per design unit, so that
// outlines come in design units.
bool readSelectedFace(Renderer& r, const std::wstring& family) {
    const std::string cmap = fontTable(r.dc, "cmap"), colr = fontTable(r.dc, "COLR"), cpal = fontTable(r.dc, "CPAL"),
                      head = fontTable(r.dc, "head"), hhea = fontTable(r.dc, "hhea"), hmtx = fontTable(r.dc, "hmtx"),
                      os2 = fontTable(r.dc, "OS/2"), gsub = fontTable(r.dc, "GSUB"), loca = fontTable(r.dc, "loca");
    if (colr.empty() || !readEmojiFont({cmap, colr, cpal, head, hhea, hmtx, os2, gsub, loca}, r.face)) return false;
    return selectFace(r, createFont(family, -r.face.unitsPerEm), family);
}

bool loadSystemFace(Renderer& r) {
    const std::wstring family = L"Segoe UI Emoji";
    return selectFace(r, createFont(family, -64), family) && readSelectedFace(r, family);
}

// The first .ttf of the folder with colour glyphs, found by its table directory and added to
// this process only, then opened by its family name.
bool loadShippedFace(Renderer& r) {
    const std::wstring folder = gFontFolder.empty() ? defaultFontFolder() : gFontFolder;
    if (folder.empty()) return false;
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((folder + L"\\*.ttf").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return false;
    std::vector<std::wstring> files;
    do files.push_back(folder + L"\\" + fd.cFileName);
    while (FindNextFileW(find, &fd));
    FindClose(find);

    for (const std::wstring& path : files) {
        std::wstring family;
        {
            std::string file;
            if (!readFile(std::filesystem::path(path), file, kMaxFontBytes)) continue;
            if (sfntTable(file, sfntTag("COLR")).empty()) continue;
            const std::u16string name = fontFamilyName(sfntTable(file, sfntTag("name")));
            family.assign(name.begin(), name.end());
        }
        if (family.empty() || AddFontResourceExW(path.c_str(), FR_PRIVATE, nullptr) == 0) continue;
        if (selectFace(r, createFont(family, -64), family) && readSelectedFace(r, family)) return true;
    }
    return false;
}

void startRenderer(Renderer& r) {
    r.tried = true;
    r.dc = CreateCompatibleDC(nullptr);
    if (!r.dc) return;
    r.ready = loadSystemFace(r) || loadShippedFace(r);
}

float fixedToFloat(FIXED f) { return float(f.value) + float(f.fract) / 65536.f; }

// A quadratic piece as the cubic with the same curve.
void addQuadratic(Gdiplus::GraphicsPath& path, Gdiplus::PointF from, Gdiplus::PointF control, Gdiplus::PointF to) {
    path.AddBezier(from, Gdiplus::PointF(from.X + 2 * (control.X - from.X) / 3, from.Y + 2 * (control.Y - from.Y) / 3),
                   Gdiplus::PointF(to.X + 2 * (control.X - to.X) / 3, to.Y + 2 * (control.Y - to.Y) / 3), to);
}

std::string glyphBytes(Renderer& r, std::uint16_t glyph) {
    std::uint32_t offset = 0, length = 0;
    if (!glyphEntry(r.face, glyph, offset, length) || length == 0 || length > kMaxGlyphBytes) return {};
    std::string bytes(length, '\0');
    if (GetFontData(r.dc, gdiTag("glyf"), offset, bytes.data(), length) != length) return {};
    return bytes;
}

// The outline from the font's glyf table, read through GDI a glyph at a time.
bool glyfOutline(Renderer& r, std::uint16_t glyph, Gdiplus::GraphicsPath& path) {
    std::vector<Contour> contours;
    if (!glyphContours([&r](std::uint16_t g) { return glyphBytes(r, g); }, glyph, contours)) return false;
    for (const Contour& contour : contours) {
        Gdiplus::PointF current;
        for (const OutlineStep& s : contourSteps(contour)) {
            const Gdiplus::PointF p1(s.x1, s.y1), p2(s.x2, s.y2);
            if (s.kind == OutlineStep::Move) path.StartFigure(), current = p1;
            else if (s.kind == OutlineStep::Line) path.AddLine(current, p1), current = p1;
            else addQuadratic(path, current, p1, p2), current = p2;
        }
        path.CloseFigure();
    }
    return true;
}

// The glyph's outline as GetGlyphOutline gives it, for a font without a glyf table (a CFF
// font): closed contours of lines and quadratic or cubic splines.
bool systemOutline(Renderer& r, std::uint16_t glyph, Gdiplus::GraphicsPath& path) {
    GLYPHMETRICS metrics;
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    const UINT format = GGO_NATIVE | GGO_GLYPH_INDEX | GGO_UNHINTED;
    const DWORD size = GetGlyphOutlineW(r.dc, glyph, format, &metrics, 0, nullptr, &identity);
    if (size == GDI_ERROR || size > kMaxFontBytes) return false;
    if (size == 0) return true;  // nothing to draw
    std::vector<BYTE> buffer(size);
    if (GetGlyphOutlineW(r.dc, glyph, format, &metrics, size, buffer.data(), &identity) == GDI_ERROR) return false;

    std::vector<Gdiplus::PointF> points;
    const auto at = [](const POINTFX& p) { return Gdiplus::PointF(fixedToFloat(p.x), fixedToFloat(p.y)); };
    for (size_t polygon = 0; polygon + sizeof(TTPOLYGONHEADER) <= size;) {
        TTPOLYGONHEADER header;
        memcpy(&header, buffer.data() + polygon, sizeof header);
        if (header.cb < sizeof header || header.cb > size - polygon) return false;
        const size_t end = polygon + header.cb;
        Gdiplus::PointF current = at(header.pfxStart);
        path.StartFigure();
        for (size_t curve = polygon + sizeof header; curve + 4 <= end;) {
            WORD type, count;
            memcpy(&type, buffer.data() + curve, 2);
            memcpy(&count, buffer.data() + curve + 2, 2);
            if (count > (end - curve - 4) / sizeof(POINTFX)) return false;
            points.assign(count, {});
            for (WORD k = 0; k < count; ++k) {
                POINTFX p;
                memcpy(&p, buffer.data() + curve + 4 + k * sizeof(POINTFX), sizeof p);
                points[k] = at(p);
            }
            curve += 4 + count * sizeof(POINTFX);
            if (type == TT_PRIM_LINE) {
                for (const Gdiplus::PointF& p : points) path.AddLine(current, p), current = p;
            } else if (type == TT_PRIM_QSPLINE) {
                // Control points with implied on-curve points halfway between them; each
                // quadratic piece as the cubic with the same curve.
                for (size_t k = 0; k + 1 < points.size(); ++k) {
                    const Gdiplus::PointF c = points[k];
                    const Gdiplus::PointF next =
                        k + 2 < points.size()
                            ? Gdiplus::PointF((c.X + points[k + 1].X) / 2, (c.Y + points[k + 1].Y) / 2)
                            : points[k + 1];
                    addQuadratic(path, current, c, next);
                    current = next;
                }
            } else if (type == TT_PRIM_CSPLINE) {
                for (size_t k = 0; k + 2 < points.size(); k += 3) {
                    path.AddBezier(current, points[k], points[k + 1], points[k + 2]);
                    current = points[k + 2];
                }
            } else {
                return false;
            }
        }
        path.CloseFigure();
        polygon = end;
    }
    return true;
}

// The glyph's outline in design units, y up, filled by the non-zero rule.
bool glyphOutline(Renderer& r, std::uint16_t glyph, Gdiplus::GraphicsPath& path) {
    return r.face.glyphOffsets.empty() ? systemOutline(r, glyph, path) : glyfOutline(r, glyph, path);
}

Gdiplus::Color layerColour(const EmojiFont& font, std::uint16_t palette) {
    if (palette == kTextColour || palette >= font.palette.size())
        return Gdiplus::Color(255, BYTE(redOf(::text)), BYTE(greenOf(::text)), BYTE(blueOf(::text)));
    return Gdiplus::Color(Gdiplus::ARGB(font.palette[palette]));
}

// The sequence's glyphs, each colour layer filled in its colour, one above the other, at
// `samples` image pixels per pixel of the emoji.
bool drawGlyphs(Renderer& r, Gdiplus::Graphics& g, std::u16string_view text, int n, int samples) {
    const std::vector<std::uint16_t> glyphs = emojiGlyphs(r.face, text);
    if (glyphs.empty()) return false;
    const EmojiPlacement place = placeEmoji(r.face, glyphs, n);
    const float k = float(samples), scale = place.scale * k;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        std::vector<ColourLayer> layers = layersOf(r.face, glyphs[i]);
        if (layers.empty()) layers.push_back({glyphs[i], kTextColour});  // a glyph without colours
        // Design units, y up, to image pixels, y down, from the glyph's pen position. GDI+
        // samples a pixel at its integer coordinate: half a pixel back puts it at its centre.
        const Gdiplus::Matrix toPixels(scale, 0, 0, -scale, place.x[i] * k - 0.5f, place.baseline * k - 0.5f);
        for (const ColourLayer& layer : layers) {
            Gdiplus::GraphicsPath path(Gdiplus::FillModeWinding);
            if (!glyphOutline(r, layer.glyph, path)) return false;
            path.Transform(&toPixels);
            Gdiplus::SolidBrush brush(layerColour(r.face, layer.palette));
            g.FillPath(&brush, &path);
        }
    }
    return true;
}

// Each pixel of `to` the mean of its samples x samples block of `from`, both premultiplied.
bool downsample(Gdiplus::Bitmap& from, Gdiplus::Bitmap& to, int n, int samples) {
    Gdiplus::Rect big(0, 0, n * samples, n * samples), small(0, 0, n, n);
    Gdiplus::BitmapData in, out;
    if (from.LockBits(&big, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &in) != Gdiplus::Ok) return false;
    if (to.LockBits(&small, Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &out) != Gdiplus::Ok) {
        from.UnlockBits(&in);
        return false;
    }
    const std::uint32_t count = std::uint32_t(samples * samples);
    std::vector<std::uint32_t> sums(size_t(n) * 4);
    for (int y = 0; y < n; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int sy = 0; sy < samples; ++sy) {
            const BYTE* row = static_cast<const BYTE*>(in.Scan0) + ptrdiff_t(y * samples + sy) * in.Stride;
            for (int x = 0; x < n * samples; ++x)
                for (int c = 0; c < 4; ++c) sums[size_t(x / samples) * 4 + c] += row[size_t(x) * 4 + c];
        }
        BYTE* row = static_cast<BYTE*>(out.Scan0) + ptrdiff_t(y) * out.Stride;
        for (size_t v = 0; v < sums.size(); ++v) row[v] = BYTE((sums[v] + count / 2) / count);
    }
    from.UnlockBits(&in);
    to.UnlockBits(&out);
    return true;
}

// The emoji drawn at several samples per pixel and averaged down: the edges come out
// antialiased and the layers meet without seams, also where GDI+ fills without antialiasing
// (as Wine's does). Large emoji need fewer samples: the drawing stays within 256 x 256.
std::unique_ptr<Gdiplus::Bitmap> render(Renderer& r, std::wstring_view sequence, int n) {
    const std::u16string_view whole(reinterpret_cast<const char16_t*>(sequence.data()), sequence.size());
    if (stripVariationSelectors(whole).empty()) return nullptr;
    const int samples = std::clamp(256 / n, 1, kMaxSamples);
    auto out = std::make_unique<Gdiplus::Bitmap>(n, n, PixelFormat32bppPARGB);
    if (out->GetLastStatus() != Gdiplus::Ok) return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> big;
    if (samples > 1) {
        big = std::make_unique<Gdiplus::Bitmap>(n * samples, n * samples, PixelFormat32bppPARGB);
        if (big->GetLastStatus() != Gdiplus::Ok) return nullptr;
    }
    {
        Gdiplus::Graphics g(big ? big.get() : out.get());
        g.Clear(Gdiplus::Color(0, 0, 0, 0));
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        if (!drawGlyphs(r, g, whole, n, samples)) return nullptr;
    }
    if (big && !downsample(*big, *out, n, samples)) return nullptr;
    return out;
}

bool acceptable(std::wstring_view sequence, int n) {
    return !sequence.empty() && sequence.size() <= kEmojiMaxUnits && n >= 1 && n <= kMaxEmojiPx;
}

}  // namespace

void setEmojiFontFolder(std::wstring folder) { gFontFolder = std::move(folder); }

void setEmojiCacheBound(size_t entries) { lruSetCapacity(gCache, entries); }

bool emojiCached(std::wstring_view sequence, int sizePx) {
    return gCache.index.count(EmojiKey{std::wstring(sequence), sizePx}) > 0;
}

Gdiplus::Bitmap* emojiImage(std::wstring_view sequence, int sizePx) {
    if (!acceptable(sequence, sizePx)) return nullptr;
    EmojiKey key{std::wstring(sequence), sizePx};
    if (auto* hit = lruFind(gCache, key)) return hit->get();
    if (!gRenderer.tried) startRenderer(gRenderer);
    // A failure is cached too, so that a sequence that cannot be drawn is not tried every frame.
    auto image = gRenderer.ready ? render(gRenderer, sequence, sizePx) : nullptr;
    return lruInsert(gCache, std::move(key), std::move(image)).get();
}
