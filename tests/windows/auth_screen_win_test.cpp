// The sign-in screen under Wine: each step painted into an off-screen buffer with the 39 text
// fields on a hidden window, clicks routed through the regions of the frame, and the real
// server for the connected states. Every step is saved as a PNG at 96 and 144 dpi.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <string>
#include <vector>

#include "base/settings.h"
#include "base/files.h"
#include "net/net.h"
#include "session/auth.h"
#include "session/auth_backdrop.h"
#include "session/auth_screen.h"
#include "session/auth_screen_layout.h"
#include "state/client_state.h"
#include "dispatch/dispatch.h"
#include "tests/windows/win_support.h"
#include "ui/draw.h"
#include "ui/edit_slots.h"
#include "ui/fonts.h"
#include "ui/modal.h"
#include "ui/paint_win.h"
#include "ui/pointer.h"
#include "ui/scroll.h"
#include "base/slot_text.h"
#include "ui/theme.h"
#include "ui/units.h"

namespace {

// The window that owns the native text fields; it stays hidden.
HWND fieldHost() {
    static HWND host = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"PzSignInTestHost";
        RegisterClassW(&wc);
        HWND w = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 900, 1000, nullptr,
                                 nullptr, wc.hInstance, nullptr);
        createEditSlots(w);
        return w;
    }();
    return host;
}

void setScale(float scale) {
    uiScale = scale;
    createFonts();
    refontEditSlots();
    resetAuthCardHeights();
}

// The frame as the main window paints it while signed out.
void signInLayers(const Rect& client) {
    beginEditFrame();
    paintAuth(client);
}

// For pictures: the fields draw their own texts into the buffer, as they do beneath a dialog,
// since the native windows are not part of an off-screen frame.
void pictureLayers(const Rect& client) {
    beginEditFrame();
    modalUnder = true;
    paintAuth(client);
    modalUnder = false;
}

struct SignInScreen : ::testing::Test {
    UiContext ui;
    BackBuffer buffer;
    TempAppData appData;
    int width = 900, height = 1000;

    static void SetUpTestSuite() {
        loadFontFolder(PZ_FONTS_DIR);
        chooseFaces();
        fieldHost();
    }
    void SetUp() override {
        setScale(1.0f);
        applyTheme(0, 0, -1, -1);
        reduceMotion = true;  // no entrance movement: every frame lays out the same
        resetAuthState();
        resetScroll(ScrollSignIn);
        modal = {};
        settings = {};
        for (int s = 0; s < kEditSlotCount; ++s) setFieldText(s, {});
    }
    void TearDown() override {
        freeBackBuffer(buffer);
        reduceMotion = false;
        setScale(1.0f);
    }

    // Two frames: a step shown for the first time is re-centred on the second.
    void frame(LayerPainter layers = signInLayers) {
        renderFrame(ui, buffer, width, height, layers);
        renderFrame(ui, buffer, width, height, layers);
    }
    Rect card() const { return authCardLayout(width, height, authCardHeight(authStep), 0, scrollSlots[ScrollSignIn].scrollPos).card; }
    int contentLeft() const { return card().left + px(32); }
    int contentWidth() const { return card().width() - px(64); }
    // Regions of the last frame of exactly this size.
    std::vector<Rect> regionsSized(int w, int h) const {
        std::vector<Rect> found;
        for (const HitRegion& r : ui.regions)
            if (r.rect.width() == w && r.rect.height() == h) found.push_back(r.rect);
        return found;
    }
    void click(const Rect& r) {
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        pointerDown(ui, x, y);
        pointerUp(ui, x, y);
    }
    COLORREF pixel(int x, int y) const { return GetPixel(buffer.dc, x, y); }
    // The colour at the centre of the status line's disc.
    COLORREF statusDisc() const {
        const std::string text = authStatusLine(Net::state(), Net::status()).text;
        const StatusLineLayout line =
            authStatusLayout(width, card().bottom + px(14), measureText(fontCaption, std::string_view(text)).width);
        return pixel(int(line.discX), int(line.discY));
    }
    // Pixels inside the card whose colour is near `c` (text is drawn with ClearType, so only
    // the cores of the strokes match closely).
    int pixelsNear(Colour c, const Rect& area) const {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const COLORREF p = pixel(x, y);
                n += std::abs(GetRValue(p) - redOf(c)) < 24 && std::abs(GetGValue(p) - greenOf(c)) < 24 &&
                     std::abs(GetBValue(p) - blueOf(c)) < 24;
            }
        return n;
    }
    void save(const std::string& name) {
        CLSID png;
        ASSERT_TRUE(pngEncoder(png));
        Gdiplus::Bitmap bitmap(buffer.bitmap, nullptr);
        const std::wstring path = std::wstring(PZ_ARTIFACTS_DIR) + L"\\signin-" +
                                  std::wstring(name.begin(), name.end()) + L".png";
        EXPECT_EQ(bitmap.Save(path.c_str(), &png, nullptr), Gdiplus::Ok) << name;
    }
};

TEST_F(SignInScreen, LinksMoveBetweenSignInAndRegistration) {
    setAuthStep(AuthStep::SignIn);
    frame();
    // "Register" closes the last line of the form, so its region is the last one.
    ASSERT_FALSE(ui.regions.empty());
    const Rect registerLink = ui.regions.back().rect;
    EXPECT_EQ(registerLink.height(), px(20));
    EXPECT_GT(registerLink.left, contentLeft());  // after "Need an account? "
    click(registerLink);
    EXPECT_EQ(authStep, AuthStep::Register);

    frame();
    const Rect back = ui.regions.back().rect;  // "Already have an account? Log in"
    EXPECT_EQ(back.left, contentLeft());
    click(back);
    EXPECT_EQ(authStep, AuthStep::SignIn);
}

TEST_F(SignInScreen, MainButtonHasNoRegionWhileOffline) {
    setAuthStep(AuthStep::SignIn);
    frame();
    EXPECT_TRUE(regionsSized(contentWidth(), px(44)).empty());
    // Enter in a field still submits, and the submit says why nothing was sent.
    setFieldText(SlotLoginId, "ann");
    setFieldText(SlotLoginPassword, "secret");
    ASSERT_TRUE(editSlots[SlotLoginPassword].onEnter);
    editSlots[SlotLoginPassword].onEnter();
    EXPECT_EQ(authError, "Not connected to the server yet.");
}

TEST_F(SignInScreen, CheckboxesToggleTheirSettings) {
    setAuthStep(AuthStep::SignIn);
    frame();
    // "Keep me signed in" (the row leaves 130 for "Forgot password?") is saved at once.
    const auto keep = regionsSized(contentWidth() - px(130), px(22));
    ASSERT_EQ(keep.size(), 1u);
    click(keep[0]);
    EXPECT_TRUE(keepSignedIn);
    EXPECT_TRUE(settings.keep);
    std::string ini;
    ASSERT_TRUE(readFile(appData.file("settings.ini"), ini));
    EXPECT_NE(ini.find("keep=1"), std::string::npos);
    click(keep[0]);
    EXPECT_FALSE(keepSignedIn);
    ASSERT_TRUE(readFile(appData.file("settings.ini"), ini));
    EXPECT_NE(ini.find("keep=0"), std::string::npos);

    setAuthStep(AuthStep::Register);
    frame();
    const auto age = regionsSized(contentWidth(), px(36));
    ASSERT_EQ(age.size(), 1u);
    click(age[0]);
    EXPECT_TRUE(ageConfirmed);
    EXPECT_FALSE(termsAccepted);
    click(age[0]);
    EXPECT_FALSE(ageConfirmed);

    const auto terms = regionsSized(contentWidth() - px(70), px(22));
    ASSERT_EQ(terms.size(), 1u);
    click(terms[0]);
    EXPECT_TRUE(termsAccepted);
    EXPECT_FALSE(ageConfirmed);
}

TEST_F(SignInScreen, ReadOpensTheTermsFromTheRegistration) {
    setAuthStep(AuthStep::Register);
    frame();
    // "Read" sits at the right end of the terms row.
    const Rect right{contentLeft() + contentWidth() - px(64), 0, contentLeft() + contentWidth(), height};
    const HitRegion* read = nullptr;
    for (const HitRegion& r : ui.regions)
        if (r.rect.left >= right.left && r.rect.right == right.right && r.rect.height() == px(20)) read = &r;
    ASSERT_NE(read, nullptr);
    click(read->rect);
    EXPECT_EQ(modal.modalKind, kModalTerms);
    EXPECT_TRUE(modal.termsFromRegister);
}

TEST_F(SignInScreen, ForgotPasswordOnlyWhenTheServerSendsMail) {
    setAuthStep(AuthStep::SignIn);
    frame();
    const size_t without = ui.regions.size();
    serverInfo.mail = true;
    frame();
    ASSERT_EQ(ui.regions.size(), without + 1);
    // The link ends at the content's right edge on the checkbox row.
    const Rect* forgot = nullptr;
    for (const HitRegion& r : ui.regions)
        if (r.rect.right == contentLeft() + contentWidth() && r.rect.height() == px(20)) forgot = &r.rect;
    ASSERT_NE(forgot, nullptr);

    setFieldText(SlotLoginId, "  ann@example.com ");
    setFieldText(SlotResetEmail, "old@example.com");
    resetCodeSent = true;
    click(*forgot);
    EXPECT_EQ(authStep, AuthStep::ResetPassword);
    EXPECT_FALSE(resetCodeSent);
    EXPECT_EQ(slotText(SlotResetEmail), "ann@example.com");
}

TEST_F(SignInScreen, MessageLineShowsTheErrorOverTheInformation) {
    setAuthStep(AuthStep::Register);
    authInfo = "We sent a 6-digit code to ann@example.com.";
    frame();
    const int infoHeight = authCardHeight(AuthStep::Register);
    EXPECT_GT(pixelsNear(colSuccess, card()), 20);

    authError = "Passwords don't match.";
    frame();
    EXPECT_EQ(pixelsNear(colSuccess, card()), 0);
    EXPECT_GT(pixelsNear(colDanger, card()), 20);
    EXPECT_EQ(authCardHeight(AuthStep::Register), infoHeight);  // one line either way

    authError.clear();
    authInfo.clear();
    frame();
    EXPECT_EQ(pixelsNear(colDanger, card()), 0);
    EXPECT_LT(authCardHeight(AuthStep::Register), infoHeight);  // no line, no space
}

TEST_F(SignInScreen, NarrowWindowCardKeeps16OnEachSide) {
    width = 400;
    height = 800;
    setAuthStep(AuthStep::TwoFactor);
    frame();
    const int y = card().top + card().height() / 2;
    EXPECT_EQ(pixel(18, y), bgContent);  // inside the one-pixel outline
    EXPECT_EQ(pixel(width - 19, y), bgContent);
    EXPECT_EQ(pixel(14, y), bgRail);
    EXPECT_NE(pixel(width - 15, y), bgContent);  // the backdrop, tinted by the glow on this side
}

TEST_F(SignInScreen, ShortWindowScrollsTheCard80PastItsEnd) {
    height = 500;
    setAuthStep(AuthStep::Register);
    frame();
    const int cardH = authCardHeight(AuthStep::Register);
    ASSERT_GT(cardH, height);
    ASSERT_FALSE(scrollViewports.empty());
    EXPECT_EQ(scrollViewports.back().slot, ScrollSignIn);
    EXPECT_FLOAT_EQ(scrollViewports.back().maximum, float(cardH + px(80) - height));

    EXPECT_TRUE(scrollWheel(width / 2, height / 2, -120 * 100, float(px(90))));
    frame();
    EXPECT_FLOAT_EQ(scrollSlots[ScrollSignIn].scrollPos, float(cardH + px(80) - height));
    EXPECT_EQ(card().bottom, height - px(80) + px(16));
    // A step change scrolls back to the top.
    setAuthStep(AuthStep::SignIn);
    EXPECT_FLOAT_EQ(scrollSlots[ScrollSignIn].scrollTarget, 0);
}

TEST_F(SignInScreen, OfflineStatusLineUnderTheCard) {
    setAuthStep(AuthStep::SignIn);
    frame();
    EXPECT_EQ(statusDisc(), colDanger);
}

// With the real server: the connected states, the robot-check picture, and pictures of every
// step.
struct ConnectedScreen : SignInScreen {
    MessageWindow window;

    void connect(const std::string& fingerprint) {
        ASSERT_TRUE(writeFileAtomic(appData.file("known_server.txt"),
                                    "127.0.0.1:" + std::to_string(gServer.port) + " " + fingerprint + "\n"));
        useQuickNetTiming();
        Net::setServer("127.0.0.1", gServer.port);
        Net::setWindow(window.hwnd);
        Net::start();
    }
    void TearDown() override {
        Net::stop();
        Net::setWindow(nullptr);
        SignInScreen::TearDown();
    }
    bool pump(const std::function<bool()>& done) {
        return window.pumpUntil(done, handleNetMessage);
    }
};

TEST_F(ConnectedScreen, MainButtonReactsOnceConnected) {
    connect(gServer.fingerprint);
    ASSERT_TRUE(pump([] { return authStep == AuthStep::SignIn && captchaPicture; }));
    frame();
    const auto buttons = regionsSized(contentWidth(), px(44));
    ASSERT_EQ(buttons.size(), 1u);
    click(buttons[0]);
    EXPECT_EQ(authError, "Enter your username or email and your password.");
    EXPECT_EQ(statusDisc(), colSuccess);

    // While a request is in flight the button is disabled again.
    authBusy = true;
    frame();
    EXPECT_TRUE(regionsSized(contentWidth(), px(44)).empty());
}

TEST_F(ConnectedScreen, RefusedIdentityOffersTryAgainAndReset) {
    connect(std::string(gServer.fingerprint.size(), '0'));
    ASSERT_TRUE(pump([] { return Net::hold(); }));
    frame();
    // Two buttons side by side on one row of 40, 10 apart.
    const int half = (contentWidth() - px(10)) / 2;
    const auto left = regionsSized(half, px(40));
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left[0].left, contentLeft());
    EXPECT_EQ(ui.regions.size(), 2u);
    EXPECT_EQ(ui.regions[1].rect.right, contentLeft() + contentWidth());
    EXPECT_EQ(ui.regions[1].rect.top, left[0].top);
    save("resuming-hold-96");
    setScale(1.5f);
    width = 1350;
    height = 1500;
    frame();
    save("resuming-hold-144");
}

// An artifact step, not a test: every step as a picture, at 96 and 144 dpi, for a person to
// look at (build/win/artifacts). What the steps must do is checked by the tests above.
TEST_F(ConnectedScreen, ArtifactPicturesOfEveryStep) {
    connect(gServer.fingerprint);
    ASSERT_TRUE(pump([] { return authStep == AuthStep::SignIn && captchaPicture; }));
    serverInfo.mail = true;
    for (const float scale : {1.0f, 1.5f}) {
        setScale(scale);
        width = int(900 * scale);
        height = int(1000 * scale);
        const std::string dpi = scale == 1.0f ? "-96" : "-144";
        auto shot = [&](const std::string& name) {
            frame(pictureLayers);
            save(name + dpi);
        };
        setAuthStep(AuthStep::Resuming);
        shot("resuming");
        setAuthStep(AuthStep::SignIn);
        ASSERT_TRUE(pump([] { return bool(captchaPicture); }));
        setFieldText(SlotLoginId, "ann@example.com");
        setFieldText(SlotLoginPassword, "hunter2");
        shot("signin");
        setAuthStep(AuthStep::Register);
        ASSERT_TRUE(pump([] { return bool(captchaPicture); }));
        setFieldText(SlotRegEmail, "ann@example.com");
        setFieldText(SlotRegUsername, "ann.lee");
        usernameCheck = {"ann.lee", 1, "Username is available"};
        setFieldText(SlotRegPhone, "777 123 456");
        phoneCountry = 84;  // Germany
        setFieldText(SlotRegPassword, "Sunny7days");
        setFieldText(SlotRegConfirm, "Sunny7day");
        ageConfirmed = true;
        authError = "Passwords don't match.";
        shot("register");
        setAuthStep(AuthStep::TwoFactor);
        setFieldText(SlotTwoFactorCode, "123456");
        shot("twofactor");
        setAuthStep(AuthStep::VerifyEmail);
        verifyEmail = "ann@example.com";
        authInfo = "We sent a 6-digit code to ann@example.com.";
        shot("verify");
        setAuthStep(AuthStep::ResetPassword);
        resetCodeSent = false;
        setFieldText(SlotResetEmail, "ann@example.com");
        shot("reset-email");
        resetCodeSent = true;
        resetEmail = "ann@example.com";
        authInfo = "If ann@example.com belongs to an account, a code is on its way. Check spam too.";
        setFieldText(SlotResetCode, "482913");
        setFieldText(SlotResetPassword, "Kp7#vR2!mQ9x");
        setFieldText(SlotResetConfirm, "Kp7#vR2!mQ9x");
        shot("reset-code");
        resetCodeSent = false;
        authInfo.clear();
        ageConfirmed = false;
    }
}

}  // namespace

int main(int argc, char** argv) { return runFixtureTests(argc, argv); }
