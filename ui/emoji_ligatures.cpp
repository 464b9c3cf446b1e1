/*
 * Collects GSUB ligature substitutions into a LigatureTable keyed by first glyph and substitutes
 * them into glyph runs. readGsubLigatures walks the lookup list, unwrapping extension lookups, and
 * passes each ligature subtable to ligatureSubtable. That function reads the subtable's coverage
 * to learn each ligature set's first glyph. All readers share one FontBytes whose ok flag stops
 * every loop at the first fault. applyLigatures then uses the finished table greedily.
 */
#include "ui/emoji_ligatures.h"

#include <cstddef>

#include "ui/font_bytes.h"

namespace {

// The glyphs a coverage table lists, in coverage-index order.
std::vector<std::uint16_t> coverage(FontBytes& r, size_t at) {
    std::vector<std::uint16_t> glyphs;
    const std::uint32_t format = r.u16(at), count = r.u16(at + 2);
    for (std::uint32_t k = 0; r.ok && k < count; ++k) {
        if (format == 1) {
            glyphs.push_back(std::uint16_t(r.u16(at + 4 + 2 * k)));
        } else if (format == 2) {
            const size_t rec = at + 4 + 6 * k;
            const std::uint32_t first = r.u16(rec), last = r.u16(rec + 2), index = r.u16(rec + 4);
            // Format 2 ranges must carry consecutive start indices from 0, so the vector position
            // always equals the coverage index; any other range ends parsing.
            if (last < first || index != glyphs.size()) return r.ok = false, glyphs;
            for (std::uint32_t g = first; g <= last; ++g) glyphs.push_back(std::uint16_t(g));
        } else {
            r.ok = false;
        }
    }
    return glyphs;
}

void ligatureSubtable(FontBytes& r, size_t at, LigatureTable& out) {
    if (r.u16(at) != 1) return void(r.ok = false);
    // The coverage offset counts from the subtable, and the k-th covered glyph is the first
    // component of ligature set k.
    const std::vector<std::uint16_t> firsts = coverage(r, at + r.u16(at + 2));
    const std::uint32_t sets = r.u16(at + 4);
    for (std::uint32_t s = 0; r.ok && s < sets && s < firsts.size(); ++s) {
        const size_t set = at + r.u16(at + 6 + 2 * s);
        const std::uint32_t count = r.u16(set);
        for (std::uint32_t l = 0; r.ok && l < count; ++l) {
            const size_t lig = set + r.u16(set + 2 + 2 * l);
            Ligature one;
            one.glyph = std::uint16_t(r.u16(lig));
            const std::uint32_t components = r.u16(lig + 2);
            // componentCount includes the first glyph, so only components - 1 glyph ids follow at
            // lig + 4.
            for (std::uint32_t c = 1; r.ok && c < components; ++c) one.rest.push_back(std::uint16_t(r.u16(lig + 2 + 2 * c)));
            if (r.ok && components > 0) out.byFirst[firsts[s]].push_back(std::move(one));
        }
    }
}

}  // namespace

bool readGsubLigatures(std::string_view gsub, LigatureTable& out) {
    FontBytes r{gsub};
    // The lookup list offset is at GSUB header offset 8, and each lookup's offset counts from that
    // list.
    const size_t lookups = r.u16(8);
    const std::uint32_t count = r.u16(lookups);
    for (std::uint32_t k = 0; r.ok && k < count; ++k) {
        const size_t lookup = lookups + r.u16(lookups + 2 + 2 * k);
        const std::uint32_t type = r.u16(lookup), subtables = r.u16(lookup + 4);
        for (std::uint32_t s = 0; r.ok && s < subtables; ++s) {
            size_t sub = lookup + r.u16(lookup + 6 + 2 * s);
            std::uint32_t subType = type;
            if (type == 7) {  // extension: the real subtable lies at a 32-bit offset
                subType = r.u16(sub + 2);
                // The 32-bit offset counts from the extension subtable itself.
                sub += r.u32(sub + 4);
            }
            if (subType == 4) ligatureSubtable(r, sub, out);
        }
    }
    return r.ok;
}

std::vector<std::uint16_t> applyLigatures(const LigatureTable& table, const std::vector<std::uint16_t>& glyphs) {
    std::vector<std::uint16_t> out;
    for (size_t i = 0; i < glyphs.size();) {
        const Ligature* best = nullptr;
        if (auto it = table.byFirst.find(glyphs[i]); it != table.byFirst.end())
            for (const Ligature& l : it->second) {
                // Ligatures that run past the end, or are no longer than the current best, are
                // skipped, so the first of the longest matches wins.
                if (i + 1 + l.rest.size() > glyphs.size() || (best && l.rest.size() <= best->rest.size())) continue;
                bool match = true;
                for (size_t c = 0; match && c < l.rest.size(); ++c) match = glyphs[i + 1 + c] == l.rest[c];
                if (match) best = &l;
            }
        out.push_back(best ? best->glyph : glyphs[i]);
        // A matched ligature consumes all its components: for glyphs a, ZWJ, b matched by rest
        // {ZWJ, b}, one glyph is output and i moves on by 3.
        i += best ? 1 + best->rest.size() : 1;
    }
    return out;
}
