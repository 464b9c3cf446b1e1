// The real Parlenza.exe under Wine: one instance per session with the hand-over, and the data
// folder and settings file it reads. The client is pointed at a closed port, so no server is
// needed.
#include "win_support.h"
#include "client_process_win.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The colour on screen inside the window's client area at (x, y).
COLORREF clientPixel(HWND w, int x, int y) {
    POINT p{x, y};
    ClientToScreen(w, &p);
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return c;
}

TEST(SingleInstance, SecondStartBringsTheFirstForwardAndEndsWithZero) {
    TempAppData appData;
    const int port = closedPort();
    Client first(port);
    ASSERT_TRUE(first.pi.hProcess);
    HWND w = first.window();
    ASSERT_TRUE(w) << "the first instance shows its window";
    ShowWindow(w, SW_MINIMIZE);

    const ULONGLONG start = GetTickCount64();
    Client second(port);
    ASSERT_TRUE(second.pi.hProcess);
    EXPECT_EQ(second.exitCode(10000), 0u);
    const ULONGLONG took = GetTickCount64() - start;
    EXPECT_GE(took, 1500u) << "it waits for the other instance to end first";
    EXPECT_LT(took, 8000u);
    EXPECT_TRUE(first.running());
    EXPECT_FALSE(IsIconic(w)) << "the first window is restored";

    // On the sign-in screen the close button quits, also with "close to tray" on.
    PostMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(first.exitCode(10000), 0u);
}

TEST(SingleInstance, StartWhileTheFirstQuitsCarriesOnAsTheOnlyOne) {
    TempAppData appData;
    const int port = closedPort();
    Client first(port);
    HWND w = first.window();
    ASSERT_TRUE(w);
    Client second(port);
    Sleep(400);  // the second one is waiting for the first
    PostMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(first.exitCode(10000), 0u);
    HWND next = second.window();
    ASSERT_TRUE(next) << "the second instance takes over";
    EXPECT_NE(next, w);
    PostMessageW(next, WM_CLOSE, 0, 0);
    EXPECT_EQ(second.exitCode(10000), 0u);
}

TEST(DataFolder, CreatedAtStartAndItsSettingsFileApplied) {
    TempAppData appData;
    std::filesystem::remove_all(appData.path / "Parlenza");
    Client plain(closedPort());
    HWND w = plain.window();
    ASSERT_TRUE(w);
    EXPECT_TRUE(std::filesystem::is_directory(appData.path / "Parlenza"));
    PostMessageW(w, WM_CLOSE, 0, 0);
    ASSERT_EQ(plain.exitCode(10000), 0u);

    // The Light theme from settings.ini paints the sign-in backdrop light.
    std::ofstream(appData.file("settings.ini"), std::ios::binary) << "theme=2\naccent=3\n";
    Client light(closedPort());
    w = light.window();
    ASSERT_TRUE(w);
    const COLORREF lightRail = RGB(0xF2, 0xF3, 0xF5);
    COLORREF seen = 0;
    for (int i = 0; i < 100 && (seen = clientPixel(w, 3, 3)) != lightRail; ++i) Sleep(50);
    EXPECT_EQ(seen, lightRail);
    PostMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(light.exitCode(10000), 0u);
}

}  // namespace
