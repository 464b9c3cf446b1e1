#include "ui/qr.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

constexpr int kMaxVersion = 10;

// Level M, indexed by version: error-correction blocks and codewords per block.
constexpr std::array<int, kMaxVersion + 1> kBlocks{0, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5};
constexpr std::array<int, kMaxVersion + 1> kEccPerBlock{0, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26};

// Centre coordinates of the alignment patterns on each axis (none in version 1).
constexpr std::array<std::array<int, 3>, kMaxVersion + 1> kAlignCentres{{
    {}, {}, {6, 18}, {6, 22}, {6, 26}, {6, 30}, {6, 34}, {6, 22, 38}, {6, 24, 42}, {6, 26, 46}, {6, 28, 50},
}};

int alignCount(int version) { return version < 2 ? 0 : version / 7 + 2; }

// Modules left for codewords once the function patterns are placed.
int rawDataModules(int version) {
    int n = (16 * version + 128) * version + 64;
    if (version >= 2) {
        const int a = alignCount(version);
        n -= (25 * a - 10) * a - 55;
        if (version >= 7) n -= 36;
    }
    return n;
}

int totalCodewords(int version) { return rawDataModules(version) / 8; }
int dataCodewords(int version) { return totalCodewords(version) - kBlocks[version] * kEccPerBlock[version]; }
int countBits(int version) { return version <= 9 ? 8 : 16; }

// The smallest version holding `length` bytes, 0 when none does.
int versionFor(size_t length) {
    for (int v = 1; v <= kMaxVersion; ++v)
        if (size_t(dataCodewords(v)) * 8 >= 4 + size_t(countBits(v)) + 8 * length) return v;
    return 0;
}

struct BitWriter {
    std::vector<uint8_t> bytes;
    size_t bits = 0;
    void put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if (bits % 8 == 0) bytes.push_back(0);
            if (value >> i & 1) bytes.back() |= uint8_t(0x80 >> (bits % 8));
            ++bits;
        }
    }
};

// Mode, count, text, terminator, byte alignment and the alternating pad codewords.
std::vector<uint8_t> dataBytes(std::string_view text, int version) {
    const size_t capacity = size_t(dataCodewords(version)) * 8;
    BitWriter w;
    w.put(0b0100, 4);
    w.put(uint32_t(text.size()), countBits(version));
    for (char c : text) w.put(uint8_t(c), 8);
    w.put(0, int(std::min<size_t>(4, capacity - w.bits)));
    w.put(0, int((8 - w.bits % 8) % 8));
    for (uint8_t pad = 0xEC; w.bytes.size() < capacity / 8; pad ^= 0xEC ^ 0x11) w.bytes.push_back(pad);
    return w.bytes;
}

// Multiplication in GF(2^8) reduced by x^8 + x^4 + x^3 + x^2 + 1.
uint8_t gfMul(uint8_t a, uint8_t b) {
    unsigned r = 0;
    for (int i = 7; i >= 0; --i) {
        r = (r << 1) ^ ((r >> 7) * 0x11D);
        if (b >> i & 1) r ^= a;
    }
    return uint8_t(r);
}

// The product of (x - 2^i) for i = 0 .. degree - 1, without its leading 1, highest power first.
std::vector<uint8_t> rsGenerator(int degree) {
    std::vector<uint8_t> poly{1};  // highest power first, leading 1 included
    uint8_t root = 1;
    for (int i = 0; i < degree; ++i) {
        std::vector<uint8_t> next(poly.size() + 1, 0);
        for (size_t j = 0; j < poly.size(); ++j) {
            next[j] ^= poly[j];                     // times x
            next[j + 1] ^= gfMul(poly[j], root);    // times the root (minus is plus here)
        }
        poly = std::move(next);
        root = gfMul(root, 2);
    }
    return {poly.begin() + 1, poly.end()};
}

// The remainder of data(x) * x^e divided by the generator: the block's error-correction codewords.
std::vector<uint8_t> rsRemainder(const std::vector<uint8_t>& data, const std::vector<uint8_t>& gen) {
    std::vector<uint8_t> rem(gen.size(), 0);
    for (uint8_t b : data) {
        const uint8_t factor = b ^ rem.front();
        rem.erase(rem.begin());
        rem.push_back(0);
        for (size_t j = 0; j < gen.size(); ++j) rem[j] ^= gfMul(gen[j], factor);
    }
    return rem;
}

// Data split into blocks, each with its error correction, then interleaved column by column.
std::vector<uint8_t> codewords(const std::vector<uint8_t>& data, int version) {
    const int blocks = kBlocks[version], ecc = kEccPerBlock[version], total = totalCodewords(version);
    const int shortBlocks = blocks - total % blocks, shortData = total / blocks - ecc;
    const std::vector<uint8_t> gen = rsGenerator(ecc);
    std::vector<std::vector<uint8_t>> dataParts, eccParts;
    size_t at = 0;
    for (int i = 0; i < blocks; ++i) {
        const size_t len = size_t(shortData + (i < shortBlocks ? 0 : 1));
        dataParts.emplace_back(data.begin() + long(at), data.begin() + long(at + len));
        eccParts.push_back(rsRemainder(dataParts.back(), gen));
        at += len;
    }
    std::vector<uint8_t> out;
    out.reserve(size_t(total));
    for (int col = 0; col <= shortData; ++col)
        for (const auto& part : dataParts)
            if (size_t(col) < part.size()) out.push_back(part[size_t(col)]);
    for (int col = 0; col < ecc; ++col)
        for (const auto& part : eccParts) out.push_back(part[size_t(col)]);
    return out;
}

// The symbol under construction: modules and which of them belong to function patterns.
struct Grid {
    int n = 0;
    std::vector<uint8_t> dark, function;
    uint8_t& at(int x, int y) { return dark[size_t(y * n + x)]; }
    bool isFunction(int x, int y) const { return function[size_t(y * n + x)] != 0; }
    void set(int x, int y, bool isDark) {
        dark[size_t(y * n + x)] = isDark;
        function[size_t(y * n + x)] = 1;
    }
};

// Finder centred at (cx, cy) with its light separator, clipped to the symbol.
void drawFinder(Grid& g, int cx, int cy) {
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            const int x = cx + dx, y = cy + dy;
            if (x < 0 || y < 0 || x >= g.n || y >= g.n) continue;
            const int ring = std::max(std::abs(dx), std::abs(dy));
            g.set(x, y, ring != 2 && ring != 4);
        }
}

void drawAlignment(Grid& g, int cx, int cy) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) g.set(cx + dx, cy + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
}

// Level M (00) and the mask number with a 10-bit BCH remainder, masked by 0x5412; bit 14 first
// in the order below, bit 0 last.
void drawFormat(Grid& g, int mask) {
    const uint32_t data = uint32_t(mask);  // level M contributes 00 in the top two bits
    uint32_t rem = data;
    for (int i = 0; i < 10; ++i) rem = (rem << 1) ^ ((rem >> 9) * 0x537);
    const uint32_t bits = (data << 10 | rem) ^ 0x5412;
    auto bit = [&](int i) { return (bits >> i & 1) != 0; };
    const int n = g.n;
    // Around the top-left finder: down column 8 (skipping the timing row), then left along row 8.
    for (int i = 0; i <= 5; ++i) g.set(8, i, bit(i));
    g.set(8, 7, bit(6));
    g.set(8, 8, bit(7));
    g.set(7, 8, bit(8));
    for (int i = 9; i < 15; ++i) g.set(14 - i, 8, bit(i));
    // The copy: along row 8 under the top-right finder, then down column 8 beside the bottom-left.
    for (int i = 0; i < 8; ++i) g.set(n - 1 - i, 8, bit(i));
    for (int i = 8; i < 15; ++i) g.set(8, n - 15 + i, bit(i));
    g.set(8, n - 8, true);  // the single dark module
}

// The version in 6 bits and a 12-bit BCH remainder, in a 6 x 3 block beside the top-right finder
// and its mirror beside the bottom-left one.
void drawVersion(Grid& g, int version) {
    uint32_t rem = uint32_t(version);
    for (int i = 0; i < 12; ++i) rem = (rem << 1) ^ ((rem >> 11) * 0x1F25);
    const uint32_t bits = uint32_t(version) << 12 | rem;
    for (int i = 0; i < 18; ++i) {
        const bool b = (bits >> i & 1) != 0;
        const int a = g.n - 11 + i % 3, c = i / 3;
        g.set(a, c, b);
        g.set(c, a, b);
    }
}

void drawFunctionPatterns(Grid& g, int version) {
    for (int i = 0; i < g.n; ++i) {
        g.set(6, i, i % 2 == 0);
        g.set(i, 6, i % 2 == 0);
    }
    drawFinder(g, 3, 3);
    drawFinder(g, g.n - 4, 3);
    drawFinder(g, 3, g.n - 4);
    const int count = alignCount(version);
    const auto& centres = kAlignCentres[size_t(version)];
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j) {
            const bool onFinder = (i == 0 && j == 0) || (i == 0 && j == count - 1) || (i == count - 1 && j == 0);
            if (!onFinder) drawAlignment(g, centres[size_t(i)], centres[size_t(j)]);
        }
    drawFormat(g, 0);  // reserves the areas; rewritten once the mask is known
    if (version >= 7) drawVersion(g, version);
}

// Two columns at a time from the right edge, upwards then downwards, skipping the timing column.
void placeData(Grid& g, const std::vector<uint8_t>& words) {
    const size_t bitCount = words.size() * 8;
    size_t i = 0;
    for (int right = g.n - 1; right >= 1; right -= 2) {
        if (right == 6) right = 5;
        const bool upward = ((right + 1) & 2) == 0;
        for (int step = 0; step < g.n; ++step) {
            const int y = upward ? g.n - 1 - step : step;
            for (int x = right; x >= right - 1; --x) {
                if (g.isFunction(x, y) || i >= bitCount) continue;
                g.at(x, y) = words[i / 8] >> (7 - i % 8) & 1;
                ++i;
            }
        }
    }
}

bool maskHolds(int mask, int x, int y) {
    switch (mask) {
    case 0: return (x + y) % 2 == 0;
    case 1: return y % 2 == 0;
    case 2: return x % 3 == 0;
    case 3: return (x + y) % 3 == 0;
    case 4: return (x / 3 + y / 2) % 2 == 0;
    case 5: return (x * y) % 2 + (x * y) % 3 == 0;
    case 6: return ((x * y) % 2 + (x * y) % 3) % 2 == 0;
    default: return ((x + y) % 2 + (x * y) % 3) % 2 == 0;
    }
}

void applyMask(Grid& g, int mask) {
    for (int y = 0; y < g.n; ++y)
        for (int x = 0; x < g.n; ++x)
            if (!g.isFunction(x, y) && maskHolds(mask, x, y)) g.at(x, y) ^= 1;
}

// Runs of five or more in every row and column, 2 x 2 blocks of one colour, and the distance
// of the dark share from one half in steps of 5 %.
long penalty(const Grid& g) {
    const int n = g.n;
    auto dark = [&](int x, int y) { return g.dark[size_t(y * n + x)]; };
    long score = 0;
    for (int line = 0; line < n; ++line)
        for (int across = 0; across < 2; ++across) {
            int run = 0;
            uint8_t colour = 2;
            for (int i = 0; i <= n; ++i) {
                const uint8_t c = i == n ? 2 : (across ? dark(line, i) : dark(i, line));
                if (c == colour) {
                    ++run;
                    continue;
                }
                if (run >= 5) score += 3 + (run - 5);
                colour = c;
                run = 1;
            }
        }
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x) {
            const uint8_t c = dark(x, y);
            if (c == dark(x + 1, y) && c == dark(x, y + 1) && c == dark(x + 1, y + 1)) score += 3;
        }
    long darkCount = 0;
    for (uint8_t c : g.dark) darkCount += c;
    const long total = long(n) * n;
    const long k = (std::labs(20 * darkCount - 10 * total) + total - 1) / total - 1;
    score += 10 * k;
    return score;
}

QrCode encode(std::string_view bytes, int forcedMask) {
    if (bytes.size() > kQrMaxBytes) return {};
    const int version = versionFor(bytes.size());
    if (version == 0) return {};
    Grid g;
    g.n = 17 + 4 * version;
    g.dark.assign(size_t(g.n * g.n), 0);
    g.function.assign(size_t(g.n * g.n), 0);
    drawFunctionPatterns(g, version);
    placeData(g, codewords(dataBytes(bytes, version), version));

    int mask = forcedMask;
    if (mask < 0) {
        long best = 0;
        for (int k = 0; k < 8; ++k) {
            Grid trial = g;
            applyMask(trial, k);
            drawFormat(trial, k);
            const long score = penalty(trial);
            if (k == 0 || score < best) best = score, mask = k;
        }
    }
    applyMask(g, mask);
    drawFormat(g, mask);
    return {g.n, std::move(g.dark), version, mask};
}

}  // namespace

QrCode encodeQr(std::string_view bytes) { return encode(bytes, -1); }

QrCode encodeQrWithMask(std::string_view bytes, int mask) {
    if (mask < 0 || mask > 7) return {};
    return encode(bytes, mask);
}
