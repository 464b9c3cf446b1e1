// Dropdown lists under their anchor, with type-to-search, and where popups go beside an
// anchor.
#include <algorithm>
#include <cmath>
#include <memory>

#include "ui/draw.h"
#include "ui/dropdown_logic.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/images.h"
#include "ui/theme.h"
#include "ui/units.h"
#include "ui/widget_paint_win.h"
#include "ui/widgets.h"

using namespace widgetsWin;

namespace {

// Shared by the overlay's paint, key and character callbacks, which each hold a shared pointer to
// it; items keep their original order while visible maps each shown row to an item index, so
// highlight and click rows are positions in visible, not item indices.
struct DropdownState {
    std::vector<DdItem> items;
    bool searchable = false;
    std::vector<int> visible;       // item indices shown for the search text
    int highlight = -1;             // row among the visible ones, -1 none
    float initialScroll = 0;        // applied by the first paint
    // Set by the first paint that finds the overlay, so initialScroll is applied once and later
    // scrolling is kept.
    bool scrolled = false;
    // Starting at -1, the first paint with the mouse inside always counts as a move.
    int mouseX = -1, mouseY = -1;   // where the mouse was when the highlight last followed it
};

void activate(Overlay* o, const std::shared_ptr<DropdownState>& st, int row) {
    // Rows outside visible, such as the -1 that Enter gives when nothing is visible, do nothing
    // and leave the list open.
    if (row < 0 || row >= int(st->visible.size())) return;
    auto action = st->items[size_t(st->visible[size_t(row)])].action;  // copied: closing destroys it
    closeOverlay(o);
    if (action) action();
    invalidate();
}

void searchChanged(Overlay* o, DropdownState& st) {
    st.visible = filterDropdown(st.items, o->search);
    // Old row positions no longer match the filtered list, so the highlight is dropped and the
    // list goes back to its top.
    st.highlight = -1;
    o->scroll = 0;
}

void paintDropdown(const std::shared_ptr<DropdownState>& st, const Rect& client) {
    Overlay* o = currentOverlay();
    const float s = uiScale;
    const int w = client.width(), R = dropdownRowHeight();
    if (o && !st->scrolled) {
        o->scroll = st->initialScroll;
        st->scrolled = true;
    }
    strokeRoundRect(client, 10 * s, border, 1);
    // The list starts under the search box; without one, 6 px down so its first row keeps off
    // the rounded corners.
    int listTop = px(6);
    if (st->searchable) {
        const std::wstring& search = o ? o->search : std::wstring();
        const Rect box{px(8), px(8), w - px(8), px(40)};
        fillRoundRect(box, 8 * s, bgSidebar);
        strokeRoundRect(box, 8 * s, search.empty() ? divider : accent, 1);
        drawIcon(IcSearch, float(px(18)), float(px(16)), 16 * s, textMuted);
        const Rect textRect{px(42), box.top, box.right - px(8), box.bottom};
        if (search.empty())
            drawText(std::string_view("Type to search"), textRect, fontLabel, textMuted, TextLine);
        else
            drawText(std::wstring_view(search + L"|"), textRect, fontLabel, text, TextLine);
        listTop = px(46);
    }
    const Rect view{0, listTop, w, client.bottom - px(6)};
    const int rows = int(st->visible.size());
    // Clamped on every paint and written back, so an offset moved past the end by an arrow key, or
    // left over from a longer list, is pulled back into range.
    float scroll = o ? dropdownClampScroll(o->scroll, rows, view.height()) : 0.0f;
    if (o) o->scroll = scroll;
    const int shift = int(std::lround(scroll));

    // The row under the mouse becomes the highlighted one when the mouse moved.
    const UiContext& ui = *currentUi;
    // Comparing with the last recorded position keeps a resting mouse from undoing, on the next
    // repaint, a highlight set by the arrow keys.
    if (ui.mouseInside && (ui.mouseX != st->mouseX || ui.mouseY != st->mouseY)) {
        st->mouseX = ui.mouseX;
        st->mouseY = ui.mouseY;
        if (view.contains(ui.mouseX, ui.mouseY) && ui.mouseX >= px(6) && ui.mouseX < w - px(6)) {
            const int y = ui.mouseY - listTop + shift;
            const int row = y / R;
            // The last px(2) of each row is the gap between rows and changes nothing; with R of
            // 36, listTop 46 and no scroll, mouse y 120 gives y 74, row 2, remainder 2,
            // highlighted, while mouse y 116 gives y 70, remainder 34, in the gap.
            if (row < rows && y % R < R - px(2)) st->highlight = row;
        }
    }

    if (rows == 0) {
        drawText(std::string_view("No matches"), view, fontLabel, textMuted, TextLine | TextCenter);
        return;
    }
    clipTo(view);
    const size_t firstRegion = currentUi->regions.size();
    // Starts at the first row whose band reaches the viewport and stops at the first whose top
    // lies below it, so only rows that can show are drawn and given click regions.
    for (int i = std::max(0, shift / R); i < rows; ++i) {
        const int top = listTop + i * R - shift;
        if (top >= view.bottom) break;
        const Rect row{px(6), top, w - px(6), top + R - px(2)};
        const DdItem& item = st->items[size_t(st->visible[size_t(i)])];
        const bool lit = i == st->highlight;
        if (lit) fillRoundRect(row, 7 * s, blend(bgContent, accent, isLight ? 0.112f : 0.16f));
        const int x = row.left + px(10);
        const float midY = float(row.top + row.bottom) / 2;
        int textX = x;
        // A flag takes precedence over a coloured dot, and a dot over an icon; each moves the
        // label right by its own width.
        if (item.flag >= 0) {
            drawFlag(item.flag, float(x), midY - float(px(15)) / 2, float(px(20)), float(px(15)));
            textX = x + px(30);
        } else if (item.dotColour) {
            fillCircle(float(x) + 6 * s, midY, 6 * s, item.dotColour);
            textX = x + px(24);
        } else if (item.icon) {
            drawIcon(item.icon, float(x), midY - 8.5f * s, 17 * s, textDim);
            textX = x + px(28);
        }
        int labelRight = row.right - px(8);
        if (!item.detail.empty()) {
            const int dw = measureText(fontLabel, std::string_view(item.detail)).width;
            drawText(std::string_view(item.detail), {row.right - px(8) - dw, row.top, row.right - px(8), row.bottom},
                     fontLabel, textMuted, TextLine | TextRight);
            // The label's right edge is pulled in by the detail width plus a px(12) gap; the max
            // below keeps the label rectangle from turning negative when the detail is wide.
            labelRight -= dw + px(12);
        }
        drawText(std::string_view(item.label), {textX, row.top, std::max(textX, labelRight), row.bottom}, fontLabel,
                 lit ? text : textDim, TextLine);
        // The region captures the row position i, so a click activates the i-th visible item of
        // the filtered list this paint drew.
        addRegion(row, [o, st, i] { activate(o, st, i); });
    }
    // Regions from firstRegion on are the ones this loop added; they are limited to the list's
    // rectangle, as the drawing is by clipTo.
    clipRegionsFrom(firstRegion, view);
    resetClip();
}

}  // namespace

// The work area is looked up at the anchor's top-left corner, and placeBesideIn fits the popup
// within it.
Point placeBeside(const Rect& anchor, int width, int height, bool sideways) {
    return placeBesideIn(workAreaAt(anchor.left, anchor.top), anchor, width, height, sideways);
}

void openDropdown(std::vector<DdItem> items, const Rect& anchor, int width, bool searchable, int selected) {
    // An empty list opens nothing. The anchor arrives in main-window client coordinates and is
    // turned into screen coordinates with the client origin; with no main window the origin stays
    // 0,0.
    if (items.empty()) return;
    POINT origin{0, 0};
    if (mainWindow) ClientToScreen(mainWindow, &origin);
    const Rect screenAnchor = offsetRect(anchor, int(origin.x), int(origin.y));
    // When anchorToggle returns true for this anchor the call ends without opening; otherwise
    // menus, cards and panels close before the new panel.
    if (anchorToggle(screenAnchor)) return;
    closeOverlays(OverlayMenu | OverlayCard | OverlayPanel);

    auto st = std::make_shared<DropdownState>();
    const int count = int(items.size());
    st->items = std::move(items);
    st->searchable = searchable;
    // Every item starts visible, in order, matching an empty search; an out-of-range selected
    // leaves no row highlighted.
    st->visible.resize(size_t(count));
    for (int i = 0; i < count; ++i) st->visible[size_t(i)] = i;
    st->highlight = selected >= 0 && selected < count ? selected : -1;
    st->initialScroll = dropdownInitialScroll(st->highlight);
    // The height comes from the full item count, so filtering never changes the panel's size.
    const int height = dropdownHeight(count, searchable);
    const Point p = placeBeside(screenAnchor, width, height, false);
    Overlay* o = createOverlay(OverlayPanel, p.x, p.y, width, height,
                               [st](const Rect& client) { paintDropdown(st, client); });
    if (!o) return;
    // Every key returns true, so none reaches other handlers while the list is open; the arrows
    // move the highlight and scroll it into view, Enter activates, and Backspace shortens the
    // search and filters again.
    o->onKey = [o, st](int vk) {
        const int rows = int(st->visible.size());
        switch (vk) {
        case VK_UP:
        case VK_DOWN:
            st->highlight = dropdownStep(st->highlight, rows, vk == VK_DOWN ? 1 : -1);
            o->scroll = dropdownKeepInView(o->scroll, st->highlight);
            return true;
        case VK_RETURN:
            activate(o, st, dropdownEnterRow(st->highlight, rows));
            return true;
        case VK_BACK:
            if (dropdownBackspace(o->search)) searchChanged(o, *st);
            return true;
        default:
            return true;  // swallowed; typed characters arrive as WM_CHAR
        }
    };
    // Only characters that dropdownTypes accepts extend the search; each one filters again, drops
    // the highlight and scrolls back to the top.
    o->onChar = [o, st](wchar_t ch) {
        if (!dropdownTypes(ch)) return;
        o->search += ch;
        searchChanged(o, *st);
    };
}
