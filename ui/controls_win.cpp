// Check boxes, segmented controls, sliders, on/off switches and the settings rows built on
// them, and presence dots.
#include <algorithm>

#include "ui/animation.h"
#include "ui/colour_edit.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/units.h"
#include "ui/widget_paint_win.h"
#include "ui/widgets.h"

using namespace widgetsWin;

void checkbox(const Rect& r, bool checked, std::string_view label, std::function<void()> onClick, int font) {
    const float s = uiScale;
    const Rect box{r.left, r.top + px(2), r.left + px(18), r.top + px(2) + px(18)};
    // c is the animated check amount for this box, keyed by the box rectangle and kCheckFamily. It
    // heads toward 1 when checked and toward 0 when not, and the fill colour, the tick colour and
    // the choice of outline all follow it.
    const float c = animate(rectIdKey(box, kCheckFamily), checked ? 1.0f : 0.0f, 120);
    const float h = hoverAmount(box);
    fillRoundRect(box, 5 * s, blend(bgSidebar, accent, c));
    const auto tick = [&] {
        drawIcon(IcCheck, float(box.left) + 2 * s, float(box.top) + 2 * s, 14 * s, blend(bgSidebar, kWhite, c));
    };
    // Above halfway the box takes the accent outline. Below halfway the outline follows the hover
    // amount instead, and the tick is still drawn once c passes 0.05, fading with its blended
    // colour while the check animates.
    if (c > 0.5f) {
        strokeRoundRect(box, 5 * s, accent, 1);
        tick();
    } else {
        strokeRoundRect(box, 5 * s, blend(border, textMuted, h), 1);
        if (c > 0.05f) tick();
    }
    if (!label.empty())
        drawText(label, {r.left + px(28), r.top, r.right, r.bottom}, font < 0 ? fontSmall : font, textDim, TextWrapped);
    // The click region is the whole of r, so the label is clickable as well as the box.
    if (onClick) addRegion(r, std::move(onClick));
}

void segmented(const Rect& r, const std::vector<std::string>& labels, int selected,
               std::function<void(int)> onSelect) {
    // A radius of half the height turns the track into a pill.
    fillRoundRect(r, float(r.height()) / 2, bgSidebar);
    strokeRoundRect(r, float(r.height()) / 2, divider, 1);
    if (labels.empty()) return;
    // Segments share the width left after a 4 px inset on each side. Each edge is computed from i
    // and i + 1, so neighbouring segments meet exactly and rounding does not build up. For
    // example, 200 px over 3 labels gives edges at offsets 4, 70, 137 and 204.
    const float w = float(r.width() - px(8)) / float(labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        const int left = r.left + px(4) + int(float(i) * w);
        const int right = r.left + px(4) + int(float(i + 1) * w);
        const Rect seg{left, r.top + px(4), right, r.bottom - px(4)};
        Colour labelColour;
        // A selected value outside 0..size-1 highlights no segment.
        if (int(i) == selected) {
            fillRoundRect(seg, float(seg.height()) / 2, bgCard);
            strokeRoundRect(seg, float(seg.height()) / 2, border, 1);
            labelColour = text;
        } else {
            labelColour = blend(textMuted, textDim, hoverAmount(seg));
        }
        drawText(std::string_view(labels[i]), seg, fontLabel, labelColour, TextLine | TextCenter);
        // i is captured by value, so each region reports its own index.
        if (onSelect) addRegion(seg, [onSelect, i] { onSelect(int(i)); });
    }
}

void slider(const Rect& r, float value, std::function<void(float)> onChange, Colour colour) {
    const float s = uiScale;
    const int trackHeight = px(6);
    // The 6 px track is centred vertically in r, and the thumb sits on its centre line.
    const float trackTop = float(r.top) + float(r.height() - trackHeight) / 2;
    const float centreY = trackTop + float(trackHeight) / 2;
    fillRoundRectF(float(r.left), trackTop, float(r.width()), float(trackHeight), 3 * s, bgCard);
    // The value is clamped to 0..1, so the filled part and the thumb stay inside r.
    const float end = float(r.left) + float(r.width()) * std::clamp(value, 0.0f, 1.0f);
    // A colour of 0 selects the accent, which is why callers that want black must pass a value
    // other than 0.
    fillRoundRectF(float(r.left), trackTop, end - float(r.left), float(trackHeight), 3 * s, colour ? colour : accent);
    const float h = hoverAmount(r);
    // The thumb radius grows by up to one scaled pixel as hover rises.
    fillCircle(end, centreY, (8 + h) * s, kWhite);
    strokeCircle(end, centreY, (8 + h) * s, border, 1, 120);
    if (!onChange) return;
    // Only a drag handler: it runs on the press and on every move while held, never as a click.
    addRegion(r, {}).onDrag = [onChange = std::move(onChange), left = r.left, width = r.width()](int x, int) {
        onChange(sliderValueAt(x, left, width));
    };
}

void toggle(const Rect& r, bool on, std::function<void()> onClick) {
    const float s = uiScale;
    const int w = px(40), hgt = px(22);
    const int top = r.top + (r.height() - hgt) / 2;
    const Rect sw{r.right - w, top, r.right, top + hgt};
    const float a = animate(rectIdKey(sw, kToggleFamily), on ? 1.0f : 0.0f, 180);
    // The colours follow the linear amount a, while the knob position follows the eased amount e.
    const float e = easeOutQuart(a);
    fillRoundRect(sw, 11 * s, blend(bgCard, accent, a));
    strokeRoundRect(sw, 11 * s, blend(border, accent, a), 1);
    // The knob centres sit 11 scaled px in from each end of the switch, which matches the 11 px
    // corner radius, and the knob itself has radius 8.
    const float offX = float(sw.left) + 11 * s, onX = float(sw.left + w) - 11 * s;
    fillCircle(offX + (onX - offX) * e, float(sw.top) + 11 * s, 8 * s, blend(textMuted, kWhite, a));
    if (onClick) addRegion(r, std::move(onClick));  // the whole row, not only the switch
}

int settingRow(int x, int y, int width, std::string_view title, std::string_view description, bool on,
               std::function<void()> onClick) {
    hline(x, x + width, y, divider);
    // The title and the description stop 60 px short of the right edge, leaving room for the 40 px
    // switch.
    drawText(title, {x, y + px(9), x + width - px(60), y + px(31)}, fontBodySemibold, text, TextLine);
    drawText(description, {x, y + px(31), x + width - px(60), y + px(49)}, fontCaption, textMuted, TextLine);
    toggle({x, y, x + width, y + px(58)}, on, std::move(onClick));
    // The toggle region is 58 px tall but the row advances by 60, so the next row's divider falls
    // in the gap.
    return y + px(60);
}

void statusDot(float cx, float cy, float r, std::string_view status, Colour background) {
    const float s = uiScale;
    // A disc 2.5 scaled px larger than the dot, in the background colour, separates the dot from
    // whatever lies beneath it.
    fillCircle(cx, cy, r + 2.5f * s, background);  // the cut-out around the dot
    const Colour c = statusColour(status);
    fillCircle(cx, cy, r, c);
    // Each status is told apart by a cut-out in the background colour: a centred hole for offline
    // or invisible, a horizontal bar for dnd, and an offset bite for idle. Any other status gets a
    // plain dot.
    if (status == "offline" || status == "invisible") {
        fillCircle(cx, cy, 0.45f * r, background);
    } else if (status == "dnd") {
        // The bar is at least 2 px tall at every scale.
        fillRoundRectF(cx - 0.55f * r, cy - s, 1.1f * r, float(std::max(2, px(2))), 1, background);
    } else if (status == "idle") {
        fillCircle(cx - 0.45f * r, cy - 0.45f * r, 0.6f * r, background);
    }
}
