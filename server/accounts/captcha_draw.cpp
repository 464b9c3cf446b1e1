// The robot-check picture: each character from a 5x7 dot font, scaled, rotated and shifted
// on its own, the whole text bent along a wave, on coloured noise crossed by curves.
#include <cmath>
#include <cstring>
#include <png.h>
#include <random>
#include <vector>

#include "server/accounts/captcha.h"
#include "server/secrets.h"

namespace {

// Seven rows of five characters each, with '#' for an inked dot.
struct Glyph {
    char ch;
    const char* rows[7];
};

// Holds exactly the characters of kCaptchaAlphabet. For any other character glyphOf returns null,
// and drawCaptcha skips it.
constexpr Glyph kFont[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
};

const Glyph* glyphOf(char c) {
    for (const Glyph& g : kFont)
        if (g.ch == c) return &g;
    return nullptr;
}

struct Canvas {
    int w, h;
    std::vector<uint8_t> rgb;
    // Pixels outside the canvas are ignored, so glyphs, curves and their second row may run over
    // the edges.
    void put(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        // RGB bytes are packed row by row, three per pixel.
        uint8_t* p = &rgb[size_t(y * w + x) * 3];
        p[0] = r, p[1] = g, p[2] = b;
    }
};

// Calls libpng's simplified API twice. The first call, with a null buffer, only reports the size
// needed. The second writes into a string of that size, which is then cut to the bytes written.
// Either call failing gives an empty string. A stride of 0 means the rows are packed.
std::string encodePng(const Canvas& c) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(c.w);
    img.height = png_uint_32(c.h);
    img.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, c.rgb.data(), 0, nullptr)) return {};
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, c.rgb.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

}  // namespace

std::string drawCaptcha(std::string_view text) {
    // Each picture's Mersenne Twister is seeded from 8 fresh random bytes.
    const std::string seed = randomBytes(8);
    std::seed_seq seq(seed.begin(), seed.end());
    std::mt19937 rng(seq);
    auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    Canvas c{kCaptchaWidth, kCaptchaHeight, {}};
    c.rgb.resize(size_t(c.w * c.h) * 3);
    // Light noisy background.
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            c.put(x, y, uint8_t(pick(200, 255)), uint8_t(pick(200, 255)), uint8_t(pick(200, 255)));

    const double waveAmp = uni(2.0, 5.0), waveFreq = uni(0.03, 0.06), wavePhase = uni(0, 6.28);
    // Splits the width, minus a 10-pixel margin on each side, evenly among the characters. At 220
    // pixels wide with 5 characters, each cell is 40 pixels, with centres at 30, 70 and so on up
    // to 190 before jitter.
    const double cell = double(c.w - 20) / double(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph* g = glyphOf(text[i]);
        if (!g) continue;
        // Each character gets its own look. The scale is 5 to 6.2 pixels per font dot and the tilt
        // is up to 0.35 radians either way. The centre shifts up to 4 pixels across and 5 down or
        // up. The colour is dark, with each channel from 0 to 110, against the 200 to 255
        // background.
        const double scale = uni(5.0, 6.2);
        const double angle = uni(-0.35, 0.35);
        const double cx = 10 + cell * (double(i) + 0.5) + uni(-4, 4);
        const double cy = c.h / 2.0 + uni(-5, 5);
        const uint8_t r = uint8_t(pick(0, 110)), gr = uint8_t(pick(0, 110)), b = uint8_t(pick(0, 110));
        const double ca = std::cos(angle), sa = std::sin(angle);
        for (int y = 0; y < c.h; ++y) {
            // Only 61 columns around the centre are scanned. That is enough because the glyph's
            // half diagonal, sqrt(2.5²+3.5²)·6.2, is about 27 pixels, within the ±30 scanned.
            for (int x = int(cx - 30); x <= int(cx + 30); ++x) {
                // Undo the wave, then the rotation, to find the font dot under this pixel.
                const double wy = y - waveAmp * std::sin(x * waveFreq + wavePhase);
                const double dx = x - cx, dy = wy - cy;
                // Rotates back into font units. The offsets 2.5 and 3.5 put the grid's centre on
                // the character's centre. Example: the pixel at (cx, cy) on a row where the wave
                // is zero maps to dot (2, 3), the middle of the 5x7 grid.
                const double gx = (dx * ca + dy * sa) / scale + 2.5;
                const double gy = (-dx * sa + dy * ca) / scale + 3.5;
                // Points outside the 5x7 grid stay background.
                if (gx < 0 || gy < 0 || gx >= 5 || gy >= 7) continue;
                if (g->rows[int(gy)][int(gx)] == '#') c.put(x, y, r, gr, b);
            }
        }
    }
    // Curves across the text and scattered dots.
    for (int n = pick(2, 3); n > 0; --n) {
        const double y0 = uni(15, c.h - 15.0), amp = uni(5, 15), freq = uni(0.02, 0.07), ph = uni(0, 6.28);
        const uint8_t r = uint8_t(pick(40, 140)), g = uint8_t(pick(40, 140)), b = uint8_t(pick(40, 140));
        for (int x = 0; x < c.w; ++x) {
            const int y = int(y0 + amp * std::sin(x * freq + ph));
            c.put(x, y, r, g, b);
            c.put(x, y + 1, r, g, b);
        }
    }
    // About one pixel in twelve gets a random colour: 220·76/12 gives 1393 dots.
    for (int n = c.w * c.h / 12; n > 0; --n)
        c.put(pick(0, c.w - 1), pick(0, c.h - 1), uint8_t(pick(0, 255)), uint8_t(pick(0, 255)), uint8_t(pick(0, 255)));
    return encodePng(c);
}
