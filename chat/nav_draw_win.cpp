/*
 * Draws the shared navigation pieces with the ui drawing helpers, scaling design units through px
 * or uiScale. The rail button's fill and radius follow a hover amount passed in, while the row
 * background reads its own hover amount and animates its selection tint per row id.
 */
#include "chat/nav_draw_win.h"

#include <windows.h>

#include <algorithm>

#include "chat/rail_badges.h"
#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/text_win.h"
#include "ui/theme.h"
#include "ui/units.h"

namespace {
// Mixed into a row id so that the selection tint's animation key differs from other keys made for
// the same rectangle.
constexpr uint64_t kSelectFamily = 0x53454C45'43544544ull;
}

void drawCountBadge(const Rect& target, int count) {
    if (count <= 0) return;
    const std::string label = badgeText(count);
    // At least 18 px wide, else the label plus 10; the 9-unit radius is half the 18 px height, so
    // the ends are round.
    const int width = std::max(px(18), measureText(fontTiny, std::string_view(label)).width + px(10));
    const int right = target.right + px(4), bottom = target.bottom - px(6);
    const Rect badge{right - width, bottom - px(18), right, bottom};
    fillRoundRect(badge, 9 * uiScale, colDanger);
    drawText(std::string_view(label), badge, fontTiny, kNavWhite, TextLine | TextCenter);
}

void drawRailPill(int windowLeft, int centreY, float heightUnits) {
    const float height = heightUnits * uiScale;
    if (height <= 0.5f) return;
    const int top = centreY - int(height / 2 + 0.5f);
    // Rounded to whole pixels and at least 1 px tall; the radius never exceeds half the height.
    const Rect pill{windowLeft - px(4), top, windowLeft + px(4), top + std::max(1, int(height + 0.5f))};
    fillRoundRect(pill, std::min(4 * uiScale, height / 2), text);
}

void drawRailButton(const Rect& r, float h, Colour rest, Colour hoverFill, bool selected) {
    if (selected) {
        fillRoundRect(r, 14 * uiScale, hoverFill);
        return;
    }
    // Example: h 0.5 gives radius 19 and a fill halfway between rest and hoverFill.
    fillRoundRect(r, (24 - 10 * h) * uiScale, blend(rest, hoverFill, h));
}

float drawRowBackground(const Rect& box, int64_t id, bool selected) {
    const float h = hoverAmount(box);
    // The tint moves toward 1 or 0 over 160 and scales the selected fill's alpha, while the accent
    // bar is drawn at full strength at once.
    const float tint = animate(rectIdKey(box, uint64_t(id) ^ kSelectFamily), selected ? 1.f : 0.f, 160);
    if (selected) {
        const Colour fill = blend(bgSidebar, accent, isLight ? 0.098f : 0.14f);
        fillRoundRect(box, 6 * uiScale, fill, int(255 * tint));
        fillRect({box.left, box.top + px(6), box.left + px(3), box.bottom - px(6)}, accent);
    } else if (h > 0.01f) {
        fillRoundRect(box, 6 * uiScale, blend(bgSidebar, bgCard, 0.75f), int(200 * h));
    }
    return h;
}

std::wstring nameInitials(std::string_view name) {
    const std::wstring wide = wideText(name);
    std::wstring out;
    bool atWordStart = true;
    // The limit counts UTF-16 units, so a kept surrogate pair takes two of them. Example: "ada
    // lovelace" gives "AL".
    for (size_t i = 0; i < wide.size() && out.size() < 3; ++i) {
        const wchar_t c = wide[i];
        if (c == L' ' || c == L'\t') {
            atWordStart = true;
            continue;
        }
        if (!atWordStart) continue;
        atWordStart = false;
        // A surrogate pair stays whole.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) {
            out += c;
            out += wide[++i];
            continue;
        }
        out += c;
    }
    if (!out.empty()) CharUpperBuffW(out.data(), DWORD(out.size()));
    return out;
}
