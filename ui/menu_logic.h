// The portable rules of context menus (openMenu, ui/menu_win.cpp): which rows can be
// highlighted and how the arrow keys move the highlight, the rows' layout with scrolling
// groups, the menu's size and where it opens.
#pragma once

#include <vector>

#include "ui/widgets.h"

// Separators and headers cannot be highlighted or activated.
bool menuSelectable(const MenuItem& item);
// Down (+1) or Up (-1) from `current` (-1 none) to the next selectable item, wrapping around;
// with none highlighted, Down takes the first selectable item and Up the last. -1 when the
// menu has nothing selectable.
int menuStep(const std::vector<MenuItem>& items, int current, int direction);

// Heights of the rows: separator px(9), header px(26), item px(34).
int menuRowHeight(const MenuItem& item);

// A run of consecutive items of one non-zero group: a viewport of at most five rows of px(34).
struct MenuGroupView {
    int first = 0, count = 0;  // items [first, first + count)
    int shown = 0;             // rows visible at once, min(count, 5)
    int top = 0;               // viewport top (client pixels)
    int height() const;        // shown x px(34)
    float maxScroll() const;   // hidden rows x px(34)
};

struct MenuLayout {
    std::vector<int> top;      // per item: its row top, unscrolled, in client pixels
    std::vector<int> group;    // per item: index into groups, -1 outside any group
    std::vector<MenuGroupView> groups;
    int height = 0;            // px(12) + the rows, a group counting its shown rows only
};
MenuLayout layoutMenu(const std::vector<MenuItem>& items);

// min(px(320), max(px(220), widest label + px(84))).
int menuWidth(int widestLabel);
// At the point; left of it when it would pass the work area's right edge, above it when it
// would pass the bottom; then at least 4 px from the work area's left and top.
Point menuPosition(const Rect& work, int x, int y, int width, int height);

// The group's offset moved so that item `row` of the group is fully visible.
float menuScrollToRow(const MenuGroupView& g, float offset, int row);

// The scroll thumb of a group with more rows than shown: its top and length in pixels.
struct MenuThumb {
    float top = 0, length = 0;
};
MenuThumb menuThumb(const MenuGroupView& g, float offset);
