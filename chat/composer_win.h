// The composer's window side, shared by its painter, popups and keys (composer_*_win.cpp).
#pragma once

#include <windows.h>

#include <string>

#include "chat/composer.h"
#include "ui/rect.h"

// The composer field's text (UTF-16, CR LF) and selection as the window holds them.
struct ComposerField {
    std::u16string text;
    size_t selStart = 0, selEnd = 0;
    bool focused = false;
};
ComposerField readComposer();
// Puts an edit result into the field as one undoable replacement, then selects as it says.
void applyToComposer(const EditResult& r);
// The selected emoji suggestion (or `index`) replaces the typed ":name".
void insertSuggestion(int index = -1);
// A format of the toolbar or menu on the composer's selection.
void formatComposer(const TextFormat& f);

// The floating parts, queued with deferPaint: the emoji suggestions above the composer box and
// the toolbar over a selection. `area` is the chat body they stay inside.
void deferComposerPopups(const Rect& box, const Rect& area);

// Right-click in a field: the rows that apply, at the pointer (Format and Insert emoji only in
// the composer).
void fieldContextMenu(int slot);
// The composer's procedure: Enter, Shift+Enter, Up, Esc, the suggestion keys, pasting a picture,
// the menu and the wheel. Installed through fieldHook.
bool composerFieldHook(int slot, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
// A bitmap on the clipboard (and no text) saved as a PNG in the temporary folder and attached;
// false when the clipboard holds none.
bool pasteClipboardPicture(HWND owner);

// Sets the field hook, the composer's focus hook and the typing timer's start. Called once at
// start.
void installComposerHooks();
