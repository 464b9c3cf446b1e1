/*
 * Parses TrueType glyf entries into contours of points. contoursOf fetches an entry through the
 * GlyphBytes callback and, by the sign of its contour count, hands it to simpleGlyph or to
 * compositeGlyph, which calls contoursOf again for each component. One Budget is shared by the
 * whole recursion, so the depth, glyph and point limits hold for the outline as a whole.
 * glyphContours starts the recursion and empties the output on failure, contourSteps turns one
 * contour into move, line and quadratic steps, and readGlyphOffsets decodes loca.
 */
#include "ui/glyph_outline.h"

#include <cstddef>

#include "ui/font_bytes.h"

namespace {

// Composites nest rarely and shallowly; these bound what a hostile font can make us build.
constexpr int kMaxDepth = 8;
constexpr size_t kMaxPoints = 1 << 16;
constexpr size_t kMaxGlyphs = 1024;  // glyph entries read for one outline, composites included

// Running totals for one glyphContours call, passed by reference into every nested component.
struct Budget {
    size_t points = 0, glyphs = 0;
};

bool simpleGlyph(FontBytes& b, int contours, std::vector<Contour>& out, Budget& budget) {
    if (contours == 0) return true;
    std::vector<std::uint32_t> ends(static_cast<size_t>(contours));
    // The entry's 10-byte header (contour count and bounding box) is followed by one 16-bit
    // end-point index per contour.
    size_t at = 10;
    for (int c = 0; c < contours; ++c, at += 2) {
        ends[size_t(c)] = b.u16(at);
        // End indices must strictly increase, so each contour has at least one point and the last
        // end gives the point count.
        if (!b.ok || (c > 0 && ends[size_t(c)] <= ends[size_t(c) - 1])) return false;
    }
    const size_t count = size_t(ends.back()) + 1;
    budget.points += count;
    // Each point needs at least its flag byte: a count beyond the entry is a lie.
    if (budget.points > kMaxPoints || count > b.data.size()) return false;
    // Here at is 10 + 2 * contours; the 16-bit value read there is the instruction length, which
    // is skipped.
    at += 2 + b.u16(at);  // past the instructions
    std::vector<std::uint8_t> flags;
    flags.reserve(count);
    while (b.ok && flags.size() < count) {
        const std::uint8_t flag = std::uint8_t(b.u8(at++));
        size_t repeat = 1;
        // Flag bit 3 means the next byte repeats this flag that many more times; the inner loop
        // stops at count, so a repeat running past the last point is cut off.
        if (flag & 8) repeat += b.u8(at++);
        for (; repeat > 0 && flags.size() < count; --repeat) flags.push_back(flag);
    }
    if (!b.ok) return false;
    std::vector<OutlinePoint> all(count);
    // Coordinates are deltas from the previous point, accumulated across all contours rather than
    // reset per contour.
    int value = 0;
    for (size_t k = 0; k < count; ++k) {  // x: short (bit 1, sign bit 4) or same-or-word (bit 4)
        // Bit 1 with bit 4 set adds an unsigned byte, bit 1 alone subtracts it; bit 1 clear with
        // bit 4 set repeats the previous x and reads nothing.
        if (flags[k] & 2) value += (flags[k] & 16) ? int(b.u8(at)) : -int(b.u8(at)), at += 1;
        else if (!(flags[k] & 16)) value += b.s16(at), at += 2;
        all[k].x = float(value);
        all[k].onCurve = flags[k] & 1;
    }
    value = 0;
    for (size_t k = 0; k < count; ++k) {  // y: bits 2 and 5
        if (flags[k] & 4) value += (flags[k] & 32) ? int(b.u8(at)) : -int(b.u8(at)), at += 1;
        else if (!(flags[k] & 32)) value += b.s16(at), at += 2;
        all[k].y = float(value);
    }
    if (!b.ok) return false;
    size_t first = 0;
    for (std::uint32_t end : ends) {
        // Splits the flat point list at each end index: ends {3, 7} give points 0 to 3 and 4 to 7.
        out.emplace_back(all.begin() + ptrdiff_t(first), all.begin() + ptrdiff_t(end) + 1);
        first = end + 1;
    }
    return true;
}

bool contoursOf(const GlyphBytes& source, std::uint16_t glyph, int depth, std::vector<Contour>& out, Budget& budget);

// Components placed by x/y offsets, optionally scaled; components placed by matching points
// are not used by emoji fonts and are refused.
bool compositeGlyph(const GlyphBytes& source, FontBytes& b, int depth, std::vector<Contour>& out, Budget& budget) {
    // Component records follow the same 10-byte header; each holds flags, a glyph index, offsets
    // and an optional scale.
    size_t at = 10;
    for (bool more = true; more;) {
        const std::uint32_t flags = b.u16(at), component = b.u16(at + 2);
        at += 4;
        float dx, dy;
        // Bit 0 selects 16-bit offsets; otherwise each offset is a signed byte.
        if (flags & 1) dx = float(b.s16(at)), dy = float(b.s16(at + 2)), at += 4;
        else dx = float(std::int8_t(b.u8(at))), dy = float(std::int8_t(b.u8(at + 1))), at += 2;
        float xx = 1, xy = 0, yx = 0, yy = 1;  // 2.14 fixed point
        const auto f2dot14 = [&](size_t where) { return float(b.s16(where)) / 16384.f; };
        // Bit 3 gives one scale for both axes, bit 6 separate x and y scales, bit 7 a full 2x2
        // matrix; 16384 reads as 1.0 and -8192 as -0.5.
        if (flags & 8) xx = yy = f2dot14(at), at += 2;
        else if (flags & 0x40) xx = f2dot14(at), yy = f2dot14(at + 2), at += 4;
        else if (flags & 0x80) xx = f2dot14(at), xy = f2dot14(at + 2), yx = f2dot14(at + 4), yy = f2dot14(at + 6), at += 8;
        // A clear bit 1 marks point-matched placement.
        if (!b.ok || !(flags & 2)) return false;
        std::vector<Contour> parts;
        // The component gets depth + 1 and the same budget, so a glyph that includes itself stops
        // at the depth or glyph limit.
        if (!contoursOf(source, std::uint16_t(component), depth + 1, parts, budget)) return false;
        for (Contour& c : parts) {
            for (OutlinePoint& p : c) {
                const float x = p.x, y = p.y;
                p.x = xx * x + yx * y + dx;
                p.y = xy * x + yy * y + dy;
            }
            out.push_back(std::move(c));
        }
        // Bit 5 says another component record follows.
        more = flags & 0x20;
    }
    return true;
}

bool contoursOf(const GlyphBytes& source, std::uint16_t glyph, int depth, std::vector<Contour>& out, Budget& budget) {
    // The counter rises before the entry is fetched, so empty entries count too; depth 0 is the
    // top glyph, so nine nested levels pass.
    if (depth > kMaxDepth || ++budget.glyphs > kMaxGlyphs) return false;
    const std::string data = source(glyph);
    if (data.empty()) return true;  // no outline (a space)
    FontBytes b{data};
    // A negative contour count marks a composite.
    const int contours = b.s16(0);
    if (!b.ok) return false;
    return contours >= 0 ? simpleGlyph(b, contours, out, budget) : compositeGlyph(source, b, depth, out, budget);
}

// Two consecutive control points imply an on-curve point halfway between them, which this builds.
OutlinePoint midpoint(const OutlinePoint& a, const OutlinePoint& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, true}; }

}  // namespace

std::vector<std::uint32_t> readGlyphOffsets(std::string_view loca, bool longOffsets) {
    FontBytes b{loca};
    // Short offsets are stored halved, hence the * 2 below; a trailing partial entry is ignored.
    const size_t step = longOffsets ? 4 : 2, count = loca.size() / step;
    std::vector<std::uint32_t> offsets(count);
    for (size_t k = 0; k < count; ++k) {
        offsets[k] = longOffsets ? b.u32(k * 4) : b.u16(k * 2) * 2;
        // One decreasing offset rejects the whole table.
        if (k > 0 && offsets[k] < offsets[k - 1]) return {};
    }
    return offsets;
}

bool glyphContours(const GlyphBytes& bytes, std::uint16_t glyph, std::vector<Contour>& out) {
    out.clear();
    Budget budget;
    if (contoursOf(bytes, glyph, 0, out, budget)) return true;
    // Cleared so that contours gathered before a nested component failed are not returned.
    out.clear();
    return false;
}

std::vector<OutlineStep> contourSteps(const Contour& c) {
    std::vector<OutlineStep> steps;
    const size_t n = c.size();
    if (n < 2) return steps;
    // Start at a point on the curve, or between the last and the first control points.
    size_t first = 0;
    while (first < n && !c[first].onCurve) ++first;
    const bool allControl = first == n;
    const OutlinePoint start = allControl ? midpoint(c[n - 1], c[0]) : c[first];
    // From an on-curve start, the other n - 1 points are walked from the next one, wrapping; with
    // four control points, start is mid(c3, c0), then quads end at mid(c0, c1), mid(c1, c2),
    // mid(c2, c3), and the closing quad uses c3.
    const size_t begin = allControl ? 0 : first + 1, count = allControl ? n : n - 1;
    steps.push_back({OutlineStep::Move, start.x, start.y});
    const OutlinePoint* control = nullptr;
    for (size_t k = 0; k < count; ++k) {
        const OutlinePoint& p = c[(begin + k) % n];
        if (p.onCurve) {
            if (control) steps.push_back({OutlineStep::Quad, control->x, control->y, p.x, p.y});
            else steps.push_back({OutlineStep::Line, p.x, p.y});
            control = nullptr;
        } else {
            // Two control points in a row: the curve so far ends at their midpoint, and the new
            // point becomes the pending control.
            if (control) {
                const OutlinePoint mid = midpoint(*control, p);
                steps.push_back({OutlineStep::Quad, control->x, control->y, mid.x, mid.y});
            }
            control = &p;
        }
    }
    // Back to the start.
    if (control) steps.push_back({OutlineStep::Quad, control->x, control->y, start.x, start.y});
    return steps;
}
