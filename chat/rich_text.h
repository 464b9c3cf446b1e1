// Message text laid out for drawing: the blocks and styled runs of the markup broken into
// positioned fragments for a given width. Portable: text is measured through TextMeasurer (GDI in
// the client, a fixed advance in tests and benchmarks); rich_text_win.h draws the result.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chat/markup.h"
#include "ui/rect.h"

struct Fragment {
    int x = 0, y = 0;  // top-left, relative to the layout's origin
    int w = 0, h = 0;
    std::u16string text;    // an emoji fragment holds one emoji sequence
    StyleFlags style = 0;   // with CodeBlock and Emoji, which only the layout sets
    int32_t spoiler = -1;   // spoiler index within the message, -1 for none
    int32_t linkIndex = -1; // into RtLayout::links, -1 for none
    int64_t mentionUid = 0; // user of a mention fragment, 0 for "@everyone"
    int emojiAscent = 0;    // emoji fragments: from the top of the box to the line's baseline
};

// Immutable once built; shared between a message and whoever draws it.
struct RtLayout {
    std::vector<Fragment> fragments;
    std::vector<Rect> codeBoxes;  // one per code block
    std::vector<Rect> quoteBars;  // one per quote block
    std::vector<std::u16string> links;
    int height = 0;  // never negative
    uint64_t serial = 0;  // unique to this layout among all built (names its drawings)
};

struct FontMetrics {
    int height = 0, ascent = 0, descent = 0;
};

// Text measurement in the font of a style (only the bits that choose the font matter).
struct TextMeasurer {
    float scale = 1;  // pixels per design unit
    virtual ~TextMeasurer() = default;
    virtual FontMetrics metrics(StyleFlags style) = 0;
    virtual int width(StyleFlags style, std::u16string_view text) = 0;
    // out[i] = width of text[0, i + 1), non-decreasing. The default sums unit widths.
    virtual void prefixWidths(StyleFlags style, std::u16string_view text, std::vector<int>& out);
};

// The bits of a style that choose its font: spoiler, link and mention do not.
constexpr StyleFlags kFontStyleMask = 0xF1F;

// Font size in design units of a style: headings 22 / 19 / 16.5, code 14 outside headings,
// everything else 15.
float styleFontSize(StyleFlags style);
// Whether the style's font is bold: headings, bold text, code inside a heading.
bool styleFontBold(StyleFlags style);
bool styleIsCode(StyleFlags style);

// Every code unit advances by a fixed width proportional to the font size (a low surrogate
// by nothing, so a pair is one glyph); heights follow the size too.
struct FixedMeasurer : TextMeasurer {
    float advancePerSize = 0.55f;  // advance of a unit = size x this x scale, at least 1
    FontMetrics metrics(StyleFlags style) override;
    int width(StyleFlags style, std::u16string_view text) override;
    void prefixWidths(StyleFlags style, std::u16string_view text, std::vector<int>& out) override;
    int advance(StyleFlags style) const;
};

// The text of a message laid out in `width` pixels; jumbo draws emoji at 44 instead of 22.
std::shared_ptr<const RtLayout> buildLayout(std::u16string_view text, int width, bool jumbo, TextMeasurer& measurer);

// A message shown with large emoji: of the normal kind (0), and its content, ignoring white
// space, is 1 to 27 emoji sequences and nothing else.
bool isJumbo(int64_t kind, std::u16string_view content);

// ":" + shortcode + ":" of an emoji sequence from the built-in table, skin tones and
// variation selectors ignored; empty when the table does not hold it.
std::u16string emojiTooltip(std::u16string_view sequence);
