// The real Parlenza.exe's start-up trace under Wine: with PZ_TRACE_STARTUP=1 every step is
// listed in the start-up order with the working set at the first frame and 2 s later; without
// it no file appears. And the toasts' placement schedule, which keeps an idle window idle while
// toasts are queued.
#include "win_support.h"
#include "client_process_win.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ui/toasts.h"

namespace {

struct Step {
    long long ms;
    std::string name;
};

// Read with every kind of sharing and closed at once: a replace that collides with the read
// fails (Wine refuses any replace of an open file), and the client then tries again.
std::vector<Step> readTrace(const std::filesystem::path& file) {
    std::vector<Step> steps;
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return steps;
    std::string text;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) text.append(buf, got);
    CloseHandle(h);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        Step s{-1, {}};
        words >> s.ms;
        std::getline(words >> std::ws, s.name);
        steps.push_back(s);
    }
    return steps;
}

int indexOf(const std::vector<Step>& steps, const std::string& prefix) {
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].name.rfind(prefix, 0) == 0) return int(i);
    return -1;
}

TEST(StartupTrace, ListsEveryStepInOrderWithTheWorkingSet) {
    TempAppData appData;
    _wputenv_s(L"PZ_TRACE_STARTUP", L"1");
    Client client(closedPort());
    _wputenv_s(L"PZ_TRACE_STARTUP", L"");
    ASSERT_TRUE(client.pi.hProcess);
    HWND w = client.window();
    ASSERT_TRUE(w);
    const auto file = appData.file("startup-trace.txt");
    // Complete once the working set 2 s after the first frame is in.
    std::vector<Step> steps;
    for (int i = 0; i < 300; ++i, Sleep(50)) {
        steps = readTrace(file);
        if (!steps.empty() && steps.back().name.find("2 s after") != std::string::npos) break;
    }
    EXPECT_TRUE(client.quit(w));

    // The window's thread, in this order; the first frame is painted as the window is shown.
    const std::vector<std::string> order = {"single instance mutex", "DPI awareness", "Winsock", "GDI+", "settings",
                                            "theme", "fonts", "icons", "window classes", "text fields",
                                            "window creation", "first paint", "window shown", "network start"};
    int last = -1;
    long long lastMs = -1;
    for (const std::string& name : order) {
        const int at = indexOf(steps, name);
        ASSERT_GT(at, last) << name << " missing or out of order";
        EXPECT_GE(steps[size_t(at)].ms, lastMs) << name;
        last = at;
        lastMs = steps[size_t(at)].ms;
    }
    // OpenSSL starts on the network thread, once the network is started.
    EXPECT_GT(indexOf(steps, "OpenSSL"), indexOf(steps, "network start"));
    const int atFrame = indexOf(steps, "working set");
    ASSERT_GE(atFrame, 0);
    EXPECT_NE(steps[size_t(atFrame)].name.find("at the first frame"), std::string::npos);
    ASSERT_FALSE(steps.empty());
    EXPECT_NE(steps.back().name.find("2 s after the first frame"), std::string::npos);
    EXPECT_GE(steps.back().ms, steps[size_t(atFrame)].ms + 2000);
    double mb = 0;
    EXPECT_EQ(std::sscanf(steps.back().name.c_str(), "working set %lf MB", &mb), 1);
    EXPECT_GT(mb, 1.0);
}

TEST(StartupTrace, WithoutTheVariableNothingIsWritten) {
    TempAppData appData;
    _wputenv_s(L"PZ_TRACE_STARTUP", L"");
    Client client(closedPort());
    ASSERT_TRUE(client.pi.hProcess);
    HWND w = client.window();
    ASSERT_TRUE(w);
    Sleep(2500);  // past the moment a trace would have been completed
    EXPECT_TRUE(client.quit(w));
    EXPECT_FALSE(std::filesystem::exists(appData.file("startup-trace.txt")));
}

QueuedToast toast(uint32_t created, uint32_t duration) {
    QueuedToast t;
    t.created = created;
    t.duration = duration;
    return t;
}

// When the toasts must be placed again: at frame rate only while one moves, else not before
// the first one's time runs out.
TEST(ToastPlacement, NextChangeIsOnlyWhenAToastMovesOrEnds) {
    struct Case {
        const char* what;
        std::deque<QueuedToast> queue;
        bool reduceMotion;
        uint32_t now, expected;
    } cases[] = {
        {"none queued", {}, false, 1000, UINT32_MAX},
        {"sliding in", {toast(1000, 4500)}, false, 1100, 0},
        {"sliding in, reduced motion: still until it ends", {toast(1000, 4500)}, true, 1100, 4400},
        {"resting", {toast(1000, 4500)}, false, 2000, 3500},
        {"the earliest end of two", {toast(1000, 4500), toast(2000, 1500)}, false, 3000, 500},
        {"ended, sliding out", {toast(1000, 4500)}, false, 5600, 0},
        {"ended by a click", {toast(1000, 1200)}, true, 2200, 0},
        {"tick counter wrapped", {toast(0xFFFFFF00u, 4500)}, false, 0x00000400u, 4500 - 0x500},
    };
    for (const Case& c : cases) EXPECT_EQ(nextToastChange(c.queue, c.reduceMotion, c.now), c.expected) << c.what;
}

}  // namespace
