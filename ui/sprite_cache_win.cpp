/*
 * Caches small drawings as premultiplied-alpha bitmaps keyed by string and blends them onto the
 * current target. The first time a key is seen it is drawn directly and only its hash is
 * remembered. The second time, renderSprite draws it twice, over black and over white, to recover
 * colour and coverage. Least recently drawn sprites are then evicted until the count and pixel
 * limits fit. The map, the age list and the pixel total change together in drop and on insertion,
 * and each sprite's age iterator points at its own key in the list.
 */
#include "ui/sprite_cache_win.h"

#include <functional>
#include <list>
#include <map>
#include <string>
#include <unordered_set>

#include "ui/draw.h"
#include "ui/paint_win.h"
#include "ui/stamp_cache_win.h"

namespace {

constexpr size_t kMaxSprites = 384;
constexpr int kMaxSide = 400;
constexpr int64_t kMaxPixels = 1 << 20;  // 4 MB of sprites at most
constexpr size_t kMaxSeen = 8192;
bool gEnabled = true;

struct Sprite {
    HBITMAP bitmap = nullptr;
    int w = 0, h = 0;
    std::list<std::string>::iterator age;
};

struct Cache {
    std::map<std::string, Sprite, std::less<>> sprites;
    std::list<std::string> ages;  // most recently drawn first
    int64_t pixels = 0;           // of all kept sprites
    std::unordered_set<size_t> seen;  // keys drawn once, by hash
    HDC dc = nullptr;             // selects each sprite for its blend
    ~Cache() { clear(); }
    void clear() {
        for (auto& [key, s] : sprites) DeleteObject(s.bitmap);
        sprites.clear();
        ages.clear();
        seen.clear();
        pixels = 0;
        if (dc) DeleteDC(dc);
        dc = nullptr;
    }
};

Cache& cache() {
    static Cache c;
    return c;
}

// The drawing over black and over white: where they differ the drawing lets the background
// through, which gives its coverage; over black each channel is already colour times coverage.
HBITMAP renderSprite(int w, int h, const std::function<void(int, int)>& render) {
    uint32_t* black = nullptr;
    uint32_t* white = nullptr;
    uint32_t* out = nullptr;
    // Three top-down 32-bit DIBs; only the result survives, and its owner becomes the cache.
    HBITMAP onBlack = topDownDib(w, h, &black), onWhite = topDownDib(w, h, &white), result = topDownDib(w, h, &out);
    HDC dc = CreateCompatibleDC(nullptr);
    bool ok = onBlack && onWhite && result && dc;
    for (int pass = 0; ok && pass < 2; ++pass) {
        BackBuffer b;
        b.dc = dc;
        b.bitmap = pass == 0 ? onBlack : onWhite;
        b.width = w;
        b.height = h;
        HGDIOBJ old = SelectObject(dc, b.bitmap);
        {
            TargetScope scope(b);
            fillRect({0, 0, w, h}, pass == 0 ? rgb(0, 0, 0) : rgb(255, 255, 255));
            render(0, 0);
            // Both flushes make pending GDI+ and GDI drawing land in the DIB bits before they are
            // read below.
            currentTarget->g->Flush(Gdiplus::FlushIntentionSync);
        }
        GdiFlush();
        SelectObject(dc, old);
    }
    if (ok) {
        for (int i = 0; i < w * h; ++i) {
            const uint32_t k = black[i], wh = white[i];
            int alpha = 0;
            // Each channel adds 255 minus (white - black): an uncovered pixel (black 00, white FF)
            // gives 0, a fully covered one gives 255, and a half-covered white drawing (0x80 over
            // black, 0xFF over white) gives 128 per channel, so alpha = 384 / 3 = 128.
            for (int shift = 0; shift < 24; shift += 8) alpha += 255 - (int((wh >> shift) & 0xFF) - int((k >> shift) & 0xFF));
            alpha = std::min(255, std::max(0, alpha / 3));
            uint32_t pixel = uint32_t(alpha) << 24;
            for (int shift = 0; shift < 24; shift += 8)
                pixel |= uint32_t(std::min<int>(int((k >> shift) & 0xFF), alpha)) << shift;
            out[i] = pixel;
        }
    }
    if (dc) DeleteDC(dc);
    if (onBlack) DeleteObject(onBlack);
    if (onWhite) DeleteObject(onWhite);
    if (!ok && result) DeleteObject(result);
    return ok ? result : nullptr;
}

}  // namespace

void drawSprite(std::string_view key, int x, int y, int w, int h, const std::function<void(int, int)>& render) {
    if (!currentTarget || w <= 0 || h <= 0) return;
    if (!gEnabled) {
        render(x, y);
        return;
    }
    if (w > kMaxSide || h > kMaxSide) {  // too large to keep as a sprite: a stamp where it repeats
        // Edges may reach a pixel past the box: the stamp takes a margin, so none is lost.
        drawStamped(key, {x - 2, y - 2, x + w + 2, y + h + 2}, [&] { render(x, y); });
        return;
    }
    Cache& c = cache();
    auto it = c.sprites.find(key);
    // A cached key drawn at another size counts as a miss; its old entry is dropped below.
    if (it == c.sprites.end() || it->second.w != w || it->second.h != h) {
        const size_t hash = std::hash<std::string_view>{}(key);
        // Emptying the whole set makes every key count as new again, and any key whose hash
        // matches one already seen is treated as seen.
        if (c.seen.size() >= kMaxSeen) c.seen.clear();
        if (c.seen.insert(hash).second) {
            render(x, y);
            return;
        }
        HBITMAP bitmap = renderSprite(w, h, render);
        // The key is already in `seen`, so a later call tries the render again.
        if (!bitmap) return;
        const auto drop = [&c](std::map<std::string, Sprite, std::less<>>::iterator victim) {
            DeleteObject(victim->second.bitmap);
            c.pixels -= int64_t(victim->second.w) * victim->second.h;
            c.ages.erase(victim->second.age);
            c.sprites.erase(victim);
        };
        // Dropping the stale entry first keeps its pixels out of the limit test.
        if (it != c.sprites.end()) drop(it);
        // Evicts from the back of the age list, so with 384 sprites kept, one is dropped before
        // the new one goes in.
        while (!c.ages.empty() && (c.sprites.size() >= kMaxSprites || c.pixels + int64_t(w) * h > kMaxPixels))
            drop(c.sprites.find(c.ages.back()));
        c.ages.emplace_front(key);
        c.pixels += int64_t(w) * h;
        it = c.sprites.emplace(std::string(key), Sprite{bitmap, w, h, c.ages.begin()}).first;
    } else {
        // Splicing moves the node to the front without invalidating the stored iterator.
        c.ages.splice(c.ages.begin(), c.ages, it->second.age);
    }
    if (!c.dc) c.dc = CreateCompatibleDC(nullptr);
    // Without this flush, GDI+ drawing still queued would land over the blended sprite, not under
    // it.
    currentTarget->g->Flush(Gdiplus::FlushIntentionSync);
    HGDIOBJ old = SelectObject(c.dc, it->second.bitmap);
    // A constant alpha of 255 leaves each pixel's own alpha in charge.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(currentTarget->dc, x, y, w, h, c.dc, 0, 0, w, h, blend);
    SelectObject(c.dc, old);
}

void clearSprites() { cache().clear(); }

// Cached sprites are kept while disabled and are used again when it is switched back on.
void setSpritesEnabled(bool on) { gEnabled = on; }

size_t spritesCached() { return cache().sprites.size(); }
