// The floor for the start-up benchmark: the least a Win32 program built with the same
// toolchain does to show a window. It creates a window of the client's size, paints one frame
// (a filled client area) and publishes "ParlenzaFirstFrameMs" the way the client does; then it
// idles until closed or hidden. Hidden, it trims its working set as the client does in the tray.
#include <windows.h>

#include "app/first_frame_win.h"

namespace {

LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH brush = CreateSolidBrush(RGB(0x1e, 0x1f, 0x22));
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        noteFirstFrame(hwnd);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_SHOWWINDOW:
        if (!wp) SetProcessWorkingSetSize(GetCurrentProcess(), SIZE_T(-1), SIZE_T(-1));
        break;
    case WM_DESTROY:
        RemovePropW(hwnd, L"ParlenzaFirstFrameMs");
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"ParlenzaBareWindow";
    if (!RegisterClassExW(&wc)) return 1;
    // The client's size: 1320 x 840 at the screen's scale, centred in the work area.
    HDC screen = GetDC(nullptr);
    const float s = float(GetDeviceCaps(screen, LOGPIXELSX)) / 96.0f;
    ReleaseDC(nullptr, screen);
    RECT work{0, 0, 1280, 800};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int workW = int(work.right - work.left), workH = int(work.bottom - work.top);
    const int w = int(1320 * s) < workW - 40 ? int(1320 * s) : workW - 40;
    const int h = int(840 * s) < workH - 40 ? int(840 * s) : workH - 40;
    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"Bare window", WS_OVERLAPPEDWINDOW,
                                work.left + (workW - w) / 2, work.top + (workH - h) / 2, w, h, nullptr, nullptr,
                                instance, nullptr);
    if (!hwnd) return 1;
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return 0;
}
