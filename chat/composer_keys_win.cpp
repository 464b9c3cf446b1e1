// The composer field's own procedure (keys, pasting a picture, its menu, the wheel) and the
// hooks the composer answers: its focus, the typing timer, a channel switch.
#include <windows.h>
#include <commctrl.h>

#include <ctime>
#include <string>

#include "chat/composer_hooks.h"
#include "chat/composer_state.h"
#include "chat/composer_win.h"
#include "chat/msg_store.h"
#include "session/auth_state.h"
#include "state/client_state.h"
#include "state/state_hooks.h"
#include "ui/edit_slots.h"
#include "ui/images.h"
#include "ui/paint_win.h"
#include "ui/theme.h"
#include "ui/timers.h"
#include "ui/toast_win.h"

namespace {

constexpr unsigned kTypingTickMs = 500;

void editLastOwnMessage() {
    const MsgStore* store = findMsgStore(clientState.currentChannel);
    if (!store) return;
    const int64_t id = lastOwnMessage(store->messages, clientState.me.uid);
    if (id != 0) startEdit(id);
}

bool composerKey(HWND hwnd, WPARAM key) {
    Autocomplete& ac = composerAutocomplete;
    if (ac.open()) {
        if (key == VK_TAB) {
            insertSuggestion();
            return true;
        }
        if (key == VK_DOWN || key == VK_UP) {
            moveAutocomplete(ac, key == VK_DOWN ? 1 : -1);
            invalidate();
            return true;
        }
        if (key == VK_ESCAPE) {
            dismissAutocomplete(ac);
            DWORD a = 0, b = 0;
            SendMessageW(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
            SendMessageW(hwnd, EM_SETSEL, b, b);
            invalidate();
            return true;
        }
    }
    switch (key) {
    case VK_RETURN:
        if (GetKeyState(VK_SHIFT) < 0) return false;  // the field breaks the line
        sendComposer();
        invalidate();
        return true;
    case VK_UP:
        if (GetWindowTextLengthW(hwnd) != 0) return false;  // the caret moves as usual
        editLastOwnMessage();
        invalidate();
        return true;
    case VK_ESCAPE:
        if (composerState.editingMessage != 0) leaveEditMode();
        else composerState.replyTarget = 0;
        invalidate();
        return true;
    default: return false;
    }
}

// Loads the slot's text into the field now and puts the caret at its end.
void focusComposerNow() {
    HWND h = ensureField(SlotComposer);
    if (!h) return;
    setFieldText(SlotComposer, slotText(SlotComposer));
    const int n = GetWindowTextLengthW(h);
    SendMessageW(h, EM_SETSEL, WPARAM(n), LPARAM(n));
    SendMessageW(h, EM_SCROLLCARET, 0, 0);
    if (editSlots[SlotComposer].shown) SetFocus(h);
    focusSlot(SlotComposer);
}

// A multi-line edit control draws no cue banner, so the empty composer's "Message" is drawn
// here, over the native paint, where the text would start.
LRESULT paintWithCue(HWND hwnd, WPARAM wp, LPARAM lp) {
    const LRESULT r = callFieldDefault(hwnd, WM_PAINT, wp, lp);
    RECT format{};
    SendMessageW(hwnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    HDC dc = GetDC(hwnd);
    HideCaret(hwnd);
    HGDIOBJ old = SelectObject(dc, fontHandle(editSlots[SlotComposer].font));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, textMuted);
    DrawTextW(dc, L"Message", -1, &format, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
    ShowCaret(hwnd);
    ReleaseDC(hwnd, dc);
    return r;
}

}  // namespace

bool composerFieldHook(int slot, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    result = 0;
    // Every field but a hidden password gets the same menu (a password's text never leaves it).
    if (msg == WM_CONTEXTMENU && !(editSlots[slot].password && !editSlots[slot].revealed)) {
        fieldContextMenu(slot);
        return true;
    }
    if (slot != SlotComposer) return false;
    switch (msg) {
    case WM_KEYDOWN: return composerKey(hwnd, wp);
    case WM_CHAR:
        // Enter alone was taken as a key (sending); its character must not break the line.
        return wp == L'\r' && GetKeyState(VK_SHIFT) >= 0;
    case WM_KEYUP:
    case WM_LBUTTONUP:
        invalidate();  // the selection toolbar and the suggestions follow the selection
        return false;
    case WM_PAINT:
        if (GetWindowTextLengthW(hwnd) != 0) return false;
        result = paintWithCue(hwnd, wp, lp);
        return true;
    case WM_PASTE: return pasteClipboardPicture(hwnd);
    case WM_MOUSEWHEEL:
        // The list under the pointer scrolls; the composer grows instead of scrolling.
        if (HWND parent = GetParent(hwnd)) SendMessageW(parent, msg, wp, lp);
        return true;
    default: return false;
    }
}

bool pasteClipboardPicture(HWND owner) {
    if (IsClipboardFormatAvailable(CF_UNICODETEXT)) return false;
    if (!IsClipboardFormatAvailable(CF_BITMAP) && !IsClipboardFormatAvailable(CF_DIB)) return false;
    if (!OpenClipboard(owner)) return false;
    std::string png;
    if (HBITMAP bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP))) {
        Gdiplus::Bitmap picture(bitmap, nullptr);
        if (picture.GetLastStatus() == Gdiplus::Ok) png = encodeImage(&picture, L"image/png", 100);
    }
    CloseClipboard();
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    std::optional<std::filesystem::path> path;
    if (!png.empty() && n > 0 && n <= MAX_PATH) {
        SYSTEMTIME st{};
        GetLocalTime(&st);
        std::tm t{};
        t.tm_year = st.wYear - 1900;
        t.tm_mon = st.wMonth - 1;
        t.tm_mday = st.wDay;
        t.tm_hour = st.wHour;
        t.tm_min = st.wMinute;
        t.tm_sec = st.wSecond;
        path = saveScreenshot(std::filesystem::path(temp), t, png);
    }
    if (!path) {
        errorToast("Couldn't save the pasted picture.");
        return true;
    }
    if (composerHooks.attachFiles) composerHooks.attachFiles({path->wstring()});
    invalidate();
    return true;
}

void installComposerHooks() {
    fieldHook = composerFieldHook;
    focusComposer = focusComposerNow;
    stateHooks.startTypingTimer = [] {
        if (mainWindow) SetTimer(mainWindow, TIMER_TYPING, kTypingTickMs, nullptr);
        invalidate();
    };
    // Signing out leaves nothing of the composer behind.
    authHooks.clearClientState = [before = authHooks.clearClientState] {
        if (before) before();
        composerState = {};
        composerAutocomplete = {};
        composerTyping = {};
        setSlotText(SlotComposer, "");
    };
    // Another channel: edit mode and the reply target end there.
    auto opened = stateHooks.channelOpened;
    stateHooks.channelOpened = [opened](int64_t channelId) {
        composerChannelOpened(channelId);
        if (opened) opened(channelId);
    };
}
