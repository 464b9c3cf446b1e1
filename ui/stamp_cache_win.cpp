#include "ui/stamp_cache_win.h"

#include <cstdint>
#include <cstring>
#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ui/paint_win.h"

namespace {

constexpr int64_t kMaxBytes = 3 << 20;  // all kept results together
constexpr int64_t kMaxArea = 96 * 1024;  // pixels of one result
constexpr size_t kMaxSeen = 8192;
bool gEnabled = true;

struct Stamp {
    std::string key;
    uint64_t background = 0;
    int w = 0, h = 0;
    std::vector<uint32_t> runs;  // per row: the number of runs, then each as start, length, pixels
    int64_t bytes = 0;
    std::list<uint64_t>::iterator age;
};

struct Cache {
    std::unordered_map<uint64_t, Stamp> stamps;
    std::list<uint64_t> ages;  // most recently used first
    std::unordered_set<uint64_t> seen;
    std::vector<uint32_t> scratch;  // the pixels under a drawing about to be kept
    int64_t bytes = 0;
    void clear() {
        stamps.clear();
        ages.clear();
        seen.clear();
        scratch = {};
        bytes = 0;
    }
    void drop(std::unordered_map<uint64_t, Stamp>::iterator it) {
        bytes -= it->second.bytes;
        ages.erase(it->second.age);
        stamps.erase(it);
    }
};

Cache& cache() {
    static Cache c;
    return c;
}

inline uint64_t mix(uint64_t h, uint64_t v) {
    h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

// The pixels under `r`, hashed row by row (two lanes, so the multiplications overlap).
uint64_t hashPixels(const uint32_t* bits, int stride, const Rect& r) {
    uint64_t a = 0x243F6A8885A308D3ull, b = 0x13198A2E03707344ull;
    const int w = r.width();
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* row = bits + size_t(y) * size_t(stride) + r.left;
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            uint64_t p, q;
            std::memcpy(&p, row + x, 8);
            std::memcpy(&q, row + x + 2, 8);
            a = mix(a, p);
            b = mix(b, q);
        }
        for (; x < w; ++x) a = mix(a, row[x]);
    }
    return mix(a, b);
}

// Only the pixels a drawing changed are kept: text covers a small part of its box.
std::vector<uint32_t> changedRuns(const uint32_t* before, const uint32_t* after, int stride, int w, int h) {
    std::vector<uint32_t> out;
    for (int y = 0; y < h; ++y) {
        const uint32_t* b = before + size_t(y) * size_t(w);
        const uint32_t* a = after + size_t(y) * size_t(stride);
        const size_t countAt = out.size();
        out.push_back(0);
        int x = 0;
        while (x < w) {
            while (x < w && a[x] == b[x]) ++x;
            if (x == w) break;
            const int from = x;
            while (x < w && a[x] != b[x]) ++x;
            out.push_back(uint32_t(from));
            out.push_back(uint32_t(x - from));
            out.insert(out.end(), a + from, a + x);
            ++out[countAt];
        }
    }
    return out;
}

void applyRuns(const std::vector<uint32_t>& runs, uint32_t* to, int stride, int h) {
    size_t i = 0;
    for (int y = 0; y < h && i < runs.size(); ++y) {
        uint32_t* row = to + size_t(y) * size_t(stride);
        for (uint32_t n = runs[i++]; n > 0 && i + 2 <= runs.size(); --n) {
            const uint32_t from = runs[i], length = runs[i + 1];
            i += 2;
            std::memcpy(row + from, runs.data() + i, size_t(length) * sizeof(uint32_t));
            i += length;
        }
    }
}

bool reachable(const PaintTarget& t, const Rect& r) {
    if (!t.bits || r.left < 0 || r.top < 0 || r.right > t.width || r.bottom > t.height) return false;
    if (t.clipped && (r.left < t.clip.left || r.top < t.clip.top || r.right > t.clip.right || r.bottom > t.clip.bottom))
        return false;
    return true;
}

}  // namespace

void drawStamped(std::string_view key, const Rect& r, const std::function<void()>& render, bool keepAtOnce) {
    if (!currentTarget || r.empty()) return;
    const int64_t area = int64_t(r.width()) * r.height();
    if (!gEnabled || area > kMaxArea || !reachable(*currentTarget, r)) {
        render();
        return;
    }
    PaintTarget& t = *currentTarget;
    t.g->Flush(Gdiplus::FlushIntentionSync);
    GdiFlush();
    const uint64_t background = hashPixels(t.bits, t.width, r);
    const uint64_t id =
        mix(mix(std::hash<std::string_view>{}(key), background), (uint64_t(r.width()) << 32) | uint32_t(r.height()));
    Cache& c = cache();
    auto it = c.stamps.find(id);
    if (it != c.stamps.end() && it->second.key == key && it->second.background == background &&
        it->second.w == r.width() && it->second.h == r.height()) {
        applyRuns(it->second.runs, t.bits + size_t(r.top) * size_t(t.width) + r.left, t.width, it->second.h);
        c.ages.splice(c.ages.begin(), c.ages, it->second.age);
        return;
    }
    // Kept at once when asked, else on its second sighting: a drawing whose text or colour
    // changes every frame would fill the cache with results never used again.
    if (!keepAtOnce) {
        if (c.seen.size() >= kMaxSeen) c.seen.clear();
        if (c.seen.insert(id).second) {
            render();
            return;
        }
    }
    std::vector<uint32_t>& before = c.scratch;
    before.resize(size_t(area));
    for (int y = 0; y < r.height(); ++y)
        std::memcpy(before.data() + size_t(y) * size_t(r.width()), t.bits + size_t(r.top + y) * size_t(t.width) + r.left,
                    size_t(r.width()) * sizeof(uint32_t));
    render();
    t.g->Flush(Gdiplus::FlushIntentionSync);
    GdiFlush();
    Stamp s;
    s.runs = changedRuns(before.data(), t.bits + size_t(r.top) * size_t(t.width) + r.left, t.width, r.width(), r.height());
    const int64_t bytes = int64_t(s.runs.size() * sizeof(uint32_t)) + int64_t(key.size()) + 64;
    if (bytes > kMaxBytes / 4) return;
    if (it != c.stamps.end()) c.drop(it);
    while (!c.ages.empty() && c.bytes + bytes > kMaxBytes) c.drop(c.stamps.find(c.ages.back()));
    s.key = std::string(key);
    s.background = background;
    s.w = r.width();
    s.h = r.height();
    s.bytes = bytes;
    c.ages.push_front(id);
    s.age = c.ages.begin();
    c.bytes += bytes;
    c.stamps.emplace(id, std::move(s));
}

void clearStamps() { cache().clear(); }
size_t stampsCached() { return cache().stamps.size(); }
void setStampsEnabled(bool on) { gEnabled = on; }
