// TrueType glyph outlines read from the glyf table: simple glyphs and composites of them, as
// closed contours of lines and quadratic curves in design units (y up). Read here rather than
// asked of the system because Wine's GetGlyphOutline takes a contour's first point as on the
// curve even where it is a control point, which flattens round emoji (a face's circle).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct OutlinePoint {
    float x = 0, y = 0;
    bool onCurve = true;
};
using Contour = std::vector<OutlinePoint>;

// The bytes of one glyph's glyf entry; empty for a glyph without an outline or one that
// cannot be had.
using GlyphBytes = std::function<std::string(std::uint16_t glyph)>;

// Where each glyph's entry lies in glyf, from the loca table (long or short offsets). Empty
// when loca is malformed.
std::vector<std::uint32_t> readGlyphOffsets(std::string_view loca, bool longOffsets);

// The contours of the glyph, composites resolved (to a bounded depth and number of points).
// False for a malformed entry; a glyph without an outline gives no contours.
bool glyphContours(const GlyphBytes& bytes, std::uint16_t glyph, std::vector<Contour>& out);

// A contour as drawing steps: it starts on the curve (between two control points when it has
// no point on it) and ends back there. Quad: control point then end point.
struct OutlineStep {
    enum Kind { Move, Line, Quad } kind = Move;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // Move and Line use x1, y1
};
std::vector<OutlineStep> contourSteps(const Contour& contour);
