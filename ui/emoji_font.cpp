/*
 * Parses the OpenType tables of a colour-emoji font into an EmojiFont and answers look-ups on the
 * result. readEmojiFont requires head, hhea and hmtx. It then fills in the metrics, the chosen
 * cmap subtable, the CPAL palette with its COLR layers, the GSUB ligatures and the loca offsets,
 * leaving each optional part empty when it does not parse. glyphOf, advanceOf, glyphEntry and
 * layersOf read only that EmojiFont, so they follow a readEmojiFont call on it. Every table read
 * goes through FontBytes, and its ok flag is checked before a parsed value is kept.
 */
#include "ui/emoji_font.h"

#include "ui/font_bytes.h"
#include "ui/glyph_outline.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace {

// The best subtable for emoji: format 12 (all planes) before format 4 (the first plane only),
// Unicode or Windows Unicode encodings only.
void readCmap(std::string_view table, EmojiFont& out) {
    FontBytes b{table};
    // Encoding records are 8 bytes each from offset 4: platform, encoding, then a 32-bit subtable
    // offset counted from the start of cmap.
    const std::uint32_t count = b.u16(2);
    std::string_view best;
    std::uint16_t bestFormat = 0;
    for (std::uint32_t k = 0; b.ok && k < count; ++k) {
        const std::uint32_t platform = b.u16(4 + 8 * k), encoding = b.u16(6 + 8 * k), at = b.u32(8 + 8 * k);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!b.ok || !unicode) continue;
        // Each subtable gets its own reader, so a bad subtable fails only itself and the search
        // goes on with the next record.
        FontBytes sub{table};
        const std::uint32_t format = sub.u16(at);
        size_t length = 0;
        if (format == 4) length = sub.u16(at + 2);
        else if (format == 12) length = sub.u32(at + 4);
        else continue;
        // Comparing with bestFormat keeps the first subtable of the highest format: a format 12
        // one replaces a format 4 one, but a later one of the same format never replaces the
        // first.
        if (!sub.ok || !sub.has(at, length) || format <= bestFormat) continue;
        best = table.substr(at, length);
        bestFormat = std::uint16_t(format);
    }
    // A fault in the record list discards whatever was found, leaving cmapFormat 0, so glyphOf
    // gives 0 for every code point.
    if (!b.ok || bestFormat == 0) return;
    out.cmap.assign(best);
    out.cmapFormat = bestFormat;
}

std::uint16_t cmapFormat4(std::string_view sub, char32_t cp) {
    // Format 4 covers the first plane only, so emoji above U+FFFF need a format 12 subtable.
    if (cp > 0xFFFF) return 0;
    FontBytes b{sub};
    // The header is 14 bytes. Then come end codes, a 2-byte pad, start codes, deltas and range
    // offsets, each array 2 * segments bytes long. With 3 segments they start at 14, 22, 28 and
    // 34.
    const size_t segments = b.u16(6) / 2;
    const size_t ends = 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                 ranges = deltas + 2 * segments;
    if (!b.ok || !b.has(ranges, 2 * segments)) return 0;
    for (size_t s = 0; s < segments; ++s) {
        // Segments are sorted by end code, so the first one whose end is not below cp is the only
        // one that can hold it.
        if (b.u16(ends + 2 * s) < cp) continue;
        const std::uint32_t start = b.u16(starts + 2 * s), delta = b.u16(deltas + 2 * s),
                            range = b.u16(ranges + 2 * s);
        if (cp < start) return 0;
        // The cast adds delta modulo 65536: cp 0x41 with delta 0xFFC3 gives 0x10004, which becomes
        // glyph 4.
        if (range == 0) return std::uint16_t(cp + delta);
        // The offset counts from the range offset's own place in the table.
        const std::uint32_t glyph = b.u16(ranges + 2 * s + range + 2 * (cp - start));
        // A zero in the glyph array means the glyph is missing; any other value gets delta added,
        // again modulo 65536.
        return b.ok && glyph ? std::uint16_t(glyph + delta) : 0;
    }
    return 0;
}

std::uint16_t cmapFormat12(std::string_view sub, char32_t cp) {
    FontBytes b{sub};
    // The group count is at 12 and the 12-byte groups (first, last, start glyph) begin at 16. The
    // whole array is range-checked once before the loop.
    const std::uint32_t groups = b.u32(12);
    if (!b.ok || !b.has(16, size_t(groups) * 12)) return 0;
    for (std::uint32_t g = 0; g < groups; ++g) {
        const size_t at = 16 + size_t(g) * 12;
        const std::uint32_t first = b.u32(at), last = b.u32(at + 4);
        if (cp >= first && cp <= last) {
            // With first 0x1F600 and start glyph 100, code point 0x1F602 maps to glyph 102; a
            // result above 0xFFFF gives the missing glyph.
            const std::uint32_t glyph = b.u32(at + 8) + (cp - first);
            return glyph <= 0xFFFF ? std::uint16_t(glyph) : 0;
        }
    }
    return 0;
}

// The ascent and descent DirectWrite reports: the OS/2 typographic values when the font asks
// for them, else its Windows values, else those of hhea.
void readMetrics(std::string_view hhea, std::string_view os2, EmojiFont& out) {
    FontBytes h{hhea}, o{os2};
    // The hhea values are set first, so they remain when OS/2 is absent or too short.
    out.ascent = h.s16(4);
    out.descent = std::abs(h.s16(6));
    // This is fsSelection bit 7, USE_TYPO_METRICS.
    const bool useTypo = o.u16(62) & 0x80;
    const int typoAscent = o.s16(68), typoDescent = o.s16(70);
    const int winAscent = int(o.u16(74)), winDescent = std::abs(o.s16(76));
    if (!o.ok) return;
    out.ascent = useTypo ? typoAscent : winAscent;
    // The typographic descent is negative below the baseline, so a positive value clamps to 0
    // rather than being flipped, while the Windows descent is taken as its magnitude.
    out.descent = useTypo ? std::max(0, -typoDescent) : winDescent;
}

bool readAdvances(std::string_view hhea, std::string_view hmtx, EmojiFont& out) {
    FontBytes h{hhea}, m{hmtx};
    // numberOfHMetrics is at hhea offset 34. Each long metric in hmtx is 4 bytes with the advance
    // first, so hmtx must hold count * 4 bytes.
    const std::uint32_t count = h.u16(34);
    if (!h.ok || count == 0 || !m.has(0, size_t(count) * 4)) return false;
    out.advances.resize(count);
    for (std::uint32_t g = 0; g < count; ++g) out.advances[g] = std::uint16_t(m.u16(4 * size_t(g)));
    return true;
}

bool readPalette(std::string_view cpal, EmojiFont& out) {
    FontBytes b{cpal};
    // The CPAL header holds the entries per palette, the palette count, the colour record count
    // and the record array offset, with palette 0's first record index at 12.
    const std::uint32_t entries = b.u16(2), palettes = b.u16(4), records = b.u16(6), at = b.u32(8),
                        first = b.u16(12);
    // Only palette 0 is read: its entries must lie inside the record array, and that array must
    // lie inside the table.
    if (!b.ok || palettes == 0 || first + entries > records || !b.has(at, size_t(records) * 4)) return false;
    out.palette.resize(entries);
    for (std::uint32_t k = 0; k < entries; ++k) {
        // Each record is B, G, R, A, repacked as 0xAARRGGBB, so the bytes 10 20 30 FF become
        // 0xFF302010.
        const std::string_view c = cpal.substr(at + 4 * size_t(first + k), 4);  // B, G, R, A
        out.palette[k] = std::uint32_t(std::uint8_t(c[3])) << 24 | std::uint32_t(std::uint8_t(c[2])) << 16 |
                         std::uint32_t(std::uint8_t(c[1])) << 8 | std::uint8_t(c[0]);
    }
    return true;
}

// COLR version 0 records (also the first part of a version 1 table). All or nothing: a record
// outside the table or naming a layer or colour that does not exist drops every one.
bool readColourLayers(std::string_view colr, EmojiFont& out) {
    FontBytes b{colr};
    const std::uint32_t version = b.u16(0), bases = b.u16(2), basesAt = b.u32(4), layersAt = b.u32(8),
                        layers = b.u16(12);
    // Versions 0 and 1 share this header, and the 6-byte base records and 4-byte layer records are
    // each range-checked as a whole.
    if (!b.ok || version > 1 || !b.has(basesAt, size_t(bases) * 6) || !b.has(layersAt, size_t(layers) * 4))
        return false;
    std::vector<ColourGlyph> glyphs(bases);
    for (std::uint32_t k = 0; k < bases; ++k) {
        const size_t at = basesAt + 6 * size_t(k);
        glyphs[k] = {std::uint16_t(b.u16(at)), b.u16(at + 2), b.u16(at + 4)};
        // Two 16-bit values summed in 32 bits cannot overflow, so a base glyph whose layers run
        // past the layer count rejects the whole table.
        if (glyphs[k].firstLayer + glyphs[k].layerCount > layers) return false;
    }
    std::vector<ColourLayer> records(layers);
    for (std::uint32_t k = 0; k < layers; ++k) {
        const size_t at = layersAt + 4 * size_t(k);
        records[k] = {std::uint16_t(b.u16(at)), std::uint16_t(b.u16(at + 2))};
        // The palette must already have been read, since each layer's colour index is checked
        // against its size.
        if (records[k].palette != kTextColour && records[k].palette >= out.palette.size()) return false;
    }
    // The glyphs are sorted for the binary search in layersOf, and the stable sort keeps duplicate
    // glyph records in table order.
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const ColourGlyph& a, const ColourGlyph& c) { return a.glyph < c.glyph; });
    out.colourGlyphs = std::move(glyphs);
    out.layers = std::move(records);
    return true;
}

}  // namespace

std::string_view sfntTable(std::string_view file, std::uint32_t tag) {
    FontBytes b{file};
    // numTables is at offset 4; the 16-byte directory records start at 12 and hold the tag,
    // checksum, offset and length.
    const std::uint32_t count = b.u16(4);
    for (std::uint32_t k = 0; b.ok && k < count; ++k) {
        const size_t at = 12 + 16 * size_t(k);
        if (b.u32(at) != tag) continue;
        const std::uint32_t offset = b.u32(at + 8), length = b.u32(at + 12);
        // Only the first record with the tag counts: if it points outside the file, the result is
        // empty and no later record is tried.
        return b.ok && b.has(offset, length) ? file.substr(offset, length) : std::string_view();
    }
    return {};
}

std::u16string fontFamilyName(std::string_view table) {
    FontBytes b{table};
    // These are the record count and the storage offset of the strings; the 12-byte name records
    // start at 6.
    const std::uint32_t count = b.u16(2), strings = b.u16(4);
    std::u16string best;
    for (std::uint32_t k = 0; b.ok && k < count; ++k) {
        const size_t at = 6 + 12 * size_t(k);
        const std::uint32_t platform = b.u16(at), language = b.u16(at + 4), id = b.u16(at + 6),
                            length = b.u16(at + 8), offset = b.u16(at + 10);
        // Only Windows-platform family names (ID 1) with an even byte length are taken, read as
        // big-endian 16-bit units.
        if (!b.ok || platform != 3 || id != 1 || length % 2 || !b.has(size_t(strings) + offset, length)) continue;
        std::u16string name;
        for (size_t c = 0; c < length; c += 2) name += char16_t(b.u16(strings + offset + c));
        // The first usable name is kept as a fallback, and a US English one (0x409) replaces it
        // and ends the search.
        if (best.empty() || language == 0x409) best = std::move(name);
        if (language == 0x409) break;
    }
    return best;
}

bool readEmojiFont(const EmojiFontTables& t, EmojiFont& out) {
    // Resetting first means nothing from an earlier font survives a failed or partial read.
    out = EmojiFont{};
    FontBytes head{t.head};
    // unitsPerEm is at head offset 18, and a value outside 16..16384 rejects the font.
    const int unitsPerEm = int(head.u16(18));
    if (!head.ok || unitsPerEm < 16 || unitsPerEm > 16384 || !readAdvances(t.hhea, t.hmtx, out)) {
        out = EmojiFont{};
        return false;
    }
    out.unitsPerEm = unitsPerEm;
    readMetrics(t.hhea, t.os2, out);
    readCmap(t.cmap, out);
    // If COLR fails after CPAL succeeded, the palette is cleared too, so colour glyphs and palette
    // are either both present or both empty.
    if (readPalette(t.cpal, out) && !readColourLayers(t.colr, out)) out.palette.clear();
    // A missing GSUB is not an error, but a malformed one discards any ligatures read before the
    // fault.
    if (!t.gsub.empty() && !readGsubLigatures(t.gsub, out.ligatures)) out.ligatures = LigatureTable{};
    // indexToLocFormat at head offset 50 is 0 for short offsets and 1 for long ones. Any other
    // value leaves glyphOffsets empty, so glyphEntry fails for every glyph.
    if (const std::uint32_t longOffsets = head.u16(50); head.ok && longOffsets <= 1)
        out.glyphOffsets = readGlyphOffsets(t.loca, longOffsets == 1);
    return true;
}

std::uint16_t glyphOf(const EmojiFont& font, char32_t cp) {
    if (font.cmapFormat == 4) return cmapFormat4(font.cmap, cp);
    if (font.cmapFormat == 12) return cmapFormat12(font.cmap, cp);
    return 0;
}

std::uint16_t advanceOf(const EmojiFont& font, std::uint16_t glyph) {
    if (font.advances.empty()) return 0;
    // Higher glyphs take the last entry: with 10 metrics, glyph 900 gets advances[9].
    return font.advances[std::min<size_t>(glyph, font.advances.size() - 1)];
}

bool glyphEntry(const EmojiFont& font, std::uint16_t glyph, std::uint32_t& offset, std::uint32_t& length) {
    // A glyph's entry spans offsets g to g + 1, so loca must hold at least glyph + 2 offsets.
    if (size_t(glyph) + 1 >= font.glyphOffsets.size()) return false;
    offset = font.glyphOffsets[glyph];
    length = font.glyphOffsets[size_t(glyph) + 1] - offset;  // loca is checked to be in order
    return true;
}

std::vector<ColourLayer> layersOf(const EmojiFont& font, std::uint16_t glyph) {
    // This binary search relies on the sort in readColourLayers, which also checked each range
    // against the layer count.
    const auto it = std::lower_bound(font.colourGlyphs.begin(), font.colourGlyphs.end(), glyph,
                                     [](const ColourGlyph& g, std::uint16_t want) { return g.glyph < want; });
    if (it == font.colourGlyphs.end() || it->glyph != glyph) return {};
    return {font.layers.begin() + it->firstLayer, font.layers.begin() + it->firstLayer + it->layerCount};
}
