// Context menus: a popup of rows (items, separators, headers, scrolling groups) with a
// highlight that follows the mouse and the arrow keys.
#include <algorithm>
#include <memory>

#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/menu_logic.h"
#include "ui/theme.h"
#include "ui/units.h"
#include "ui/widget_paint_win.h"
#include "ui/widgets.h"

using namespace widgetsWin;

namespace {

// Held through shared_ptr by the paint callback, the key handler and every row's click closure, so
// the items stay alive as long as any of those closures does.
struct MenuState {
    std::vector<MenuItem> items;
    MenuLayout layout;
    int highlight = -1;              // item index, -1 none
    int mouseX = -1, mouseY = -1;    // where the mouse was when the highlight last followed it
};

// Maps the presence labels to statusDot names; any other label is drawn as invisible.
std::string_view presenceStatus(std::string_view label) {
    if (label == "Online") return "online";
    if (label == "Idle") return "idle";
    if (label == "Do not disturb") return "dnd";
    return "invisible";
}

std::wstring upperCased(std::string_view utf8) {
    std::wstring w = wide(utf8);
    // Upper-cases in place over the string's length; an empty label skips the call.
    if (!w.empty()) CharUpperBuffW(w.data(), DWORD(w.size()));
    return w;
}

// One offset for the popup, clamped for each group to its own range.
float groupOffset(const MenuGroupView& g, float scroll) { return std::clamp(scroll, 0.0f, std::max(0.0f, g.maxScroll())); }

// keepOpen items toggle their checkbox and run the action with the menu still open, and repaint
// only if the overlay survived it. Every other item closes the menu first and then runs its copied
// action.
void activate(Overlay* o, const std::shared_ptr<MenuState>& st, int index) {
    if (index < 0 || index >= int(st->items.size())) return;
    MenuItem& item = st->items[size_t(index)];
    if (!menuSelectable(item)) return;
    if (item.keepOpen) {
        if (item.checkbox) item.checked = !item.checked;
        auto action = item.action;
        if (action) action();
        if (overlayAlive(o)) repaintOverlay(o);
        return;
    }
    auto action = item.action;  // copied: closing the menu destroys the item
    closeOverlay(o);
    if (action) action();
    invalidate();
}

// The row rect of an item (client pixels), after its group's scroll.
Rect rowRect(const MenuState& st, int i, int width, float scroll) {
    int top = st.layout.top[size_t(i)];
    // A grouped row moves up by its own group's clamped offset, rounded to whole pixels.
    if (int g = st.layout.group[size_t(i)]; g >= 0) top -= int(std::lround(groupOffset(st.layout.groups[size_t(g)], scroll)));
    // Inset px(6) on both sides and px(32) tall, leaving a px(2) gap inside the px(34) pitch.
    return {px(6), top, width - px(6), top + px(32)};
}

void paintRow(const std::shared_ptr<MenuState>& st, Overlay* o, int i, const Rect& client, float scroll) {
    const float s = uiScale;
    const MenuItem& item = st->items[size_t(i)];
    const int w = client.width();
    const int top = rowRect(*st, i, w, scroll).top;
    if (item.separator) {
        hline(px(10), w - px(10), top + px(4), divider);
        return;
    }
    if (item.header) {
        drawText(std::wstring_view(upperCased(item.label)), {px(14), top + px(6), w - px(14), top + px(6) + px(18)},
                 fontCaptionBold, textMuted, TextLine);
        return;
    }
    const Rect row = rowRect(*st, i, w, scroll);
    // Animates toward 1 for the highlighted row and 0 for the others, keyed by row index, so a row
    // fades out after the highlight leaves it.
    const float amount = animate(rectIdKey({}, kMenuRowFamily + uint64_t(i)), i == st->highlight ? 1.0f : 0.0f, 100);
    const Colour hiFill = blend(bgContent, item.danger ? kDangerRed : accent, isLight ? 0.112f : 0.16f);
    if (amount > 0) fillRoundRect(row, 7 * s, hiFill, int(amount * 255));
    // Danger items keep red ink; others blend from dim to full text colour as the highlight grows.
    const Colour ink = item.danger ? kDangerRed : blend(textDim, text, amount);
    const int x = row.left + px(10);
    int textX = x;
    // At most one leading mark, chosen in the order presence dot, colour dot, icon; each pushes
    // the label right.
    if (item.presence) {
        statusDot(float(x) + 7 * s, float(top) + 16 * s, 5 * s, presenceStatus(item.label), blend(bgContent, hiFill, amount));
        textX = x + px(26);
    } else if (item.dotColour) {
        fillCircle(float(x) + 7 * s, float(top) + 16 * s, 6 * s, item.dotColour);
        textX = x + px(26);
    } else if (item.icon) {
        drawIcon(item.icon, float(x), float(top) + 7 * s, 18 * s, ink);
        textX = x + px(28);
    }
    drawText(std::string_view(item.label), {textX, row.top, w - px(34), row.bottom}, fontLabel, ink, TextLine);
    if (item.checkbox) {
        const Rect box{row.right - px(28), top + px(7), row.right - px(28) + px(18), top + px(7) + px(18)};
        if (item.checked) {
            fillRoundRect(box, 5 * s, accent);
            strokeRoundRect(box, 5 * s, accent, 1);
            drawIcon(IcCheck, float(box.left) + 2 * s, float(box.top) + 2 * s, 14 * s, kWhite);
        } else {
            fillRoundRect(box, 5 * s, bgSidebar);
            strokeRoundRect(box, 5 * s, border, 1);
        }
    }
    // Each painted item registers a click region that activates it; separators and headers return
    // before this and get none.
    addRegion(row, [o, st, i] { activate(o, st, i); });
}

void paintMenu(const std::shared_ptr<MenuState>& st, const Rect& client) {
    Overlay* o = currentOverlay();
    const float s = uiScale;
    const MenuLayout& l = st->layout;
    float maxScroll = 0;
    // Every group shares the overlay's one scroll value. It is clamped to the largest group's
    // range and written back, so wheel overshoot does not build up; each group then clamps it
    // again to its own range.
    for (const MenuGroupView& g : l.groups) maxScroll = std::max(maxScroll, g.maxScroll());
    float scroll = o ? std::clamp(o->scroll, 0.0f, maxScroll) : 0.0f;
    if (o) o->scroll = scroll;

    // The row under the mouse becomes the highlighted one when the mouse moved.
    const UiContext& ui = *currentUi;
    // Following only real mouse movement lets the arrow keys move the highlight without a resting
    // pointer pulling it back on the next repaint.
    if (ui.mouseInside && (ui.mouseX != st->mouseX || ui.mouseY != st->mouseY)) {
        st->mouseX = ui.mouseX;
        st->mouseY = ui.mouseY;
        for (int i = 0; i < int(st->items.size()); ++i) {
            if (!menuSelectable(st->items[size_t(i)])) continue;
            Rect row = rowRect(*st, i, client.width(), scroll);
            if (int g = l.group[size_t(i)]; g >= 0) {
                const MenuGroupView& v = l.groups[size_t(g)];
                // A grouped row only counts where it lies inside its group's viewport, so a row
                // scrolled out of view cannot be highlighted.
                row = intersect(row, {0, v.top, client.width(), v.top + v.height()});
            }
            // A later matching row overwrites an earlier one; when no row contains the pointer,
            // the previous highlight stays.
            if (row.contains(ui.mouseX, ui.mouseY)) st->highlight = i;
        }
    }

    strokeRoundRect(client, 10 * s, border, 1);
    // Ungrouped rows are painted first, then each group clipped to its viewport.
    for (int i = 0; i < int(st->items.size()); ++i)
        if (l.group[size_t(i)] < 0) paintRow(st, o, i, client, scroll);

    for (const MenuGroupView& g : l.groups) {
        const Rect view{0, g.top, client.width(), g.top + g.height()};
        const float offset = groupOffset(g, scroll);
        clipTo(view);
        const size_t firstRegion = currentUi->regions.size();
        for (int i = g.first; i < g.first + g.count; ++i) {
            const Rect row = rowRect(*st, i, client.width(), scroll);
            // Skips rows whose px(34) slot ends at or above the viewport top, or that start at or
            // below its bottom.
            if (row.bottom + px(2) <= view.top || row.top >= view.bottom) continue;
            paintRow(st, o, i, client, scroll);
        }
        // Limits the click regions this group's rows registered, from firstRegion on, to the
        // viewport rect.
        clipRegionsFrom(firstRegion, view);
        resetClip();
        if (g.count > g.shown) {
            const MenuThumb t = menuThumb(g, offset);
            fillRoundRectF(float(client.width() - px(5) - px(3)), t.top, float(px(3)), t.length, 1.5f * s, textMuted);
            // A divider marks each viewport edge only while rows are hidden beyond it.
            if (offset > 0) hline(0, client.width(), view.top, divider);
            if (offset < g.maxScroll()) hline(0, client.width(), view.bottom - std::max(px(1), 1), divider);
        }
    }
}

}  // namespace

// An empty list opens nothing. Open menus, cards and panels are closed first. The width comes from
// the widest non-separator label and the height from the layout.
void openMenu(std::vector<MenuItem> items, int screenX, int screenY) {
    if (items.empty()) return;
    closeOverlays(OverlayMenu | OverlayCard | OverlayPanel);
    auto st = std::make_shared<MenuState>();
    st->items = std::move(items);
    st->layout = layoutMenu(st->items);
    int widest = 0;
    for (const MenuItem& item : st->items)
        if (!item.separator) widest = std::max(widest, measureText(fontLabel, std::string_view(item.label)).width);
    const int width = menuWidth(widest), height = st->layout.height;
    const Point p = menuPosition(workAreaAt(screenX, screenY), screenX, screenY, width, height);
    Overlay* o = createOverlay(OverlayMenu, p.x, p.y, width, height, [st](const Rect& client) { paintMenu(st, client); });
    // createOverlay returns null when no window was made; no key handler is attached then.
    if (!o) return;
    o->onKey = [o, st](int vk) {
        switch (vk) {
        case VK_UP:
        case VK_DOWN: {
            // A -1 result, when nothing is selectable, clears the highlight.
            st->highlight = menuStep(st->items, st->highlight, vk == VK_DOWN ? 1 : -1);
            if (st->highlight >= 0) {
                if (int g = st->layout.group[size_t(st->highlight)]; g >= 0) {
                    const MenuGroupView& v = st->layout.groups[size_t(g)];
                    // The group is scrolled so the new row is fully visible, and the result
                    // becomes the shared offset for every group.
                    o->scroll = menuScrollToRow(v, groupOffset(v, o->scroll), st->highlight - v.first);
                }
            }
            return true;
        }
        case VK_RETURN:
        case VK_SPACE:
            activate(o, st, st->highlight);
            return true;
        default:
            return true;  // every other key is swallowed while the menu is on top
        }
    };
}

// Opens at the current cursor position in screen coordinates.
void openMenuAtCursor(std::vector<MenuItem> items) {
    POINT p{};
    GetCursorPos(&p);
    openMenu(std::move(items), int(p.x), int(p.y));
}
