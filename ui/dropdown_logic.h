// The portable rules of dropdown lists (openDropdown, ui/dropdown_win.cpp): type-to-search
// filtering, the highlighted row moved by the arrow keys, and the scroll offset of the list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/widgets.h"

// Code points of the text, lower-cased (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic).
std::u32string lowerText(std::string_view utf8);
// The same for a search text as the window gives it (UTF-16 on Windows, UTF-32 elsewhere).
std::u32string lowerText(std::wstring_view text);

// Indices of the items shown for a search text: those whose lower-cased label contains the
// lower-cased search, or, failing that, whose lower-cased detail contains it. An empty search
// shows every item.
std::vector<int> filterDropdown(const std::vector<DdItem>& items, std::wstring_view search);

// Typed characters from U+0020 on (but not DEL) extend the search.
bool dropdownTypes(wchar_t ch);
// Backspace: the last character (a whole surrogate pair) goes; false when nothing was there.
bool dropdownBackspace(std::wstring& search);

// Down (+1) or Up (-1) from the highlighted row among `count` visible rows: stops at the last
// and the first; with no row highlighted (-1) either key highlights the first. -1 when no row
// is visible.
int dropdownStep(int row, int count, int direction);
// Enter: the highlighted row, or the first visible one when none is; -1 when none is visible.
int dropdownEnterRow(int row, int count);

// Layout, in pixels at the current scale.
int dropdownRowHeight();                          // R = px(36)
int dropdownHeight(int count, bool searchable);   // px(12) + R x min(count, 8) (+ px(44))
// The list opens scrolled so that the selected row is the fourth visible one.
float dropdownInitialScroll(int selected);
// After an arrow key: the offset moved so the row's top lies between offset and offset + px(238).
float dropdownKeepInView(float offset, int row);
// The offset clamped to 0..(rows x R - viewport height).
float dropdownClampScroll(float offset, int rows, int viewportHeight);
