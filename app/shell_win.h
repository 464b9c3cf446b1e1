// The main window and its shell behaviours: window procedure, notification-area icon, the
// frame's layers and the hooks through which the portable code asks for them.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <shellapi.h>

#include "app/startup_win.h"
#include "ui/paint_win.h"
#include "ui/rect.h"
#include "ui/ui_context.h"

constexpr UINT WM_TRAY = WM_APP + 4;  // the notification-area icon; lParam = the mouse message
constexpr UINT WM_MEDIA_EVENT = WM_APP + 6;  // media threads; wParam says what happened
enum MediaEvent : WPARAM { MediaMicFailed = 1, MediaSpeakersFailed = 2, MediaScreenFrame = 10 };

extern UiContext mainUi;
extern bool quitting;       // "Quit Parlenza" chosen: closing destroys instead of hiding
extern AppIcons appIcons;
extern DWORD startTick;     // when the main window was first shown

// "ParlenzaOverlay" for popup windows and "ParlenzaWindow" for the main window.
bool registerWindowClasses(HINSTANCE instance);
// Centred in the work area at 1320 x 840 design units, smaller when the area is.
HWND createMainWindow(HINSTANCE instance);
LRESULT CALLBACK mainWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Shown, restored when minimised, in front; the tray icon goes.
void restoreWindow();
// The main window is in front, visible and not minimised.
bool isFocused();
// Lets the system take back what the process does not use while nobody looks at it.
void trimWorkingSet();

// Notification area: hide the window there, the icon's messages, and removal.
void hideToTray();
void onTrayMessage(LPARAM mouseMessage);
void removeTrayIcon();
// The tray menu's voice items, run by the voice session (empty until it exists).
enum VoiceTrayAction { VoiceToggleMute, VoiceLeave };
extern std::function<void(VoiceTrayAction)> voiceTrayAction;

// The frame of the main window, in its fixed layer order.
void paintAll(const Rect& client);

// Keyboard and shell input (input_win.cpp).
// Dropped files go to composerHooks.attachFiles (chat/composer_hooks.h).
extern bool settingsDialogOpen;
// The push-to-talk capture takes the message; true when it did.
bool capturePushToTalk(UINT msg, WPARAM wp);
// Shortcuts of the main window and the fields: capture, popups, Ctrl+comma, Escape, Tab.
bool shortcutKey(HWND from, UINT msg, WPARAM wp, LPARAM lp);
void dropFiles(HDROP drop);
void setGameMode(bool on);
void mediaEvent(WPARAM what);

// Connects the portable code's repaint, title and region requests to the window.
void wireHooks();

// The title bar and the multi-line fields' scroll bars follow the theme; then the window, its
// children and every popup repaint. Called at start and whenever the theme changes.
extern std::vector<HWND> multilineFields;  // registered by the text fields as they are created
void reapplyWindowTheme();

// The start-up trace (PZ_TRACE_STARTUP=1): switched on before the first step; at the first
// frame the steps and the working set go to "startup-trace.txt" in the data folder, and the
// working set 2 s later is added.
void startTraceIfAsked();
void traceFirstFrame();

// The frame on screen fades out over the next frames (closing a dialog).
void crossFade();
// The dialog slot's window side (ui/modal.h).
void wireModalHooks();
