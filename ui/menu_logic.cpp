/*
 * Computes the portable parts of a context menu. It finds the next selectable row for the arrow
 * keys and lays out the rows, where consecutive items sharing a non-zero group form one scrolling
 * viewport of at most kGroupRows rows. It also clamps the menu's width and screen position and
 * gives the scroll offset and thumb for a group. layoutMenu yields per-item tops and MenuGroupView
 * records, which menuScrollToRow and menuThumb later read.
 */
#include "ui/menu_logic.h"

#include <algorithm>

#include "ui/units.h"

namespace {

// Rows visible per group viewport: a group of 8 items shows 5, and maxScroll is 3 × px(34).
constexpr int kGroupRows = 5;

}  // namespace

bool menuSelectable(const MenuItem& item) { return !item.separator && !item.header; }

int menuStep(const std::vector<MenuItem>& items, int current, int direction) {
    const int n = int(items.size());
    if (n == 0) return -1;
    const int step = direction < 0 ? -1 : 1;
    // An out-of-range current starts just outside the list, so the first step lands on 0 going
    // down or n-1 going up; with n = 4 and current = -1, Up starts at 4 and steps to 3.
    int i = current >= 0 && current < n ? current : (step > 0 ? -1 : n);
    // At most n steps visit each index once, so a list with nothing selectable returns -1 instead
    // of looping. The double modulo keeps i non-negative: (0 - 1) % 4 is -1, and (-1 + 4) % 4 is
    // 3.
    for (int k = 0; k < n; ++k) {
        i = ((i + step) % n + n) % n;
        if (menuSelectable(items[size_t(i)])) return i;
    }
    return -1;
}

int menuRowHeight(const MenuItem& item) {
    if (item.separator) return px(9);
    if (item.header) return px(26);
    return px(34);
}

int MenuGroupView::height() const { return shown * px(34); }
float MenuGroupView::maxScroll() const { return float((count - shown) * px(34)); }

MenuLayout layoutMenu(const std::vector<MenuItem>& items) {
    MenuLayout l;
    const size_t n = items.size();
    l.top.assign(n, 0);
    l.group.assign(n, -1);
    // A px(6) margin above the first row; the same margin after the last row gives the px(12)
    // beyond the rows.
    int y = px(6);
    for (size_t i = 0; i < n;) {
        const int g = items[i].group;
        if (g == 0) {
            l.top[i] = y;
            y += menuRowHeight(items[i]);
            ++i;
            continue;
        }
        MenuGroupView view;
        view.first = int(i);
        // Grouped rows sit at a fixed px(34) pitch whatever their type. Their group index is the
        // position this view takes in groups when pushed after the loop.
        while (i < n && items[i].group == g) {
            l.top[i] = y + (int(i) - view.first) * px(34);
            l.group[i] = int(l.groups.size());
            ++i;
        }
        view.count = int(i) - view.first;
        view.shown = std::min(view.count, kGroupRows);
        view.top = y;
        // Only shown rows add height: a group of 7 advances y by 5 × px(34), and the other two are
        // reached by scrolling.
        y += view.height();
        l.groups.push_back(view);
    }
    l.height = y + px(6);
    return l;
}

int menuWidth(int widestLabel) { return std::min(px(320), std::max(px(220), widestLabel + px(84))); }

Point menuPosition(const Rect& work, int x, int y, int width, int height) {
    Point p{x, y};
    if (p.x + width > work.right) p.x = x - width;
    if (p.y + height > work.bottom) p.y = y - height;
    p.x = std::max(p.x, work.left + 4);
    p.y = std::max(p.y, work.top + 4);
    return p;
}

float menuScrollToRow(const MenuGroupView& g, float offset, int row) {
    const int h = px(34);
    const float top = float(row * h);
    // Scrolls up when the row starts above the view, or down just enough to show its bottom. With
    // px(34) = 34 and 5 shown, row 6 (top 204) gives 204 + 34 - 170 = 68, then clamped to
    // maxScroll.
    if (top < offset) offset = top;
    if (top + float(h) > offset + float(g.height())) offset = top + float(h) - float(g.height());
    return std::clamp(offset, 0.0f, std::max(0.0f, g.maxScroll()));
}

MenuThumb menuThumb(const MenuGroupView& g, float offset) {
    MenuThumb t;
    const float vh = float(g.height());
    // Zero top and length mean no thumb, because every row already fits.
    if (g.count <= g.shown || g.count <= 0) return t;
    // The length is the visible fraction of the viewport, at least px(18): 5 of 10 rows in 170 px
    // gives 85.
    t.length = std::max(float(px(18)), vh * float(g.shown) / float(g.count));
    const float maximum = g.maxScroll();
    // share maps offset 0..maxScroll to 0..1, so the thumb travels from the viewport top down to
    // its bottom minus the thumb length.
    const float share = maximum > 0 ? std::clamp(offset / maximum, 0.0f, 1.0f) : 0.0f;
    t.top = float(g.top) + (vh - t.length) * share;
    return t;
}
