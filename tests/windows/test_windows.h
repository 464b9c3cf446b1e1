// Windows the painter tests share: the popup window class the overlays use, a main window of a
// test's own class, a main window procedure that paints nothing itself, message pumping, and
// saving part of an off-screen frame as a PNG.
#pragma once

#include <winsock2.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <string>

#include "ui/overlay_win.h"
#include "ui/rect.h"
#include "tests/windows/win_support.h"

// Every message of this thread's windows for `ms`.
inline void pump(DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    while (GetTickCount64() < end) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// A main window whose frames the test paints into its own buffer: the window paints nothing.
inline LRESULT CALLBACK quietMainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ERASEBKGND) return 1;
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// The class of the popup windows (menus, cards, tooltips, toasts), as the program registers it.
inline void registerOverlayClass() {
    WNDCLASSW overlay{};
    overlay.lpfnWndProc = overlayWindowProc;
    overlay.hInstance = GetModuleHandleW(nullptr);
    overlay.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    overlay.lpszClassName = L"ParlenzaOverlay";
    RegisterClassW(&overlay);
}

// A window titled "Parlenza" of the class `className` with the procedure `proc`, not shown.
inline HWND createTestMainWindow(const wchar_t* className, WNDPROC proc, int x, int y, int width, int height) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW main{};
    main.lpfnWndProc = proc;
    main.hInstance = instance;
    main.lpszClassName = className;
    RegisterClassW(&main);
    return CreateWindowExW(0, className, L"Parlenza", WS_OVERLAPPEDWINDOW, x, y, width, height, nullptr, nullptr,
                           instance, nullptr);
}

// The part `r` of what `source` holds, as a PNG at `path`: written under a temporary name and
// then renamed, so a script waiting for the file never reads half of it. True when written.
inline bool savePartAsPng(HDC source, const Rect& r, const std::wstring& path) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP copy = CreateCompatibleBitmap(screen, r.width(), r.height());
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, copy);
    BitBlt(dc, 0, 0, r.width(), r.height(), source, r.left, r.top, SRCCOPY);
    SelectObject(dc, old);
    DeleteDC(dc);
    CLSID png;
    bool ok = pngEncoder(png);
    const std::wstring partial = path + L".part";
    if (ok) {
        Gdiplus::Bitmap image(copy, nullptr);
        ok = image.Save(partial.c_str(), &png, nullptr) == Gdiplus::Ok;
    }
    DeleteObject(copy);
    return ok && MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}
