// The native text fields of the main window. Each field's window is made the first time a
// frame places it (or code asks for it through `ensureField`), hidden, and placed by the
// painters every frame through `field`; after the frame they are shown, moved or hidden.
// Their texts are mirrored into the portable slot store (ui/slot_text.h), which the logic reads
// and writes; a text changed there is copied back into the window after the next frame.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/slot_text.h"
#include "ui/colour.h"
#include "ui/rect.h"

constexpr int kEditSlotCount = kSlotCount;
constexpr int kEditIdBase = 100;  // control id of slot 0

struct EditSlot {
    HWND hwnd = nullptr;    // null until the field is first placed or asked for
    bool placed = false;    // a painter placed it during the current frame
    bool shown = false;
    bool multiline = false;
    bool password = false;
    bool revealed = false;  // password shown in clear
    Rect placedRect, shownRect;
    std::function<void()> onEnter;
    Colour background = 0;  // of the last frame, 0 = default
    int font = 0;           // font table role
};

extern EditSlot editSlots[kEditSlotCount];
extern std::vector<int> tabOrder;  // slots in placing order during the last frame

// WM_CREATE of the main window: the fields' table (style flags and fonts), no windows yet; they
// are made in `parent` on first use.
void createEditSlots(HWND parent);
// The field's window, made now with its style, limit, cue banner, password character, font
// and the store's text when it has none yet; null for a slot out of range or before
// createEditSlots.
HWND ensureField(int slot);
// The grey hint an empty field shows ("" for none).
const wchar_t* fieldCue(int slot);
// Called with each field's window as it is made (the shell themes the multi-line ones).
extern std::function<void(int slot, HWND hwnd)> fieldCreated;
// After a DPI change: the fields made so far get their fonts again.
void refontEditSlots();
// Start of a frame: nothing placed, empty tab order.
void beginEditFrame();
// A painter places a field's window at `inner` for this frame.
void placeEditSlot(int slot, const Rect& inner, std::function<void()> onEnter);
// After the frame: make the windows of fields placed for the first time; show, move and hide
// them; reload texts changed by the logic; the focus request (kept until its field is shown).
void syncEditSlots();
// WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC: the brush for a field, or null when `child` is none.
HBRUSH editSlotColours(HWND child, HDC dc);
// WM_COMMAND EN_CHANGE from a field: the new text goes to the slot store. Returns the slot,
// -1 for another control.
int editSlotChanged(HWND child);
// Slot of a window, -1 when it is not a field.
int editSlotOf(HWND child);
bool slotHasFocus(int slot);
void focusSlot(int slot);  // after the next frame

// UTF-8 text of a field (line breaks as the field holds them, CR LF).
std::string fieldText(int slot);
// Bare LF become CR LF.
void setFieldText(int slot, std::string_view utf8);
void clearFields(std::initializer_list<int> slots);
// Password fields shown in clear or hidden again.
void setRevealed(int slot, bool revealed);

// The field widget: background, focus ring and outline, and the native window inside (or its
// text drawn plainly beneath a dialog or outside the clip). background 0 = default.
void field(int slot, const Rect& r, std::function<void()> onEnter, Colour background = 0, int rightPadding = 0);
// The eye button at the right of a password field; toggles every listed slot together.
void eyeButton(const Rect& fieldRect, std::initializer_list<int> slots);

// Keyboard shared by the main window and the fields (Ctrl+comma, Escape, push-to-talk capture
// and the popups come first); true when handled. Set by the shell.
extern std::function<bool(HWND from, UINT msg, WPARAM wp, LPARAM lp)> fieldShortcut;

// A feature's own handling of one field (the composer's keys, paste and menu): it sees the
// field's messages first, after the shortcuts above for keys and characters, and returns true
// with `result` set when it took the message. Set once at start; empty takes nothing.
extern std::function<bool(int slot, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)> fieldHook;
// What a field does with a message without the hooks (the edit control's own handling).
LRESULT callFieldDefault(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
