/*
 * Runs the main window: it registers the main and overlay window classes, sizes the main window to
 * the screen, and routes its messages to the pointer, keyboard, edit-slot, network, timer and tray
 * handlers. WM_CREATE sets mainWindow, the UI scale, the fonts and the edit slots before anything
 * else uses them. registerWindowClasses must run before createMainWindow, and appIcons must hold
 * icons before the classes are registered. mainUi carries the hit regions and pointer state for
 * every mouse handler. backBuffer holds the painted frame; it is freed whenever the window is
 * hidden, minimised or destroyed, and rebuilt by the next paint.
 */
#include <windowsx.h>

#include <algorithm>

#include "app/auto_idle.h"
#include "app/first_frame_win.h"
#include "base/settings.h"
#include "base/stack_trim.h"
#include "base/startup_trace.h"
#include "app/shell_win.h"
#include "chat/chat_hooks.h"
#include "chat/composer.h"
#include "dialogs/dialogs.h"
#include "net/net.h"
#include "session/auth.h"
#include "state/typing.h"
#include "dispatch/dispatch.h"
#include "ui/cross_fade_win.h"
#include "ui/edit_slots.h"
#include "ui/fonts.h"
#include "ui/modal.h"
#include "ui/overlay_win.h"
#include "ui/pointer.h"
#include "ui/scroll.h"
#include "ui/theme.h"
#include "ui/timers.h"
#include "ui/toast_win.h"
#include "ui/units.h"

UiContext mainUi;
bool quitting = false;
AppIcons appIcons;
DWORD startTick = 0;

namespace {

BackBuffer backBuffer;

// GetDpiForWindow is looked up by name, so the program still starts where user32 lacks it;
// otherwise the screen's DPI is used. For example, 144 DPI gives a uiScale of 144 / 96 = 1.5.
UINT windowDpi(HWND hwnd) {
    using GetDpi = UINT(WINAPI*)(HWND);
    static auto getDpi = reinterpret_cast<GetDpi>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpi) return getDpi(hwnd);
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(nullptr, dc);
    return UINT(dpi);
}

void idleCheck() {
    LASTINPUTINFO last{sizeof last, 0};
    if (!GetLastInputInfo(&last)) return;
    // The subtraction is done in unsigned DWORDs, so it stays correct when the tick counter wraps:
    // a last input at 4294967196 and a tick of 100 give 200 ms.
    if (autoIdleCheck(GetTickCount() - last.dwTime)) invalidate();
}

// The hand over regions that act, the arrow elsewhere.
bool setCursor() {
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(mainWindow, &p);
    const int hit = hitTest(mainUi, p.x, p.y);
    bool hand = false;
    // A hit on arrowRegion keeps the arrow even when that region acts; any other region shows the
    // hand only if it has a click or drag handler.
    if (hit >= 0 && hit != mainUi.arrowRegion) {
        const HitRegion& r = mainUi.regions[size_t(hit)];
        hand = bool(r.onClick) || bool(r.onDrag);
    }
    SetCursor(LoadCursorW(nullptr, hand ? IDC_HAND : IDC_ARROW));
    // Returning true tells Windows the cursor is set, so the default handling does not replace it.
    return true;
}

void mouseMove(HWND hwnd, int x, int y) {
    // A TME_LEAVE request lasts only until one WM_MOUSELEAVE, so it is armed again on any move
    // while the UI counts the mouse as outside.
    if (!mainUi.mouseInside) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
        TrackMouseEvent(&track);
    }
    UiScope scope(mainUi);
    if (pointerMove(mainUi, x, y)) invalidate();
}

// Menus, cards and panels, and with them the tooltip on deactivation, moves and hiding.
constexpr unsigned kPressCloses = OverlayMenu | OverlayCard | OverlayPanel;
constexpr unsigned kHideCloses = kPressCloses | OverlayTooltip;

void leftDown(HWND hwnd, int x, int y) {
    closeOverlays(kPressCloses);
    // Capture keeps WM_LBUTTONUP coming to this window when the button is released outside it;
    // that handler releases the capture.
    SetCapture(hwnd);
    UiScope scope(mainUi);
    const int hit = pointerDown(mainUi, x, y);
    // A click on a region keeps the caret in the composer while it is shown; anything else
    // takes the focus away from the fields (a field's own region gives it back at once).
    if (hit < 0 || !editSlots[SlotComposer].shown) SetFocus(hwnd);
    invalidate();
}

void wheel(HWND hwnd, WPARAM wp, LPARAM lp) {
    // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages.
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    ScreenToClient(hwnd, &p);
    closeOverlays(kPressCloses);
    if (scrollWheel(p.x, p.y, GET_WHEEL_DELTA_WPARAM(wp), float(px(90)))) {
        requestFrame();
        invalidate();
    }
}

// A multi-line field, as it is made, joins the ones whose scroll bars follow the theme.
void fieldMade(int slot, HWND field) {
    if (slot < 0 || slot >= kEditSlotCount || !editSlots[slot].multiline) return;
    multilineFields.push_back(field);
    using SetTheme = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
    // Resolved once, on the first multi-line field; later fields reuse the pointer.
    static const SetTheme setTheme = [] {
        HMODULE module = LoadLibraryW(L"uxtheme.dll");
        return module ? reinterpret_cast<SetTheme>(reinterpret_cast<void*>(GetProcAddress(module, "SetWindowTheme")))
                      : nullptr;
    }();
    if (setTheme) setTheme(field, isLight ? L"Explorer" : L"DarkMode_Explorer", nullptr);
}

void netPackets() {
    // Every queued packet is taken in one call and dispatched on the window's thread, in the order
    // takeIncoming returns them.
    for (const Pkt& p : Net::takeIncoming()) dispatchPacket(p);
}

}  // namespace

void trimWorkingSet() {
    // Setting both sizes to SIZE_T(-1) asks Windows to remove as many pages as it can from the
    // working set.
    SetProcessWorkingSetSize(GetCurrentProcess(), SIZE_T(-1), SIZE_T(-1));
    releaseUnusedStack();  // what Wine, which ignores the call above, still lets go
}

void crossFade() {
    // The fade runs only while a modal is open (modalKind not 0), motion is allowed and the window
    // is shown; it starts from backBuffer.
    if (reduceMotion || modal.modalKind == 0 || !IsWindowVisible(mainWindow)) return;
    startCrossFade(backBuffer, GetTickCount());
    requestFrame();
}

bool registerWindowClasses(HINSTANCE instance) {
    // Popup windows (menus, cards, tooltips, toasts) use this class with their own procedure.
    WNDCLASSEXW overlay = {};
    overlay.cbSize = sizeof overlay;
    overlay.lpfnWndProc = overlayWindowProc;
    overlay.hInstance = instance;
    overlay.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    overlay.lpszClassName = L"ParlenzaOverlay";
    // Only the main class's registration decides the return value.
    RegisterClassExW(&overlay);

    WNDCLASSEXW main = {};
    main.cbSize = sizeof main;
    // CS_DBLCLKS makes WM_LBUTTONDBLCLK arrive, and the procedure treats it as a press.
    main.style = CS_DBLCLKS;
    main.lpfnWndProc = mainWindowProc;
    main.hInstance = instance;
    main.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    main.hIcon = appIcons.large;
    main.hIconSm = appIcons.small;
    main.lpszClassName = L"ParlenzaWindow";
    return RegisterClassExW(&main) != 0;
}

HWND createMainWindow(HINSTANCE instance) {
    HDC screen = GetDC(nullptr);
    // The window does not exist yet, so the screen DPI sets the scale. At 1.5 on a 1920 by 1040
    // work area, the width is min(1980, 1880) = 1880 and the height is min(1260, 1000) = 1000,
    // placed 20 px in from the left and top.
    const float s = float(GetDeviceCaps(screen, LOGPIXELSX)) / 96.0f;
    ReleaseDC(nullptr, screen);
    // Used only when the work area cannot be read.
    RECT work{0, 0, 1280, 800};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int workW = int(work.right - work.left), workH = int(work.bottom - work.top);
    const int w = std::min(int(1320 * s), workW - 40);
    const int h = std::min(int(840 * s), workH - 40);
    return CreateWindowExW(0, L"ParlenzaWindow", L"Parlenza", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                           work.left + (workW - w) / 2, work.top + (workH - h) / 2, w, h, nullptr, nullptr, instance,
                           nullptr);
}

LRESULT CALLBACK mainWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE:
        // WM_CREATE arrives inside CreateWindowExW, before it returns the handle, so the global is
        // set here for everything called from now on.
        mainWindow = hwnd;
        mainSurface = &mainUi;
        uiScale = float(windowDpi(hwnd)) / 96.0f;
        createFonts();
        createEditSlots(hwnd);  // each field's window is made when first shown
        // Field windows are made later, when first shown, and report through these hooks, so the
        // hooks must be set before any field is shown.
        fieldCreated = fieldMade;
        fieldShortcut = shortcutKey;
        traceStep("text fields");
        // The terms document fills its field when its dialog first opens (dialogs/).
        // Files may be dropped on the window (set as the shell would, without loading it).
        SetWindowLongPtrW(hwnd, GWL_EXSTYLE, GetWindowLongPtrW(hwnd, GWL_EXSTYLE) | WS_EX_ACCEPTFILES);
        SetTimer(hwnd, TIMER_IDLE, kIdleCheckMs, nullptr);
        return 0;
    case WM_DESTROY:
        // A window's properties have to be removed before the window is destroyed.
        RemovePropW(hwnd, L"ParlenzaFirstFrameMs");
        removeTrayIcon();
        closeOverlays(kOverlayAll);
        freeBackBuffer(backBuffer);
        // Ends the message loop; destroying the window quits the program, while closing it may
        // only hide it.
        PostQuitMessage(0);
        return 0;
    case WM_SHOWWINDOW:
        // Hidden (in the notification area): the back buffer goes until the next frame.
        if (!wp) {
            freeBackBuffer(backBuffer);
            releasePaintCaches();
            trimWorkingSet();
        }
        break;
    case WM_SIZE:
        // Minimising frees the same memory as hiding; the toast positions and a repaint follow
        // every size change.
        if (wp == SIZE_MINIMIZED) {
            closeOverlays(kHideCloses);
            freeBackBuffer(backBuffer);
            releasePaintCaches();
            trimWorkingSet();
        }
        positionToasts(authStep == AuthStep::SignedIn);
        invalidate();
        return 0;
    case WM_MOVE:
        closeOverlays(kHideCloses);
        positionToasts(authStep == AuthStep::SignedIn);
        return 0;
    case WM_ACTIVATE:
        // Coming to the front counts as reading the open channel.
        if (LOWORD(wp) != WA_INACTIVE && authStep == AuthStep::SignedIn) {
            ackCurrentChannel();
            invalidate();
        }
        break;  // the default handling gives the window the keyboard focus
    case WM_ACTIVATEAPP:
        // wp is FALSE when another application becomes active.
        if (!wp) closeOverlays(kHideCloses);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
        if (shortcutKey(hwnd, msg, wp, lp)) return 0;
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (capturePushToTalk(msg, wp)) return 0;
        break;
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
        // A handled X-button press must return TRUE; a handled middle-button press returns 0.
        if (capturePushToTalk(msg, wp)) return msg == WM_XBUTTONDOWN;
        break;
    case WM_COMMAND:
        if (HIWORD(wp) == EN_CHANGE) {
            const int slot = editSlotChanged(reinterpret_cast<HWND>(lp));
            if (slot == SlotRegUsername) {  // the new username: checked once typing pauses
                usernameEdited();
                // Setting the timer again with the same id restarts it, so the check runs
                // kUsernameCheckMs after the last keystroke; the timer handler kills it, so it
                // fires once.
                SetTimer(hwnd, TIMER_USERNAME, kUsernameCheckMs, nullptr);
            }
            if (slot == SlotComposer) composerTextChanged();  // a typing notice when due
            if (slot >= 0) invalidate();  // meters and match marks follow the text
            return 0;
        }
        break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        // When the edit slots give no brush, the default colours apply.
        if (HBRUSH brush = editSlotColours(reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp)))
            return reinterpret_cast<LRESULT>(brush);
        break;
    case WM_DROPFILES:
        dropFiles(reinterpret_cast<HDROP>(wp));
        return 0;
    case WM_MEDIA_EVENT:
        mediaEvent(wp);
        return 0;
    case WM_PAINT:
        // Each paint is followed, in this order, by syncing the edit fields, first-frame
        // bookkeeping, the tooltip and the toast positions.
        paintWindow(hwnd, mainUi, backBuffer, paintAll);
        syncEditSlots();
        noteFirstFrame(hwnd);
        traceFirstFrame();
        tooltipAfterFrame();
        positionToasts(authStep == AuthStep::SignedIn);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // every frame paints the whole client area
    case WM_CLOSE:
        // Closing hides to the tray only when the tray setting is on, the session is signed in and
        // no quit is under way; otherwise the window is destroyed and WM_DESTROY ends the program.
        if (settings.tray && !quitting && authStep == AuthStep::SignedIn) hideToTray();
        else DestroyWindow(hwnd);
        return 0;
    case WM_WININICHANGE:
        reduceMotion = computeReduceMotion();
        invalidate();
        return 0;
    case WM_SETCURSOR:
        // Only the client area gets the hand or the arrow; borders keep their resize cursors from
        // the default handling.
        if (LOWORD(lp) == HTCLIENT) return setCursor();
        break;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lp);
        info->ptMinTrackSize = {px(940), px(640)};
        return 0;
    }
    case WM_MOUSEMOVE:
        mouseMove(hwnd, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        leftDown(hwnd, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        return 0;
    case WM_LBUTTONUP: {
        ReleaseCapture();
        UiScope scope(mainUi);
        pointerUp(mainUi, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        invalidate();
        return 0;
    }
    case WM_RBUTTONDOWN:
        closeOverlays(kPressCloses);
        return 0;
    case WM_RBUTTONUP: {
        UiScope scope(mainUi);
        pointerRightUp(mainUi, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        invalidate();
        return 0;
    }
    case WM_MOUSELEAVE:
        pointerLeave(mainUi);
        invalidate();
        return 0;
    case WM_MOUSEWHEEL:
        wheel(hwnd, wp, lp);
        return 0;
    case WM_TIMER:
        if (wp == TIMER_FRAME) invalidate();
        else if (wp == TIMER_IDLE) idleCheck();
        else if (wp == TIMER_TOOLTIP) showTooltip();
        else if (wp == TIMER_TYPING) {
            // The typing timer stops itself once typingTick returns false.
            if (!typingTick(tickMs())) KillTimer(hwnd, TIMER_TYPING);
        }
        else if (wp == TIMER_USERNAME) {
            KillTimer(hwnd, TIMER_USERNAME);
            usernameCheckDue();
        }
        return 0;
    case WM_DPICHANGED: {
        // LOWORD(wp) is the new DPI and lp is the rectangle Windows suggests for it; fonts and
        // fields are rebuilt before the resize so the new layout paints with them.
        uiScale = float(LOWORD(wp)) / 96.0f;
        createFonts();
        refontEditSlots();
        const RECT* r = reinterpret_cast<const RECT*>(lp);
        SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        invalidate();
        return 0;
    }
    case WM_NET_PACKETS:
        netPackets();
        return 0;
    case WM_NET_STATE:
        onNetState();
        invalidate();
        return 0;
    case WM_NET_TRUST:
        openTrustQuestion();
        return 0;
    case WM_TRAY:
        // lp holds the mouse message that the notification icon received.
        onTrayMessage(lp);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}
