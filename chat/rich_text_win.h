// Message text on Windows: the GDI fonts of the text styles, a GDI measurer for the layout, and
// drawing a layout with the regions that make spoilers, mentions and links clickable.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string_view>

#include "chat/rich_text.h"
#include "ui/colour.h"

// The font of a style (cached per style & kFontStyleMask at the current scale; the cache is
// rebuilt when the scale changes): headings in the display or UI face, code in the code face.
HFONT layoutFont(StyleFlags style);

// Measures with GDI text extents in the layout fonts on a memory DC of its own.
struct GdiMeasurer : TextMeasurer {
    GdiMeasurer();
    ~GdiMeasurer() override;
    GdiMeasurer(const GdiMeasurer&) = delete;
    GdiMeasurer& operator=(const GdiMeasurer&) = delete;

    FontMetrics metrics(StyleFlags style) override;
    int width(StyleFlags style, std::u16string_view text) override;
    void prefixWidths(StyleFlags style, std::u16string_view text, std::vector<int>& out) override;

private:
    HDC dc = nullptr;
    float metricsScale = 0;
    std::map<StyleFlags, FontMetrics> known;
    struct Selected;
};

// The layout at the current scale, measured with GDI.
std::shared_ptr<const RtLayout> buildLayout(std::u16string_view text, int width, bool jumbo);

// Draws a layout with its origin at (x, y) into the current target and registers its regions:
// hidden spoilers open on a click (per message and index), user mentions open the profile card
// with the context server, links ask before opening.
void rtDraw(const RtLayout& layout, int x, int y, int64_t messageId, Colour textColour, int64_t serverId);

// One emoji (UTF-8) in a size x size square at (x, y): the colour image, else the text.
void drawEmoji(std::string_view utf8, int x, int y, int size);

// Only an http:// or https:// address (any letter case) goes on, to the confirmation that
// hands it to the browser; anything else is ignored.
void openLink(std::u16string_view address);
