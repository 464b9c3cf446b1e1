// Fonts, measuring and drawing of message text with GDI and GDI+.
#include "chat/rich_text_win.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "chat/chat_hooks.h"
#include "chat/spoiler_keys.h"
#include "chat/utf16.h"
#include "dialogs/confirmations.h"
#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/emoji_render_win.h"
#include "ui/emoji_text.h"
#include "ui/fonts.h"
#include "ui/overlay_win.h"
#include "ui/paint_win.h"
#include "ui/stamp_cache_win.h"
#include "ui/text_win.h"
#include "ui/theme.h"
#include "ui/units.h"

namespace {

// Fonts cached by the font bits of a style and built at gFontScale; a change of uiScale deletes
// them all.
std::map<StyleFlags, HFONT> gFonts;
float gFontScale = 0;

// Reinterprets UTF-16 as wchar_t, which is 16 bits on Windows, without copying, so the view is
// valid only while s's storage is.
std::wstring_view wide(std::u16string_view s) { return {reinterpret_cast<const wchar_t*>(s.data()), s.size()}; }

const std::wstring& faceFor(StyleFlags style) {
    if (styleIsCode(style)) return codeFace;
    if (style & (StyleHeading1 | StyleHeading2)) return displayFace;
    return uiFace;
}

// GDI+ batches its drawing, so it is flushed before GDI draws on the same DC, keeping layers in
// the order they were issued.
HDC targetDc() {
    currentTarget->g->Flush(Gdiplus::FlushIntentionSync);
    return currentTarget->dc;
}

// Text that may hold emoji sequences: the text between them with TextOutW, each sequence as a
// bitmap of side max(18, text height) - 2 centred in a cell of that width.
void drawTextWithEmoji(HDC dc, int x, int y, std::u16string_view s, int textHeight) {
    // At scale 1 with text 20 high, the cell is 20 and the emoji 18, drawn 1 pixel inside the cell
    // and centred vertically on the text.
    const int cell = std::max(px(18), textHeight);
    const int side = std::max(cell - px(2), 1);
    size_t i = 0;
    while (i < s.size()) {
        size_t e = emojiLength(s, i);
        if (e == 0) {
            size_t j = i + 1;
            while (j < s.size() && emojiLength(s, j) == 0) ++j;
            const std::wstring_view part = wide(s.substr(i, j - i));
            TextOutW(dc, x, y, part.data(), int(part.size()));
            if (j < s.size()) {  // only an emoji after it needs to know where it ends
                SIZE size{};
                GetTextExtentPoint32W(dc, part.data(), int(part.size()), &size);
                x += size.cx;
            }
            i = j;
            continue;
        }
        e = std::min(e, s.size() - i);
        const std::wstring_view seq = wide(s.substr(i, e));
        if (Gdiplus::Bitmap* bmp = emojiImage(seq, side)) {
            currentTarget->g->DrawImage(bmp, x + (cell - side) / 2, y + (textHeight - side) / 2, side, side);
            // The DC is fetched again through targetDc so the bitmap is flushed before the next
            // TextOutW.
            dc = targetDc();
            x += cell;
        } else {
            // Without a bitmap the sequence is drawn as text and the pen moves by its measured
            // width.
            TextOutW(dc, x, y, seq.data(), int(seq.size()));
            SIZE size{};
            GetTextExtentPoint32W(dc, seq.data(), int(seq.size()), &size);
            x += size.cx;
        }
        i += e;
    }
}

bool startsWith(std::u16string_view s, std::u16string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// How one fragment's text is drawn this frame.
struct FragmentInk {
    Colour colour = 0;
    bool hidden = false;     // an unrevealed spoiler
    bool underline = false;  // a hovered link
};

// Written by rtDraw's first pass and read by drawInks inside the stamp callback, indexed like
// layout.fragments.
std::vector<FragmentInk> inks;  // of the message being drawn, one per fragment

// The text of every fragment in the colours the first pass chose.
void drawInks(const RtLayout& layout, int x, int y);

}  // namespace

HFONT layoutFont(StyleFlags style) {
    // A scale change deletes every cached font, so a handle returned earlier must not outlive it;
    // GdiMeasurer::Selected holds one only for a single measurement.
    if (gFontScale != uiScale) {
        for (auto& [key, font] : gFonts) DeleteObject(font);
        gFonts.clear();
        gFontScale = uiScale;
    }
    style &= kFontStyleMask;
    if (auto it = gFonts.find(style); it != gFonts.end()) return it->second;
    const int weight = styleFontBold(style) ? FW_BOLD : FW_NORMAL;
    // A negative height asks GDI for that character height rather than the cell height.
    HFONT font = CreateFontW(-px(styleFontSize(style)), 0, 0, 0, weight, (style & StyleItalic) != 0,
                             (style & StyleUnderline) != 0, (style & StyleStrike) != 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                             CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, faceFor(style).c_str());
    // If creation fails, the stock GUI font is used and cached under this style.
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    gFonts.emplace(style, font);
    return font;
}

// A memory DC compatible with the screen, used only for measuring.
GdiMeasurer::GdiMeasurer() : dc(CreateCompatibleDC(nullptr)) {}

GdiMeasurer::~GdiMeasurer() {
    if (dc) DeleteDC(dc);
}

// The DC holds a layout font only during one measurement: fonts are deleted when the scale
// changes, and GDI must not delete a font that a DC still holds.
struct GdiMeasurer::Selected {
    HDC dc;
    HGDIOBJ old;
    Selected(HDC d, StyleFlags style) : dc(d), old(SelectObject(d, layoutFont(style))) {}
    ~Selected() { SelectObject(dc, old); }
};

FontMetrics GdiMeasurer::metrics(StyleFlags style) {
    style &= kFontStyleMask;
    // Cached metrics are dropped when the scale changes, as the fonts are.
    if (metricsScale != uiScale) {
        known.clear();
        metricsScale = uiScale;
    }
    if (auto it = known.find(style); it != known.end()) return it->second;
    Selected font(dc, style);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const FontMetrics fm{int(tm.tmHeight), int(tm.tmAscent), int(tm.tmDescent)};
    known.emplace(style, fm);
    return fm;
}

int GdiMeasurer::width(StyleFlags style, std::u16string_view text) {
    // Empty text returns 0 without selecting a font.
    if (text.empty()) return 0;
    Selected font(dc, style);
    SIZE size{};
    const std::wstring_view w = wide(text);
    GetTextExtentPoint32W(dc, w.data(), int(w.size()), &size);
    return int(size.cx);
}

void GdiMeasurer::prefixWidths(StyleFlags style, std::u16string_view text, std::vector<int>& out) {
    out.assign(text.size(), 0);
    if (text.empty()) return;
    Selected font(dc, style);
    SIZE size{};
    const std::wstring_view w = wide(text);
    // GetTextExtentExPointW fills out with the extent of each prefix; if it fails, the base class
    // measures unit by unit instead.
    if (!GetTextExtentExPointW(dc, w.data(), int(w.size()), 0, nullptr, out.data(), &size)) {
        TextMeasurer::prefixWidths(style, text, out);
        return;
    }
    // Forces the non-decreasing order that TextMeasurer promises, should a longer prefix report a
    // smaller extent.
    for (size_t i = 1; i < out.size(); ++i) out[i] = std::max(out[i], out[i - 1]);
}

std::shared_ptr<const RtLayout> buildLayout(std::u16string_view text, int width, bool jumbo) {
    // One measurer serves every GDI layout; its scale is refreshed on each call before measuring.
    static GdiMeasurer measurer;
    measurer.scale = uiScale;
    return buildLayout(text, width, jumbo, measurer);
}

void openLink(std::u16string_view address) {
    // Only ASCII letters are lowered, which is enough to compare the scheme; the address goes to
    // the confirmation unchanged.
    std::u16string lower(address);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    // Addresses without an http or https scheme are ignored without notice.
    if (!startsWith(lower, u"https://") && !startsWith(lower, u"http://")) return;
    confirmOpenLink(utf16ToUtf8(address));
}

void drawEmoji(std::string_view utf8, int x, int y, int size) {
    const std::wstring w = wideText(utf8);
    if (Gdiplus::Bitmap* bmp = emojiImage(w, size)) {
        currentTarget->g->DrawImage(bmp, x, y, size, size);
        return;
    }
    // Without a bitmap the emoji is drawn as centred text, using the smaller emoji font below 24
    // units.
    drawText(std::wstring_view(w), Rect{x, y, x + size, y + size}, size < px(24) ? fontEmojiSmall : fontEmoji, text,
             TextCenter | TextVCenter | TextSingleLine);
}

void rtDraw(const RtLayout& layout, int x, int y, int64_t messageId, Colour textColour, int64_t serverId) {
    const float one = float(std::max(px(1), 1));
    // Code boxes and quote bars are drawn first, so fragment backgrounds and text lie over them.
    for (const Rect& box : layout.codeBoxes) {
        const Rect r = offsetRect(box, x, y);
        fillRoundRect(r, 9 * uiScale, bgSidebar);
        strokeRoundRect(r, 9 * uiScale, divider, one);
    }
    for (const Rect& bar : layout.quoteBars) fillRoundRect(offsetRect(bar, x, y), 1.5f * uiScale, textMuted);

    // First what lies under the text and what the pointer can reach; each fragment's colour is
    // kept for the text, which follows as one stamp (a message's text comes back unchanged frame
    // after frame, only elsewhere while it scrolls).
    inks.assign(layout.fragments.size(), FragmentInk{});
    const Colour linkBase = isLight ? accent : accentHover;
    // right tracks the furthest right edge of any fragment and bounds the stamped area.
    int right = x;
    for (size_t i = 0; i < layout.fragments.size(); ++i) {
        const Fragment& f = layout.fragments[i];
        FragmentInk& ink = inks[i];
        const Rect box{x + f.x, y + f.y, x + f.x + f.w, y + f.y + f.h};
        right = std::max(right, box.right);
        const Rect widened = inflateRect(box, px(2), 0);
        // Headings and code blocks use the theme's text colour, other text the caller's colour;
        // the checks below may replace either.
        ink.colour = (f.style & (StyleHeading1 | StyleHeading2 | StyleHeading3 | StyleCodeBlock)) ? text : textColour;

        // An unrevealed spoiler draws only its cover and a click region, then skips the rest, so
        // its link, mention and tooltip stay out of reach until it is revealed.
        if (f.spoiler >= 0) {
            const SpoilerKey key{messageId, false, f.spoiler};
            if (!spoilerRevealed(key)) {
                fillRoundRect(widened, 4 * uiScale, blend(bgHover, text, 0.12f));
                // A click reveals this spoiler index of this message and repaints.
                addRegion(widened, [key] {
                    revealSpoiler(key);
                    if (mainWindow) invalidate();
                });
                ink.hidden = true;
                continue;
            }
            fillRoundRect(widened, 4 * uiScale, bgCard);
        }
        // Emoji fragments of inline-code runs get no code background.
        if ((f.style & StyleInlineCode) && !(f.style & StyleEmoji)) {
            fillRoundRect(widened, 4 * uiScale, bgSidebar);
            strokeRoundRect(widened, 4 * uiScale, divider, one);
            ink.colour = text;
        }
        if (f.style & StyleMention) {
            const float hover = hoverAmount(widened);
            // The mention tint starts at 0.16 and grows by 0.14 times the hover amount, scaled by
            // 0.7 on the light theme.
            const float t = (0.16f + 0.14f * hover) * (isLight ? 0.7f : 1.0f);
            fillRoundRect(widened, 4 * uiScale, blend(bgContent, accent, t));
            ink.colour = isLight ? accent : accentHover;
            // A mention with uid 0 ("@everyone") is coloured but opens no profile card.
            if (f.mentionUid != 0) {
                const int64_t uid = f.mentionUid;
                addRegion(widened, [uid, serverId, widened] {
                    // The widened rect is converted from main-window client coordinates to screen
                    // coordinates to anchor the card; without a main window it is used unchanged.
                    POINT corners[2] = {{widened.left, widened.top}, {widened.right, widened.bottom}};
                    if (mainWindow) MapWindowPoints(mainWindow, nullptr, corners, 2);
                    const Rect anchor{int(corners[0].x), int(corners[0].y), int(corners[1].x), int(corners[1].y)};
                    if (chatHooks.openProfileCard) chatHooks.openProfileCard(uid, serverId, anchor);
                });
            }
        }
        // linkIndex is checked against links before it is used.
        if (f.linkIndex >= 0 && size_t(f.linkIndex) < layout.links.size()) {
            const float hover = hoverAmount(box);
            ink.colour = blend(linkBase, text, 0.3f * hover);
            // The underline appears only once the hover amount passes one half.
            ink.underline = hover > 0.5f;
            addRegion(box, [target = layout.links[size_t(f.linkIndex)]] { openLink(target); });
        }
        if (f.style & StyleEmoji) {
            const std::u16string name = emojiTooltip(f.text);
            if (!name.empty()) tooltip(box, std::wstring(wide(name)));
        }
    }
    // With no fragments there is no text to stamp.
    if (layout.fragments.empty()) return;

    // The text keeps to its box and a margin for overhanging glyphs: drawn or copied back, a
    // message looks the same on every frame, and hostile marks stacked far above a line stay
    // inside their message.
    const int margin = px(6);
    const Rect area{x - margin, y - margin, right + margin, y + layout.height + margin};
    // FNV-1a over every ink, with the colour in the low 32 bits, hidden at bit 32 and underline at
    // bit 33, so a change to any of them yields a different key.
    uint64_t inkHash = 0xCBF29CE484222325ull;
    for (const FragmentInk& ink : inks)
        inkHash = (inkHash ^ (uint64_t(ink.colour) | uint64_t(ink.hidden) << 32 | uint64_t(ink.underline) << 33)) *
                  0x100000001B3ull;
    char key[80];
    // The key combines the layout's serial, the ink hash and the scale to three decimals; the same
    // layout drawn with the same inks at the same scale gets the same key.
    snprintf(key, sizeof key, "rt|%llu|%llx|%.3f", static_cast<unsigned long long>(layout.serial),
             static_cast<unsigned long long>(inkHash), double(uiScale));
    drawStamped(key, area, [&] {
        HDC dc = targetDc();
        const int saved = SaveDC(dc);
        // Both the GDI and GDI+ clips are narrowed to the area; SaveDC and the saved GDI+ region
        // put each back afterwards.
        IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
        Gdiplus::Region gdipClip;
        currentTarget->g->GetClip(&gdipClip);
        currentTarget->g->SetClip(Gdiplus::Rect(area.left, area.top, area.width(), area.height()),
                                  Gdiplus::CombineModeIntersect);
        drawInks(layout, x, y);
        currentTarget->g->SetClip(&gdipClip, Gdiplus::CombineModeReplace);
        // targetDc again, so GDI+ drawing done in drawInks is flushed before the DC is restored.
        RestoreDC(targetDc(), saved);
    }, true);
}

namespace {

void drawInks(const RtLayout& layout, int x, int y) {
    HDC textDc = nullptr;  // where text was drawn with the font and colour below selected
    HGDIOBJ oldFont = nullptr;
    HFONT selectedFont = nullptr;
    Colour selectedColour = 0;
    // Bounded by both sizes, in case inks and fragments differ in length.
    for (size_t i = 0; i < layout.fragments.size() && i < inks.size(); ++i) {
        const Fragment& f = layout.fragments[i];
        const FragmentInk& ink = inks[i];
        if (ink.hidden) continue;
        const Rect box{x + f.x, y + f.y, x + f.x + f.w, y + f.y + f.h};
        if (ink.underline) {
            const int one = std::max(px(1), 1);
            // The underline is a bar one pixel high along the bottom of the fragment's box.
            fillRect({box.left, box.bottom - one, box.right, box.bottom}, ink.colour);
        }
        if (f.style & StyleEmoji) {
            // The bitmap is drawn f.h square at the box's top-left; the box's extra width is the
            // gap after the emoji.
            if (Gdiplus::Bitmap* bmp = emojiImage(wide(f.text), f.h)) {
                currentTarget->g->DrawImage(bmp, box.left, box.top, f.h, f.h);
            } else {
                HDC dc = targetDc();
                HGDIOBJ old = SelectObject(dc, layoutFont(f.style));
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, ink.colour);
                TextOutW(dc, box.left, box.top, wide(f.text).data(), int(f.text.size()));
                SelectObject(dc, old);
                if (textDc) SetTextColor(textDc, selectedColour);  // the run's colour again
            }
            continue;
        }
        // Runs of fragments share a font and colour: select and set them only when they change.
        HDC dc = targetDc();
        const HFONT font = layoutFont(f.style);
        // On the first text fragment, or when the DC changes, the font is selected and the one it
        // replaces is kept so it can be restored after the loop.
        if (!textDc || textDc != dc) {
            textDc = dc;
            oldFont = SelectObject(dc, font);
            selectedFont = font;
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, ink.colour);
            selectedColour = ink.colour;
        } else {
            // Otherwise only a changed font or colour is set again.
            if (font != selectedFont) SelectObject(dc, selectedFont = font);
            if (ink.colour != selectedColour) SetTextColor(dc, selectedColour = ink.colour);
        }
        // Text fragments can still hold emoji sequences, since inline code keeps them in its
        // single text piece; drawTextWithEmoji draws those as bitmaps.
        drawTextWithEmoji(dc, box.left, box.top, f.text, f.h);
    }
    // Puts back the font the DC held before the first text fragment.
    if (textDc) SelectObject(textDc, oldFont);
}

}  // namespace
