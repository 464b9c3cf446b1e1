// The shell's portable logic: the server arguments, the network thread's packet filter,
// automatic idle, Game Mode and the sign-in screen's connection line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/auto_idle.h"
#include "app/game_mode.h"
#include "app/command_line.h"
#include "app/packet_filter.h"
#include "app/ptt_capture.h"
#include "base/settings.h"
#include "session/auth_backdrop.h"
#include "session/auth_state.h"
#include "state/client_state.h"
#include "tests/support/temp_dir.h"
#include "ui/theme.h"

namespace {

// Each case starts from the same default host and port. A case that leaves them alone therefore
// expects the defaults back.
TEST(ServerArguments, EveryPairAppliesAndALoneFlagIsIgnored) {
    struct Case {
        std::vector<std::string> args;
        std::string host;
        int port;
    } cases[] = {
        {{"Parlenza.exe"}, "chat.example", 47555},
        {{"Parlenza.exe", "--server", "[::1]:5000"}, "::1", 5000},
        {{"Parlenza.exe", "--server", "127.0.0.1:0"}, "127.0.0.1", 47555},
        {{"Parlenza.exe", "--server", "a:b:c"}, "a:b:c", 47555},
        {{"Parlenza.exe", "--server", "[fe80::1"}, "fe80::1", 47555},
        {{"Parlenza.exe", "--server"}, "chat.example", 47555},
        {{"Parlenza.exe", "--Server", "x:1"}, "chat.example", 47555},
        {{"Parlenza.exe", "--server", "one:1000", "--server", "two:2000"}, "two", 2000},
        {{"Parlenza.exe", "--server", "one:1000", "--server"}, "one", 1000},
    };
    // The flag must be "--server" exactly, and later pairs override earlier ones. Brackets around
    // an IPv6 host are removed, even an unclosed one. A port of 0 or one that cannot be read keeps
    // the default, and "a:b:c" is kept whole as a host.
    for (const Case& c : cases) {
        std::string host = "chat.example";
        int port = 47555;
        applyServerArguments(c.args, host, port);
        EXPECT_EQ(host, c.host) << c.args.back();
        EXPECT_EQ(port, c.port) << c.args.back();
    }
}

TEST(PacketFilter, VoiceAndScreenFramesStayOnTheNetworkThread) {
    std::vector<std::string> voice, screen;
    // The receivers are globals. They are set to nullptr at the end so later tests do not call
    // into this test's vectors.
    voiceFrameReceiver = [&](const Pkt& p) { voice.push_back(p.get("u")); };
    screenFrameReceiver = [&](const Pkt& p) { screen.push_back(p.get("u")); };
    // Only the exact types "va" and "sv" are taken; "vas" and "msg" pass through.
    EXPECT_TRUE(mediaPacketFilter(Pkt("va").set("u", "5")));
    EXPECT_TRUE(mediaPacketFilter(Pkt("sv").set("u", "6")));
    EXPECT_FALSE(mediaPacketFilter(Pkt("msg").set("u", "7")));
    EXPECT_FALSE(mediaPacketFilter(Pkt("vas")));
    EXPECT_EQ(voice, std::vector<std::string>{"5"});
    EXPECT_EQ(screen, std::vector<std::string>{"6"});
    // Without a receiver the frames are still kept away from the interface.
    voiceFrameReceiver = nullptr;
    screenFrameReceiver = nullptr;
    EXPECT_TRUE(mediaPacketFilter(Pkt("va")));
    EXPECT_TRUE(mediaPacketFilter(Pkt("sv")));
}

// Settings, authStep, clientState.me and autoIdled are globals, so they are reset before each test
// and restored after it. Test order then cannot matter.
struct AutoIdle : ::testing::Test {
    void SetUp() override {
        settings = Settings();
        authStep = AuthStep::SignedIn;
        clientState.me.status = "online";
        autoIdled = false;
    }
    void TearDown() override {
        authStep = AuthStep::Resuming;
        clientState.me = {};
        settings = Settings();
    }
};

TEST_F(AutoIdle, GoesIdleAfterTenMinutesAndBackAtTheFirstCheckAfterInput) {
    // autoIdleCheck takes the milliseconds since the last input and returns true only when it
    // changed the status.
    EXPECT_FALSE(autoIdleCheck(kIdleAfterMs));  // exactly ten minutes is not more
    EXPECT_EQ(clientState.me.status, "online");
    EXPECT_TRUE(autoIdleCheck(kIdleAfterMs + 1));
    EXPECT_EQ(clientState.me.status, "idle");
    EXPECT_TRUE(autoIdled);
    // Once idle, the status returns only when input came less than 30000 ms ago; 30000 is not
    // enough, but 29999 is.
    EXPECT_FALSE(autoIdleCheck(30000));  // no input within the last check's period
    EXPECT_EQ(clientState.me.status, "idle");
    EXPECT_TRUE(autoIdleCheck(29999));
    EXPECT_EQ(clientState.me.status, "online");
    EXPECT_FALSE(autoIdled);
    EXPECT_EQ(settings.status, "online");  // the saved status is never touched
}

TEST_F(AutoIdle, LeavesOtherStatusesAndStaysOffWhereItDoesNotApply) {
    struct Case {
        const char* what;
        AuthStep step;
        bool idleSetting, game;
        const char* status;
    } cases[] = {
        {"do not disturb", AuthStep::SignedIn, true, false, "dnd"},
        {"invisible", AuthStep::SignedIn, true, false, "invisible"},
        {"setting off", AuthStep::SignedIn, false, false, "online"},
        {"Game Mode", AuthStep::SignedIn, true, true, "online"},
        {"signed out", AuthStep::SignIn, true, false, "online"},
    };
    for (const Case& c : cases) {
        authStep = c.step;
        settings.idle = c.idleSetting;
        settings.game = c.game;
        clientState.me.status = c.status;
        // None of these cases changes the status or sets autoIdled, even at twice the threshold.
        EXPECT_FALSE(autoIdleCheck(kIdleAfterMs * 2)) << c.what;
        EXPECT_EQ(clientState.me.status, c.status) << c.what;
        EXPECT_FALSE(autoIdled) << c.what;
    }
}

TEST_F(AutoIdle, AStatusChosenWhileIdleIsNotUndone) {
    ASSERT_TRUE(autoIdleCheck(kIdleAfterMs + 1));
    clientState.me.status = "dnd";  // chosen from the status menu meanwhile
    // Recent input after the user picked another status returns false and keeps that status, but
    // it still clears autoIdled.
    EXPECT_FALSE(autoIdleCheck(100));
    EXPECT_EQ(clientState.me.status, "dnd");
    EXPECT_FALSE(autoIdled);
}

// The data folder in a fresh temporary folder for the test.
void setAppData(const std::string& value) {
#ifdef _WIN32
    _putenv_s("APPDATA", value.c_str());
#else
    // An empty value removes the variable rather than setting it empty. _putenv_s with an empty
    // value does the same on Windows.
    if (value.empty()) ::unsetenv("APPDATA");
    else ::setenv("APPDATA", value.c_str(), 1);
#endif
}

// APPDATA points at this test's own temporary folder, so settings are saved there. savedFile reads
// that settings.ini whole, or "" if it is missing. TearDown undoes SetUp in reverse order.
struct GameMode : AutoIdle {
    TempDir home;  // a folder of its own, also when test processes run side by side
    void SetUp() override {
        AutoIdle::SetUp();
        ASSERT_FALSE(home.path.empty());
        setAppData(home.path);
    }
    void TearDown() override {
        setAppData("");
        AutoIdle::TearDown();
    }
    std::string savedFile() {
        std::ifstream f(home / "Parlenza/settings.ini");
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};

TEST_F(GameMode, ShowsDoNotDisturbAndRestoresTheChosenStatusAfterwards) {
    struct Case {
        const char* saved;
        const char* after;
    } cases[] = {{"idle", "idle"}, {"online", "online"}, {"dnd", "online"}, {"invisible", "invisible"}};
    // Game Mode on shows "dnd" but leaves settings.status alone. Turning it off brings back the
    // saved status, except that a saved "dnd" comes back as "online". Each switch writes game=1 or
    // game=0 to the file.
    for (const Case& c : cases) {
        settings.status = c.saved;
        clientState.me.status = c.saved;
        const GameModeNotice on = applyGameMode(true);
        EXPECT_STREQ(on.title, "Game Mode on");
        EXPECT_TRUE(settings.game);
        EXPECT_EQ(clientState.me.status, "dnd") << c.saved;
        EXPECT_EQ(settings.status, c.saved);  // the user's own choice is kept
        EXPECT_NE(savedFile().find("game=1"), std::string::npos);

        const GameModeNotice off = applyGameMode(false);
        EXPECT_STREQ(off.body, "Notifications are back on.");
        EXPECT_FALSE(settings.game);
        EXPECT_EQ(clientState.me.status, c.after) << c.saved;
        EXPECT_NE(savedFile().find("game=0"), std::string::npos);
    }
}

TEST_F(GameMode, PushToTalkCaptureTakesTheNextKeyOrButtonAndEscapeKeepsTheOldOne) {
    struct Case {
        CaptureInput input;
        int vk;
        int key;  // pttkey afterwards
    } cases[] = {
        {CaptureInput::KeyDown, 0x42, 0x42},        // B
        {CaptureInput::KeyDown, kVkEscape, 86},     // Escape: the old key stays
        {CaptureInput::MiddleButton, 0, 4},
        {CaptureInput::SideButton1, 0, 5},
        {CaptureInput::SideButton2, 0, 6},
    };
    // Each case starts capturing with 86 as the old key. A key-up is swallowed without ending the
    // capture, and other input is not taken. Escape ends the capture but keeps 86, and the middle
    // and side buttons store 4, 5 and 6.
    for (const Case& c : cases) {
        settings.pttkey = 86;
        pttCapture = true;
        EXPECT_TRUE(takePttCapture(CaptureInput::KeyUp, 0x10));  // swallowed, capture goes on
        EXPECT_TRUE(pttCapture);
        EXPECT_FALSE(takePttCapture(CaptureInput::Other, 0));
        EXPECT_TRUE(takePttCapture(c.input, c.vk));
        EXPECT_FALSE(pttCapture);
        EXPECT_EQ(settings.pttkey, c.key);
        // Nothing new is saved for Escape, so the file is checked only for the other cases.
        if (c.vk != kVkEscape) EXPECT_NE(savedFile().find("pttkey=" + std::to_string(c.key)), std::string::npos);
    }
    EXPECT_FALSE(takePttCapture(CaptureInput::KeyDown, 0x43));  // not capturing: not taken
    // Outside a capture a key-down is not taken, and the key stays at 6 from the last case.
    EXPECT_EQ(settings.pttkey, 6);
}

TEST(SignInStatusLine, SaysWhereTheConnectionStands) {
    // The message is shown only when offline and non-empty; connected and connecting use fixed
    // text. The dot colors are success, warning and danger in that order.
    EXPECT_EQ(authStatusLine(Connected, "").text, "Connected to server");
    EXPECT_EQ(authStatusLine(Connected, "").disc, colSuccess);
    EXPECT_EQ(authStatusLine(Connecting, "Can't reach").text, "Connecting to server...");
    EXPECT_EQ(authStatusLine(Connecting, "").disc, colWarning);
    EXPECT_EQ(authStatusLine(Offline, "Can't reach the Parlenza server. Retrying...").text,
              "Can't reach the Parlenza server. Retrying...");
    EXPECT_EQ(authStatusLine(Offline, "").text, "Offline");
    EXPECT_EQ(authStatusLine(Offline, "").disc, colDanger);
}

}  // namespace
