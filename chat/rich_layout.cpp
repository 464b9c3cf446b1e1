// Breaking the blocks and runs of a message into positioned fragments. Every line shares one
// baseline; a word wider than the whole line is cut between glyphs, never inside a surrogate pair
// or an emoji sequence, and every line takes at least one glyph so that any width terminates.
#include <algorithm>
#include <cmath>
#include <cwctype>

#include "chat/mention_index.h"
#include "chat/rich_text.h"
#include "ui/emoji_text.h"

namespace {

bool isSpace(char16_t c) { return std::iswspace(wint_t(c)) != 0; }

bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Units a word may be cut between: an emoji sequence, a surrogate pair, or one code unit.
size_t unitLength(std::u16string_view s, size_t i) {
    // With i below s.size(), every branch returns at least 1, so callers that step by unitLength
    // always make progress; a lone surrogate is a unit of its own.
    if (size_t e = emojiLength(s, i)) return std::min(e, s.size() - i);
    if (isHigh(s[i]) && i + 1 < s.size() && isLow(s[i + 1])) return 2;
    return 1;
}

// One span of a word: either exactly one emoji sequence, or a maximal stretch of other code units
// lying between emoji.
struct Piece {
    size_t start = 0, length = 0;
    bool emoji = false;
};

// Holds the pen state of the line being filled; fragments are appended to out at once, but their y
// is set only when endLine closes the line.
struct Builder {
    TextMeasurer& m;
    int width;
    RtLayout& out;
    int box = 0, spacing = 0;

    // x is the pen, lineTop the top of the current line, and lineStart the left indent that every
    // new line of the block returns to.
    int x = 0, lineTop = 0, lineStart = 0;
    // The largest height, ascent and descent on the current line; they start from base, so a line
    // holding only smaller text, or nothing, still takes the block font's height.
    int maxH = 0, maxA = 0, maxD = 0;
    FontMetrics base;
    // Index in out.fragments of the current line's first fragment; endLine positions only the
    // fragments from here on.
    size_t lineFirst = 0;
    bool lineEmpty = true;          // nothing but a bullet on the line yet
    std::vector<int> ascents;       // parallel to out.fragments
    std::vector<int> widths;        // scratch for prefix widths
    std::vector<Piece> pieces;      // scratch for the pieces of a word
    std::vector<int> pieceWidths;   // and their widths

    // Jumbo doubles both the emoji box and its gap: 44 and 4 design units against 22 and 2, each
    // scaled through px.
    Builder(TextMeasurer& measurer, int w, RtLayout& layout, bool jumbo) : m(measurer), width(w), out(layout) {
        box = px(jumbo ? 44 : 22);
        spacing = px(jumbo ? 4 : 2);
    }

    // Rounds design units times the measurer's scale to the nearest pixel, e.g. 22 at scale 1.5
    // gives 33.
    int px(float v) const { return int(std::lround(v * m.scale)); }

    void resetLine() {
        maxH = base.height;
        maxA = base.ascent;
        maxD = base.descent;
        x = lineStart;
        lineFirst = out.fragments.size();
        lineEmpty = true;
    }

    void endLine() {
        // Aligns every baseline on the line: with a largest ascent of 16, a fragment whose ascent
        // is 12 gets its top at lineTop + 4.
        for (size_t i = lineFirst; i < out.fragments.size(); ++i) out.fragments[i].y = lineTop + maxA - ascents[i];
        // The line advances by the taller of its tallest fragment and its combined ascent and
        // descent, plus a 3-unit gap that buildLayout takes back after a block's last line.
        lineTop += std::max(maxH, maxA + maxD) + px(3);
        resetLine();
    }

    // Records a fragment and its metrics for the line without moving the pen or clearing
    // lineEmpty, so the bullet can sit at its own x.
    void push(Fragment f, int ascent, int descent) {
        maxH = std::max(maxH, f.h);
        maxA = std::max(maxA, ascent);
        maxD = std::max(maxD, descent);
        out.fragments.push_back(std::move(f));
        ascents.push_back(ascent);
    }

    // A fragment at the pen, which moves past it.
    void place(Fragment f, int ascent, int descent) {
        f.x = x;
        x += f.w;
        lineEmpty = false;
        push(std::move(f), ascent, descent);
    }

    Fragment fragmentOf(const MarkupRun& run, int linkIndex) const {
        Fragment f;
        f.style = run.style;
        f.spoiler = run.spoiler;
        f.linkIndex = linkIndex;
        f.mentionUid = run.mentionUid;
        return f;
    }

    void placeText(const MarkupRun& run, int linkIndex, const FontMetrics& fm, std::u16string_view text, int w) {
        Fragment f = fragmentOf(run, linkIndex);
        f.text.assign(text);
        f.w = w;
        f.h = fm.height;
        place(std::move(f), fm.ascent, fm.descent);
    }

    void placeEmoji(const MarkupRun& run, int linkIndex, const FontMetrics& fm, std::u16string_view seq) {
        Fragment f = fragmentOf(run, linkIndex);
        f.style |= StyleEmoji;
        f.text.assign(seq);
        f.w = box + spacing;
        f.h = box;
        // The box is centred on the text of the run's font.
        f.emojiAscent = fm.ascent + box / 2 - fm.height / 2;
        // With a font ascent of 16, height 20 and a 22-pixel box, emojiAscent is 16 + 11 - 10 =
        // 17, so the line reserves 17 above the baseline and 5 below.
        const int ascent = f.emojiAscent, descent = box - f.emojiAscent;
        place(std::move(f), ascent, descent);
    }

    void placeSpace(const MarkupRun& run, int linkIndex, const FontMetrics& fm, std::u16string_view space) {
        // Space at the start of a line is dropped, including right after a bullet, since push
        // leaves lineEmpty set.
        if (lineEmpty) return;
        const int w = m.width(run.style, space);
        if (x + w > width) {  // it would begin the next line, where it is dropped
            endLine();
            return;
        }
        // The space joins the line's previous fragment when style, spoiler, link and mention all
        // match, so a word and the space after it become one fragment; inline code spaces always
        // get a fragment of their own.
        if (out.fragments.size() > lineFirst) {
            Fragment& prev = out.fragments.back();
            if (prev.style == run.style && prev.spoiler == run.spoiler && prev.linkIndex == linkIndex &&
                prev.mentionUid == run.mentionUid && !(run.style & StyleInlineCode)) {
                prev.text.append(space);
                prev.w += w;
                x += w;
                return;
            }
        }
        placeText(run, linkIndex, fm, space, w);
    }

    // A word wider than any line: as many units as fit on each line, at least one.
    void placeCut(const MarkupRun& run, int linkIndex, const FontMetrics& fm, std::u16string_view word) {
        // Works on the pieces placeWord has just filled; an emoji piece starts a new line only
        // when the current line already holds something, so an emoji wider than the line still
        // gets a line.
        for (const Piece& p : pieces) {
            const std::u16string_view s = word.substr(p.start, p.length);
            if (p.emoji) {
                if (!lineEmpty && x + box + spacing > width) endLine();
                placeEmoji(run, linkIndex, fm, s);
                continue;
            }
            m.prefixWidths(run.style, s, widths);
            auto widthTo = [&](size_t end) { return end ? widths[end - 1] : 0; };
            // segment is where the pending text begins and k the next unit to test; since widths
            // are prefix widths, the width of a span is the difference of two of them.
            size_t segment = 0, k = 0;
            while (k < s.size()) {
                const size_t u = unitLength(s, k);
                const int w = widthTo(k + u) - widthTo(segment);
                // Width 10, advance 4, "abcdef" on an empty line: "ab" (8) fits, adding "c" makes
                // 12, so "ab" is placed, the line ends and "cd" and "ef" follow; on an empty line
                // with segment equal to k the unit is taken even when too wide.
                if (x + w > width && (segment < k || !lineEmpty)) {
                    if (segment < k) placeText(run, linkIndex, fm, s.substr(segment, k - segment), widthTo(k) - widthTo(segment));
                    endLine();
                    segment = k;
                    continue;
                }
                k += u;
            }
            if (segment < s.size()) placeText(run, linkIndex, fm, s.substr(segment), widthTo(s.size()) - widthTo(segment));
        }
    }

    // Inline code stays one text piece, emoji included; other words split into emoji pieces and
    // text pieces, keeping surrogate pairs whole.
    void placeWord(const MarkupRun& run, int linkIndex, const FontMetrics& fm, std::u16string_view word) {
        pieces.clear();
        if (run.style & StyleInlineCode) {
            pieces.push_back({0, word.size(), false});
        } else {
            size_t i = 0;
            while (i < word.size()) {
                if (size_t e = emojiLength(word, i)) {
                    e = std::min(e, word.size() - i);
                    pieces.push_back({i, e, true});
                    i += e;
                    continue;
                }
                if (pieces.empty() || pieces.back().emoji) pieces.push_back({i, 0, false});
                const size_t u = isHigh(word[i]) && i + 1 < word.size() && isLow(word[i + 1]) ? 2 : 1;
                pieces.back().length += u;
                i += u;
            }
        }
        int total = 0;
        pieceWidths.clear();
        for (const Piece& p : pieces) {
            pieceWidths.push_back(p.emoji ? box + spacing : m.width(run.style, word.substr(p.start, p.length)));
            total += pieceWidths.back();
        }
        // A word that does not fit after the pen moves whole to a fresh line; only a word wider
        // than a fresh line is cut.
        if (!lineEmpty && x + total > width) endLine();
        if (x + total > width) {
            placeCut(run, linkIndex, fm, word);
            return;
        }
        for (size_t k = 0; k < pieces.size(); ++k) {
            const std::u16string_view s = word.substr(pieces[k].start, pieces[k].length);
            if (pieces[k].emoji) placeEmoji(run, linkIndex, fm, s);
            else placeText(run, linkIndex, fm, s, pieceWidths[k]);
        }
    }

    // The run's text alternates between white space and words; each newline ends the line, so two
    // newlines in a row leave an empty line of the base height.
    void layoutRun(const MarkupRun& run, int linkIndex) {
        const FontMetrics fm = m.metrics(run.style);
        const std::u16string_view t = run.text;
        size_t i = 0;
        while (i < t.size()) {
            if (t[i] == u'\n') {
                endLine();
                ++i;
                continue;
            }
            size_t j = i;
            if (isSpace(t[i])) {
                while (j < t.size() && t[j] != u'\n' && isSpace(t[j])) ++j;
                placeSpace(run, linkIndex, fm, t.substr(i, j - i));
            } else {
                while (j < t.size() && !isSpace(t[j])) ++j;
                placeWord(run, linkIndex, fm, t.substr(i, j - i));
            }
            i = j;
        }
    }

    // Each line of the code cut greedily to max(width - 20, 40), one piece per line.
    int layoutCode(std::u16string_view code, int y) {
        const int top = y;
        y += px(10);
        const FontMetrics fm = m.metrics(StyleCodeBlock);
        const int avail = std::max(width - px(20), px(40));
        size_t lineBegin = 0;
        // Using <= makes the text after the last newline a line too: a trailing newline gives an
        // empty last line, and empty code gives one empty line; lineBegin passes code.size() after
        // the final line, ending the loop.
        while (lineBegin <= code.size()) {
            size_t lineEnd = code.find(u'\n', lineBegin);
            if (lineEnd == std::u16string_view::npos) lineEnd = code.size();
            const std::u16string_view line = code.substr(lineBegin, lineEnd - lineBegin);
            // An empty line yields no fragment but still takes one line's height.
            if (line.empty()) y += fm.height;
            m.prefixWidths(StyleCodeBlock, line, widths);
            auto widthTo = [&](size_t end) { return end ? widths[end - 1] : 0; };
            size_t segment = 0, k = 0;
            while (segment < line.size()) {
                // Each piece begins with one unit whether or not it fits, so a glyph wider than
                // avail still takes a line and the loop advances.
                k = segment + unitLength(line, segment);  // at least one unit per piece
                while (k < line.size()) {
                    const size_t u = unitLength(line, k);
                    if (widthTo(k + u) - widthTo(segment) > avail) break;
                    k += u;
                }
                // Code fragments get their final y here rather than in endLine; ascents still
                // receives an entry to stay parallel with fragments.
                Fragment f;
                f.x = px(10);
                f.y = y;
                f.w = widthTo(k) - widthTo(segment);
                f.h = fm.height;
                f.text.assign(line.substr(segment, k - segment));
                f.style = StyleCodeBlock;
                out.fragments.push_back(std::move(f));
                ascents.push_back(fm.ascent);
                y += fm.height;
                segment = k;
            }
            lineBegin = lineEnd + 1;
        }
        y += px(10);
        // The box spans the full width from the block's top to below its bottom padding, 10 units
        // at each end.
        out.codeBoxes.push_back({0, top, width, y});
        return y;
    }

    // Returns the top of the line after the block's last line, which still includes the 3-unit
    // line gap.
    int layoutBlock(const MarkupBlock& block, int y, int32_t& counter, MentionIndex& mentions,
                    std::vector<MarkupRun>& runs) {
        if (block.kind == BlockKind::CodeBlock) return layoutCode(block.text, y);
        StyleFlags style = 0;
        if (block.kind == BlockKind::Heading1) style = StyleHeading1;
        if (block.kind == BlockKind::Heading2) style = StyleHeading2;
        if (block.kind == BlockKind::Heading3) style = StyleHeading3;
        // Quotes indent by 14 units and bullets by 18; every wrapped line of the block returns to
        // that indent.
        lineStart = block.kind == BlockKind::Quote ? px(14) : block.kind == BlockKind::Bullet ? px(18) : 0;
        // base must be set before resetLine, which copies it into the line's maxima.
        base = m.metrics(style);
        lineTop = y;
        resetLine();
        // runs is scratch shared across blocks, cleared and refilled here with this block's runs
        // in the block's heading style.
        runs.clear();
        parseInline(block.text, style, -1, counter, runs, mentions);
        // The bullet sits at 4 units inside the 18-unit indent and takes part in the first line's
        // baseline, while the pen stays at lineStart.
        if (block.kind == BlockKind::Bullet) {
            const StyleFlags bulletStyle = style | StyleBold;
            const FontMetrics fm = m.metrics(bulletStyle);
            Fragment f;
            f.x = px(4);
            f.text = u"\u2022";
            f.style = bulletStyle;
            f.w = m.width(bulletStyle, f.text);
            f.h = fm.height;
            push(std::move(f), fm.ascent, fm.descent);
        }
        for (const MarkupRun& run : runs) {
            int linkIndex = -1;
            // Each link-styled run gets its own index into out.links, even when two runs carry the
            // same address.
            if (run.style & StyleLink) {
                linkIndex = int(out.links.size());
                out.links.push_back(run.link);
            }
            layoutRun(run, linkIndex);
        }
        endLine();
        // The bar is 3 units wide at the left edge and runs from the block's top to the top of the
        // line after it.
        if (block.kind == BlockKind::Quote) out.quoteBars.push_back({0, y, px(3), lineTop});
        return lineTop;
    }
};

bool isHeading(BlockKind k) { return k == BlockKind::Heading1 || k == BlockKind::Heading2 || k == BlockKind::Heading3; }

}  // namespace

// Heading bits are tested before code, so code inside a heading takes the heading's size.
float styleFontSize(StyleFlags style) {
    if (style & StyleHeading1) return 22;
    if (style & StyleHeading2) return 19;
    if (style & StyleHeading3) return 16.5f;
    if (styleIsCode(style)) return 14;
    return 15;
}

bool styleIsCode(StyleFlags style) { return (style & (StyleInlineCode | StyleCodeBlock)) != 0; }

bool styleFontBold(StyleFlags style) {
    return (style & (StyleHeading1 | StyleHeading2 | StyleHeading3 | StyleBold)) != 0;
}

// Each surrogate pair is measured as one string and both of its units receive the same running
// total, so the pair's second unit adds no width.
void TextMeasurer::prefixWidths(StyleFlags style, std::u16string_view text, std::vector<int>& out) {
    out.assign(text.size(), 0);
    int sum = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t u = isHigh(text[i]) && i + 1 < text.size() && isLow(text[i + 1]) ? 2 : 1;
        sum += width(style, text.substr(i, u));
        for (size_t k = 0; k < u; ++k) out[i + k] = sum;
        i += u;
    }
}

int FixedMeasurer::advance(StyleFlags style) const {
    // Body text at scale 1: 15 x 0.55 = 8.25 rounds to 8; the floor of 1 keeps widths positive at
    // tiny scales.
    return std::max(1, int(std::lround(styleFontSize(style) * advancePerSize * scale)));
}

FontMetrics FixedMeasurer::metrics(StyleFlags style) {
    const float size = styleFontSize(style) * scale;
    FontMetrics fm;
    // At size 15 and scale 1, height rounds 19.95 to 20 and ascent 16.05 to 16, leaving descent 4;
    // capping ascent at height keeps descent from going negative.
    fm.height = std::max(1, int(std::lround(size * 1.33f)));
    fm.ascent = std::min(fm.height, int(std::lround(size * 1.07f)));
    fm.descent = fm.height - fm.ascent;
    return fm;
}

int FixedMeasurer::width(StyleFlags style, std::u16string_view text) {
    int units = 0;
    for (char16_t c : text) units += isLow(c) ? 0 : 1;
    return units * advance(style);
}

void FixedMeasurer::prefixWidths(StyleFlags style, std::u16string_view text, std::vector<int>& out) {
    out.resize(text.size());
    const int a = advance(style);
    int sum = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!isLow(text[i])) sum += a;
        out[i] = sum;
    }
}

// A negative width is treated as 0, where each word is cut to one unit per line.
std::shared_ptr<const RtLayout> buildLayout(std::u16string_view text, int width, bool jumbo, TextMeasurer& measurer) {
    static uint64_t serials = 0;
    auto layout = std::make_shared<RtLayout>();
    // Each call takes the next serial from a counter shared by all layouts, starting at 1.
    layout->serial = ++serials;
    Builder b(measurer, std::max(width, 0), *layout, jumbo);
    layout->fragments.reserve(std::min<size_t>(text.size() / 6 + 4, 256));  // about a word and a space each
    b.ascents.reserve(layout->fragments.capacity());

    const std::vector<MarkupBlock> blocks = splitBlocks(text);
    int32_t counter = 0;  // one spoiler numbering for the whole message
    MentionIndex mentions;
    std::vector<MarkupRun> runs;
    int y = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        y = b.layoutBlock(blocks[i], y, counter, mentions, runs);
        y -= b.px(3);  // no gap after the last line
        // A block followed by a heading gets 6 units of space after it, any other block 2, the
        // last block included.
        y += i + 1 < blocks.size() && isHeading(blocks[i + 1].kind) ? b.px(6) : b.px(2);
    }
    layout->height = std::max(y, 0);
    return layout;
}
