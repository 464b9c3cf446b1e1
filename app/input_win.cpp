// Keyboard shortcuts shared by the main window and its text fields, the push-to-talk key
// capture, dropped files, Game Mode's window side and the media threads' notices.
#include "app/shell_win.h"

#include <string>
#include <vector>

#include "app/game_mode.h"
#include "app/ptt_capture.h"
#include "base/settings.h"
#include "chat/composer_hooks.h"
#include "app/shell_win.h"
#include "session/auth_state.h"
#include "state/client_state.h"
#include "ui/edit_slots.h"
#include "ui/icons.h"
#include "ui/modal.h"
#include "ui/overlay_win.h"
#include "ui/theme.h"
#include "ui/toast_win.h"

bool settingsDialogOpen = false;

namespace {

bool signedIn() { return authStep == AuthStep::SignedIn; }

}  // namespace

// With no capture running this returns false at once and the message goes on as usual; otherwise
// the message is mapped to a capture input.
bool capturePushToTalk(UINT msg, WPARAM wp) {
    if (!pttCapture) return false;
    CaptureInput input = CaptureInput::Other;
    switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: input = CaptureInput::KeyDown; break;
    case WM_MBUTTONDOWN: input = CaptureInput::MiddleButton; break;
    case WM_XBUTTONDOWN: input = HIWORD(wp) == XBUTTON1 ? CaptureInput::SideButton1 : CaptureInput::SideButton2; break;
    case WM_KEYUP:
    case WM_SYSKEYUP: input = CaptureInput::KeyUp; break;
    case WM_CHAR:
    case WM_SYSCHAR: input = CaptureInput::Character; break;
    default: break;
    }
    // Only inputs that end the capture repaint; key-ups and characters are just swallowed.
    const bool ending = input == CaptureInput::KeyDown || input == CaptureInput::MiddleButton ||
                        input == CaptureInput::SideButton1 || input == CaptureInput::SideButton2;
    const bool taken = takePttCapture(input, int(wp));
    if (taken && ending) invalidate();
    return taken;
}

// The push-to-talk capture sees the message first, then open popups, then the fixed shortcuts;
// true means the message is handled.
bool shortcutKey(HWND from, UINT msg, WPARAM wp, LPARAM) {
    if (capturePushToTalk(msg, wp)) return true;
    if (msg == WM_CHAR) return overlayChar(wchar_t(wp));
    if (msg != WM_KEYDOWN) return false;
    if (overlayKeyDown(int(wp))) return true;
    // GetKeyState is negative while Control is held; when not signed in, Ctrl+comma is still
    // swallowed.
    if (wp == VK_OEM_COMMA && GetKeyState(VK_CONTROL) < 0) {
        if (signedIn()) openModal(kModalUserSettings);
        return true;
    }
    if (wp == VK_ESCAPE) {
        if (escapeClosesModal()) closeModal();
        // Read after the close, so Escape counts as handled only while a dialog is still open.
        return modal.modalKind != 0;
    }
    // Tab on the main window itself focuses the first shown field in tabOrder; Tab in a field
    // falls through.
    if (wp == VK_TAB && from == mainWindow) {
        for (int slot : tabOrder)
            if (editSlots[slot].shown) {
                SetFocus(editSlots[slot].hwnd);
                return true;
            }
    }
    return false;
}

void dropFiles(HDROP drop) {
    std::vector<std::wstring> paths;
    // The index 0xFFFFFFFF asks only for the number of dropped files.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        wchar_t path[520];
        if (DragQueryFileW(drop, i, path, 520) > 0) paths.emplace_back(path);
    }
    // DragFinish releases the drop handle, so every path is copied out before it.
    DragFinish(drop);
    if (composerHooks.attachFiles && !paths.empty()) composerHooks.attachFiles(paths);
    // Even when no files came through, a signed-in user with an open channel ends up in the
    // composer.
    if (signedIn() && clientState.currentChannel != 0) focusSlot(SlotComposer);
    invalidate();
}

void setGameMode(bool on) {
    const GameModeNotice notice = applyGameMode(on);
    // The window side that applyGameMode leaves out: priority and trim; turning Game Mode off
    // restores normal priority and trims nothing.
    SetPriorityClass(GetCurrentProcess(), on ? BELOW_NORMAL_PRIORITY_CLASS : NORMAL_PRIORITY_CLASS);
    if (on) trimWorkingSet();
    showToast(notice.title, notice.body, accent, IcGamepad, 4500);
    invalidate();
}

void mediaEvent(WPARAM what) {
    switch (what) {
    case MediaMicFailed:
        showToast("No microphone found", "You can still listen. Check Windows sound settings.", colWarning, IcMicOff,
                  6000);
        break;
    case MediaSpeakersFailed:
        // A speaker failure is only reported while in a voice channel or with the settings dialog
        // open.
        if (clientState.voiceChannel != 0 || settingsDialogOpen)
            showToast("No speakers found", "Check Windows sound settings, then rejoin.", colWarning, IcVolume1, 6000);
        break;
    // A new screen frame only needs a repaint.
    case MediaScreenFrame: invalidate(); break;
    default: break;
    }
}
