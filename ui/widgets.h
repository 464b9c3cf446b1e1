// The reusable controls, drawn with the primitives of the painter and wired through regions of
// the current surface. Each is a plain function called during a frame; none keeps state between
// frames except keyed animation values, popup windows and the native text fields.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/colour.h"
#include "ui/rect.h"

enum BtnKind : int { BtnSecondary = 0, BtnPrimary = 1, BtnGhost = 2, BtnDanger = 3, BtnSuccess = 4 };

// Labels are UTF-8 throughout.
void button(const Rect& r, std::string_view label, int kind, std::function<void()> onClick, int icon = 0,
            bool enabled = true);
void iconButton(const Rect& r, int icon, std::function<void()> onClick, bool active = false, Colour colour = 0,
                std::string_view tooltipText = {}, float iconSize = 18);
// The confirm button (right edge 24 left of the dialog's) and, with a cancel label, a ghost
// cancel button that closes the dialog.
void modalButtons(const Rect& dialog, int top, std::string_view label, int kind, std::function<void()> onConfirm,
                  std::string_view cancelLabel = "Cancel");
void selectBox(const Rect& r, std::string_view text, std::function<void()> onClick);
// font < 0: fontSmall.
void checkbox(const Rect& r, bool checked, std::string_view label, std::function<void()> onClick, int font = -1);
void segmented(const Rect& r, const std::vector<std::string>& labels, int selected, std::function<void(int)> onSelect);
// colour 0: accent.
void slider(const Rect& r, float value, std::function<void(float)> onChange, Colour colour = 0);
// colour as 0xRRGGBB or -1 (off); onChange gets 0xRRGGBB. Returns the height used.
int colourEditor(int x, int y, int width, int colour, std::function<void(int)> onChange);
void statusDot(float cx, float cy, float r, std::string_view status, Colour background);
void toggle(const Rect& r, bool on, std::function<void()> onClick);
// One settings line with a switch; returns the y of the next row.
int settingRow(int x, int y, int width, std::string_view title, std::string_view description, bool on,
               std::function<void()> onClick);
void chip(const Rect& r, std::string_view label, bool active, std::function<void()> onClick);

// One entry of a context menu.
struct MenuItem {
    std::string label;
    int icon = 0;
    std::function<void()> action;
    bool danger = false;
    bool separator = false;
    bool checkbox = false;
    bool checked = false;
    bool keepOpen = false;
    bool header = false;
    bool presence = false;  // leading presence dot; the label names the status
    Colour dotColour = 0;   // 0 = none
    int group = 0;          // consecutive items of one non-zero group scroll as a block of 5 rows
};

// One entry of a dropdown list.
struct DdItem {
    std::string label;
    std::string detail;  // right-aligned, also searched
    int flag = -1;       // flag sprite cell, -1 = none
    int icon = 0;
    Colour dotColour = 0;
    std::function<void()> action;
};

// Screen coordinates.
void openMenu(std::vector<MenuItem> items, int screenX, int screenY);
void openMenuAtCursor(std::vector<MenuItem> items);
// anchor in main-window client pixels; width in pixels.
void openDropdown(std::vector<DdItem> items, const Rect& anchor, int width, bool searchable, int selected);

struct Point {
    int x = 0, y = 0;
};
// Where a popup of the size goes beside the anchor (screen pixels), inside the work area.
Point placeBeside(const Rect& anchorScreen, int width, int height, bool sideways);
// The same inside a given work area (portable): below the anchor (above it without room), or
// sideways to its right (left without room); then 4 px inside the work area.
Point placeBesideIn(const Rect& work, const Rect& anchorScreen, int width, int height, bool sideways);

// The confirmation dialog (kind 5) over the open dialog, if any.
void confirm(std::string title, std::string text, std::string buttonLabel, bool danger, bool needsPassword,
             std::function<void()> onConfirm);
// The confirmation's confirm action (its button and Enter in its fields): with a password
// needed and slot 11 empty, the error line becomes "Enter your password." and nothing runs;
// otherwise the error is cleared and the callback runs.
void confirmSubmit();

// The standard file dialogs, owned by the main window. Paths are UTF-16; empty when cancelled.
std::wstring chooseImageFile();
// Writes the byte-order mark and the content; toasts "Saved" or "Couldn't write that file.".
void saveTextFile(std::string_view content, std::wstring_view defaultName);
// The save dialog of a text file (asks before overwriting); empty when cancelled.
std::wstring chooseTextFileToSave(std::wstring_view defaultName);
// The writing part of saveTextFile: EF BB BF and the content; true when every byte was written.
bool writeTextFileWithBom(const std::wstring& path, std::string_view content);
