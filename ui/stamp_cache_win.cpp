#include "ui/stamp_cache_win.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <windows.h>

#include "ui/paint_win.h"

namespace {

constexpr int64_t kMaxBytes = 2 << 20;  // all kept results together (a few screens)
constexpr uint32_t kRingWords = uint32_t(kMaxBytes / 4);
constexpr int64_t kMaxArea = 96 * 1024;  // pixels of one result
constexpr size_t kMaxSeen = 8192;
bool gEnabled = true;

// The results' pixels lie in one ring, written in turn: the oldest results are overwritten
// first, a result used again just before its turn moves ahead. Memory stays one fixed block
// however results come and go (kept in the general heap, their churn left it fragmented).
struct Stamp {
    std::string key;
    uint64_t background = 0;
    int w = 0, h = 0;
    uint32_t offset = 0, words = 0;  // its runs in the ring: per row the number of runs, then
                                     // each as start, length, pixels
};

struct Cache {
    std::unordered_map<uint64_t, Stamp> stamps;
    std::map<uint32_t, uint64_t> byOffset;  // ring position -> stamp
    uint32_t* ring = nullptr;               // reserved on first use; pages filled as written
    uint32_t head = 0;                      // where the next result is written
    std::unordered_set<uint64_t> seen;
    std::vector<uint32_t> scratch;  // the pixels under a drawing about to be kept
    std::vector<uint32_t> runs;     // a result being built or moved
    void clear() {
        stamps.clear();
        byOffset.clear();
        seen.clear();
        scratch = {};
        runs = {};
        if (ring) VirtualFree(ring, 0, MEM_RELEASE);
        ring = nullptr;
        head = 0;
    }
    void drop(std::unordered_map<uint64_t, Stamp>::iterator it) {
        byOffset.erase(it->second.offset);
        stamps.erase(it);
    }
    // Room for `words` at the head, overwriting the results in the way; false without a ring.
    bool makeRoom(uint32_t words) {
        if (!ring) ring = static_cast<uint32_t*>(VirtualAlloc(nullptr, size_t(kRingWords) * 4, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (!ring || words > kRingWords) return false;
        if (head + words > kRingWords) head = 0;
        for (auto at = byOffset.lower_bound(head); at != byOffset.end() && at->first < head + words;) {
            const uint64_t id = at->second;
            ++at;
            drop(stamps.find(id));
        }
        return true;
    }
    // A result used now that is about to be overwritten moves to the head.
    void keepAlive(std::unordered_map<uint64_t, Stamp>::iterator it) {
        const uint32_t ahead = (it->second.offset + kRingWords - head) % kRingWords;
        if (ahead >= kRingWords / 4) return;
        Stamp s = std::move(it->second);
        const uint64_t id = it->first;
        runs.assign(ring + s.offset, ring + s.offset + s.words);
        drop(it);
        store(id, std::move(s), runs);
    }
    void store(uint64_t id, Stamp s, const std::vector<uint32_t>& words) {
        if (!makeRoom(uint32_t(words.size()))) return;
        std::memcpy(ring + head, words.data(), words.size() * sizeof(uint32_t));
        s.offset = head;
        s.words = uint32_t(words.size());
        head += s.words;
        byOffset[s.offset] = id;
        stamps.insert_or_assign(id, std::move(s));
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
void changedRuns(const uint32_t* before, const uint32_t* after, int stride, int w, int h, std::vector<uint32_t>& out) {
    out.clear();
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
}

void applyRuns(const uint32_t* runs, size_t count, uint32_t* to, int stride, int h) {
    size_t i = 0;
    for (int y = 0; y < h && i < count; ++y) {
        uint32_t* row = to + size_t(y) * size_t(stride);
        for (uint32_t n = runs[i++]; n > 0 && i + 2 <= count; --n) {
            const uint32_t from = runs[i], length = runs[i + 1];
            i += 2;
            std::memcpy(row + from, runs + i, size_t(length) * sizeof(uint32_t));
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
        applyRuns(c.ring + it->second.offset, it->second.words, t.bits + size_t(r.top) * size_t(t.width) + r.left,
                  t.width, it->second.h);
        c.keepAlive(it);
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
    changedRuns(before.data(), t.bits + size_t(r.top) * size_t(t.width) + r.left, t.width, r.width(), r.height(), c.runs);
    if (int64_t(c.runs.size() * sizeof(uint32_t)) > kMaxBytes / 4) return;
    it = c.stamps.find(id);  // `render` may have kept results of its own
    if (it != c.stamps.end()) c.drop(it);
    Stamp s;
    s.key = std::string(key);
    s.background = background;
    s.w = r.width();
    s.h = r.height();
    c.store(id, std::move(s), c.runs);
}

void clearStamps() { cache().clear(); }
size_t stampsCached() { return cache().stamps.size(); }
void setStampsEnabled(bool on) { gEnabled = on; }
