// Program entry: start-up in a fixed order, the message loop, and the orderly shutdown.
#include <winsock2.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "app/command_line.h"
#include "app/packet_filter.h"
#include "base/settings.h"
#include "base/startup_trace.h"
#include "app/shell_win.h"
#include "app/startup_win.h"
#include "net/net.h"
#include "session/auth_state.h"
#include "ui/fonts.h"
#include "ui/theme.h"
#include "ui/ui_context.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    startTraceIfAsked();
    // A self-update leaves the previous executable beside this one.
    const std::wstring exe = exePath();
    if (!exe.empty()) DeleteFileW((exe + L".old").c_str());

    HANDLE instanceMutex = nullptr;
    if (!claimSingleInstance(instanceMutex)) return 0;
    traceStep("single instance mutex");

    setDpiAwareness();
    traceStep("DPI awareness");

    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    traceStep("Winsock");
    // OpenSSL is initialised by the network thread (Net::start), after the window is shown.
    Gdiplus::GdiplusStartupInput gdiplusInput;
    ULONG_PTR gdiplusToken = 0;
    Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr);
    traceStep("GDI+");

    loadSettings();
    traceStep("settings");
    applyTheme(settings.theme, settings.accent, settings.ctheme, settings.caccent);
    keepSignedIn = settings.keep;
    traceStep("theme");

    if (!exe.empty()) loadFontFolder(folderOf(exe) + L"\\fonts");
    chooseFaces();
    traceStep("fonts");

    reduceMotion = computeReduceMotion();

    std::string host = Net::host();
    int port = Net::port();
    applyServerArguments(commandLineArgs(), host, port);
    Net::setServer(host, port);

    if (settings.game) SetPriorityClass(GetCurrentProcess(), BELOW_NORMAL_PRIORITY_CLASS);

    appIcons = loadAppIcons(instance);
    traceStep("icons");
    registerWindowClasses(instance);
    wireHooks();
    wireModalHooks();
    traceStep("window classes");
    HWND hwnd = createMainWindow(instance);
    if (!hwnd) return 1;
    reapplyWindowTheme();
    traceStep("window creation");
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    startTick = GetTickCount();
    traceStep("window shown");

    Net::packetFilter = mediaPacketFilter;
    Net::setWindow(hwnd);
    Net::start();
    traceStep("network start");

    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }

    // The network thread stops before GDI+ and Winsock go, so nothing can still post or draw.
    Net::stop();
    Gdiplus::GdiplusShutdown(gdiplusToken);
    WSACleanup();
    if (instanceMutex) CloseHandle(instanceMutex);
    return 0;
}
