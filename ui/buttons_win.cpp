// Buttons of the five kinds, icon buttons, the dialog button row, select boxes and chips.
#include <algorithm>

#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/modal.h"
#include "ui/theme.h"
#include "ui/units.h"
#include "ui/widget_paint_win.h"
#include "ui/widgets.h"

using namespace widgetsWin;

namespace {

// Success fill at rest and fully hovered, blended by the hover amount.
constexpr Colour kSuccessBase = colourFromHex(0x38C98A);
constexpr Colour kSuccessHover = colourFromHex(0x5BD29F);

// The hoverAmount conditions plus buttonDown, so the pressed look appears only where hover would
// count.
bool pressedOver(const Rect& r) {
    const UiContext& ui = *currentUi;
    return ui.buttonDown && ui.mouseInside && !modalUnder && r.contains(ui.mouseX, ui.mouseY);
}

// The icon (17 x s) and the label in fontSubhead with a gap of px(8), centred together; or the
// label alone, centred.
void buttonContent(const Rect& r, std::string_view label, int icon, Colour c) {
    if (!icon) {
        drawText(label, r, fontSubhead, c, TextLine | TextCenter);
        return;
    }
    const float size = 17 * uiScale;
    const int labelWidth = label.empty() ? 0 : measureText(fontSubhead, label).width;
    // Icon, gap and label are centred as one block: with uiScale 1, an 8-pixel gap and a 60-pixel
    // label, total is 85, so in a 125-wide rect the icon starts 20 in.
    const float total = size + (label.empty() ? 0.0f : float(px(8) + labelWidth));
    const float x = float(r.left) + (float(r.width()) - total) / 2;
    drawIcon(icon, x, float(r.top) + (float(r.height()) - size) / 2, size, c);
    if (!label.empty()) {
        const int left = int(x + size) + px(8);
        // right is kept at least left, so a label with no room gets an empty rect, not an inverted
        // one.
        drawText(label, {left, r.top, std::max(left, r.right), r.bottom}, fontSubhead, c, TextLine);
    }
}

}  // namespace

// Hover and press are read only when enabled; a disabled button stays at h 0, gets no click
// region, and its hover key goes unread and is pruned.
void button(const Rect& rect, std::string_view label, int kind, std::function<void()> onClick, int icon,
            bool enabled) {
    const float radius = 9 * uiScale;
    float h = 0;
    Rect r = rect;
    if (enabled) {
        h = hoverAmount(rect);
        if (pressedOver(rect)) r = inflateRect(rect, -px(1.5f), -px(1));  // the pressed look
    }
    Colour labelColour = textMuted;
    switch (kind) {
    case BtnPrimary:
    case BtnSuccess: {
        // Primary follows the theme accent, success the fixed colours; fill goes from base1 to
        // base2 as h goes from 0 to 1.
        const Colour base1 = kind == BtnPrimary ? accent : kSuccessBase;
        const Colour base2 = kind == BtnPrimary ? accentHover : kSuccessHover;
        const Colour fill = blend(base1, base2, h);
        if (!enabled) {
            fillRoundRect(r, radius, fill, 150);
            strokeRoundRect(r, radius, fill, 1);
        } else {
            // The glow: under the button, moved down and inset, in four widening layers.
            const Rect glow{r.left + px(4), r.top + px(5) + px(2), r.right - px(4), r.bottom + px(5) - px(2)};
            // i is 0, 2, 4 and 6; each layer grows by px(i) in size and radius at opacity 16, so
            // the overlaps darken towards the middle.
            for (int i = 0; i <= 6; i += 2)
                fillRoundRect(inflateRect(glow, px(float(i)), px(float(i))), float(px(float(i))) + radius, base1, 16);
            fillRoundRect(r, radius, fill);
            strokeRoundRect(r, radius, fill, 1);
            labelColour = kWhite;
        }
        break;
    }
    case BtnGhost:
        labelColour = enabled ? blend(textDim, text, h) : textMuted;
        // At rest a ghost button is its label alone; background and border fade in with h.
        if (h > 0.01f) {
            fillRoundRect(r, radius, bgCard, int(h * 255));
            strokeRoundRect(r, radius, border, 1, int(h * 255));
        }
        break;
    case BtnDanger: {
        // The hover tint mixes a little red into the content background, less in the light theme.
        const Colour hovered = blend(bgContent, kDangerRed, isLight ? 0.07f : 0.10f);
        fillRoundRect(r, radius, blend(bgCard, hovered, h), enabled ? 255 : 150);
        strokeRoundRect(r, radius, blend(border, kDangerRed, h), 1);
        labelColour = kDangerRed;
        break;
    }
    default:  // BtnSecondary
        fillRoundRect(r, radius, blend(bgCard, bgHover, h), enabled ? 255 : 150);
        // Hover moves the border 35% of the way towards textMuted.
        strokeRoundRect(r, radius, blend(border, blend(border, textMuted, 0.35f), h), 1);
        labelColour = text;
        break;
    }
    buttonContent(r, label, icon, labelColour);
    // The click region uses the full rect, not the shrunken r, so the target does not move while
    // held.
    if (enabled && onClick) addRegion(rect, std::move(onClick));
}

void iconButton(const Rect& r, int icon, std::function<void()> onClick, bool active, Colour colour,
                std::string_view tooltipText, float iconSize) {
    const float h = hoverAmount(r);
    Colour iconColour;
    // An active button keeps a fixed accent tint and skips the hover fill; a colour that tests
    // false means the default colour.
    if (active) {
        fillRoundRect(r, 9 * uiScale, blend(bgContent, accent, isLight ? 0.091f : 0.13f));
        iconColour = colour ? colour : accentHover;
    } else {
        if (h > 0.01f) fillRoundRect(r, 9 * uiScale, bgHover, int(h * 255));
        iconColour = colour ? colour : blend(textMuted, text, h);
    }
    const float size = iconSize * uiScale;
    drawIcon(icon, float(r.left) + (float(r.width()) - size) / 2, float(r.top) + (float(r.height()) - size) / 2, size,
             iconColour);
    if (onClick) addRegion(r, std::move(onClick));
    if (!tooltipText.empty()) tooltip(r, wide(tooltipText));
}

void modalButtons(const Rect& dialog, int top, std::string_view label, int kind, std::function<void()> onConfirm,
                  std::string_view cancelLabel) {
    // Buttons sit right-aligned px(24) from the dialog edge, confirm rightmost and cancel px(10)
    // to its left. Each is the wider of a minimum and its label plus padding: a 100-pixel label
    // gives max(px(110), px(36) + 100).
    const int height = px(40);
    const int right = dialog.right - px(24);
    const int width = std::max(px(110), px(36) + measureText(fontSubhead, label).width);
    const Rect confirmRect{right - width, top, right, top + height};
    button(confirmRect, label, kind, std::move(onConfirm));
    if (cancelLabel.empty()) return;
    const int cancelWidth = std::max(px(90), px(32) + measureText(fontSubhead, cancelLabel).width);
    const int cancelRight = confirmRect.left - px(10);
    // Cancel is always a ghost button that only closes the modal.
    button({cancelRight - cancelWidth, top, cancelRight, top + height}, cancelLabel, BtnGhost, [] { closeModal(); });
}

void selectBox(const Rect& r, std::string_view textValue, std::function<void()> onClick) {
    const float h = hoverAmount(r);
    // The label is clipped px(40) short of the right edge to leave room for the chevron at right -
    // px(26).
    fillRoundRect(r, 9 * uiScale, blend(bgSidebar, bgCard, h));
    strokeRoundRect(r, 9 * uiScale, border, 1);
    drawText(textValue, {r.left + px(12), r.top, r.right - px(40), r.bottom}, fontBody, text, TextLine);
    const float size = 14 * uiScale;
    drawIcon(IcChevronDown, float(r.right - px(26)), float(r.top) + (float(r.height()) - size) / 2, size, textMuted);
    if (onClick) addRegion(r, std::move(onClick));
}

void chip(const Rect& r, std::string_view label, bool active, std::function<void()> onClick) {
    // Half the height as the radius gives pill-shaped ends.
    const float radius = float(r.height()) / 2;
    Colour labelColour;
    // Active chips do not read hoverAmount, so their hover key is pruned and hover starts again
    // from 0 once the chip is inactive.
    if (active) {
        fillRoundRect(r, radius, blend(bgContent, accent, isLight ? 0.091f : 0.13f));
        strokeRoundRect(r, radius, accent, 1);
        labelColour = isLight ? accent : text;
    } else {
        const float h = hoverAmount(r);
        if (h > 0.01f) fillRoundRect(r, radius, bgCard, int(h * 255));
        strokeRoundRect(r, radius, border, 1);
        labelColour = blend(textDim, text, h);
    }
    drawText(label, r, fontLabel, labelColour, TextLine | TextCenter);
    if (onClick) addRegion(r, std::move(onClick));
}
