/*
 * Shows the main window's notification-area icon while the window is hidden and handles clicks on
 * it. hideToTray hides the window and adds the icon, and restoreWindow shows the window and
 * removes the icon, so the icon exists only while the window is away. A left click or double click
 * restores the window; a right click opens a menu that is built again each time from settings and
 * clientState. trayData and trayIconShown are the shared state that keep each add paired with its
 * delete.
 */
#include "base/settings.h"
#include "app/shell_win.h"
#include "state/client_state.h"
#include "ui/overlay_win.h"

#include <shellapi.h>

namespace {

bool trayIconShown = false;
// Kept after NIM_ADD because NIM_DELETE finds the icon by the same hWnd and uID.
NOTIFYICONDATAW trayData{};

enum TrayCommand : UINT { TrayOpen = 1, TrayGameMode = 2, TrayMute = 3, TrayLeaveVoice = 4, TrayQuit = 9 };

void addTrayIcon() {
    if (trayIconShown) return;
    trayData = {};
    trayData.cbSize = sizeof trayData;
    trayData.hWnd = mainWindow;
    trayData.uID = 1;
    trayData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    trayData.uCallbackMessage = WM_TRAY;
    trayData.hIcon = appIcons.small;
    wcscpy_s(trayData.szTip, L"Parlenza");
    // A failure leaves the window reachable by starting the program again.
    trayIconShown = Shell_NotifyIconW(NIM_ADD, &trayData) != FALSE;
}

void trayMenu() {
    // The window must be in front, or the popup menu stays open when the user clicks elsewhere.
    SetForegroundWindow(mainWindow);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, TrayOpen, L"Open Parlenza");
    AppendMenuW(menu, MF_STRING | (settings.game ? MF_CHECKED : 0), TrayGameMode, L"Game Mode");
    const bool inVoice = clientState.voiceChannel != 0;
    if (inVoice) {
        AppendMenuW(menu, MF_STRING | (settings.mute ? MF_CHECKED : 0), TrayMute, L"Mute microphone");
        AppendMenuW(menu, MF_STRING, TrayLeaveVoice, L"Leave voice");
    }
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, TrayQuit, L"Quit Parlenza");
    POINT at;
    GetCursorPos(&at);
    // TPM_RETURNCMD makes the call return the chosen id instead of posting WM_COMMAND; a dismissed
    // menu returns 0, which matches no branch below.
    const UINT chosen = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0,
                                            mainWindow, nullptr));
    DestroyMenu(menu);
    if (chosen == TrayOpen) {
        restoreWindow();
    } else if (chosen == TrayGameMode) {
        setGameMode(!settings.game);
    } else if (chosen == TrayMute || chosen == TrayLeaveVoice) {
        // The hook may be unset, and then the two voice items do nothing.
        if (voiceTrayAction) voiceTrayAction(chosen == TrayMute ? VoiceToggleMute : VoiceLeave);
    } else if (chosen == TrayQuit) {
        quitting = true;
        DestroyWindow(mainWindow);
    }
}

}  // namespace

std::function<void(VoiceTrayAction)> voiceTrayAction;

void hideToTray() {
    closeOverlays(OverlayMenu | OverlayCard | OverlayPanel | OverlayTooltip);
    ShowWindow(mainWindow, SW_HIDE);  // the window's hiding frees its buffers and trims (WM_SHOWWINDOW)
    addTrayIcon();
}

void onTrayMessage(LPARAM mouseMessage) {
    switch (mouseMessage) {
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: restoreWindow(); break;
    case WM_RBUTTONUP: trayMenu(); break;
    default: break;
    }
}

void removeTrayIcon() {
    if (!trayIconShown) return;
    Shell_NotifyIconW(NIM_DELETE, &trayData);
    trayIconShown = false;
}

void restoreWindow() {
    ShowWindow(mainWindow, SW_SHOW);
    if (IsIconic(mainWindow)) ShowWindow(mainWindow, SW_RESTORE);
    SetForegroundWindow(mainWindow);
    removeTrayIcon();
}

bool isFocused() {
    return mainWindow && GetForegroundWindow() == mainWindow && IsWindowVisible(mainWindow) && !IsIconic(mainWindow);
}
