// Two-factor setup against the real server: "totp_begin" opens the setup dialog, whose QR code is
// saved for the script beside this test (two_factor_setup.sh) to read with a barcode reader and
// answer with an authenticator's code; the code typed into the dialog turns two-factor on and
// the recovery codes dialog follows, closed by "Done".
// Arguments: the fixture server's folder and the folder shared with the script.
#include <winsock2.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/files.h"
#include "base/slot_text.h"
#include "dialogs/dialog_frame.h"
#include "dialogs/dialogs.h"
#include "dispatch/dispatch.h"
#include "net/net.h"
#include "session/auth.h"
#include "state/client_state.h"
#include "tests/support/client_flows.h"
#include "tests/windows/test_windows.h"
#include "tests/windows/win_support.h"
#include "ui/draw.h"
#include "ui/edit_slots.h"
#include "ui/fonts.h"
#include "ui/modal.h"
#include "ui/paint_win.h"
#include "ui/pointer.h"
#include "ui/theme.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

std::wstring gShared;  // the folder shared with the script
constexpr int kW = 960, kH = 720;
const Rect kClient{0, 0, kW, kH};
UiContext ui;
BackBuffer buffer;

void layers(const Rect& client) {
    beginEditFrame();
    fillRect(client, colourFromHex(0x3A6EA5));
    paintModal(client);
}
void frame() { renderFrame(ui, buffer, kW, kH, layers); }
void click(int x, int y) {
    pointerMove(ui, x, y);
    pointerDown(ui, x, y);
    pointerUp(ui, x, y);
    frame();
}
Rect confirmButton(const Rect& d, std::string_view label) {
    const int w = std::max(px(110), px(36) + measureText(fontSubhead, label).width);
    return {d.right - px(24) - w, d.bottom - px(64), d.right - px(24), d.bottom - px(24)};
}

// Part of the frame as a PNG; the script waits for the file.
bool savePart(const Rect& r, const std::wstring& path) { return savePartAsPng(buffer.dc, r, path); }

struct TwoFactorSetup : ::testing::Test {
    TempAppData appData;
    MessageWindow window;
    MailBox mail{gServer.dir + "/data/mail", {}};

    void SetUp() override {
        uiScale = 1;
        loadFontFolder(PZ_FONTS_DIR);
        chooseFaces();
        createFonts();
        applyTheme(0, 0, -1, -1);
        reduceMotion = true;
        modalHooks = {};
        modalHooks.now = [] { return uint32_t(GetTickCount()); };
        installDialogHooks();
        authHooks.openTotpSetup = openTotpSetup;
        authHooks.openRecoveryCodes = openRecoveryCodes;

        ASSERT_TRUE(aimAtFixtureServer(appData, window.hwnd));
        Net::start();
    }
    void TearDown() override {
        Net::stop();
        Net::setWindow(nullptr);
        authHooks.openTotpSetup = nullptr;
        authHooks.openRecoveryCodes = nullptr;
        closeModalState(0, false);
        freeBackBuffer(buffer);
    }
    bool pump(const std::function<bool()>& done, int timeoutMs = 15000) {
        return window.pumpUntil(done, handleNetMessage, timeoutMs);
    }
    std::string mailCode(const std::string& to) { return codeIn(mail.next(to)); }
};

TEST_F(TwoFactorSetup, TheQrCodeReadBackTurnsTwoFactorOn) {
    // A 30-character name: the link needs QR version 7.
    std::string name = "qr" + std::to_string(GetTickCount64());
    name += std::string(30 - name.size(), 'x');
    signUpThroughForms(*this, name);

    totpBegin();
    ASSERT_TRUE(pump([] { return modal.modalKind == 6; })) << "no setup dialog";
    EXPECT_EQ(modal.qr.version, 7);
    frame();
    const Rect d = dialogRect(kClient);
    int top = d.top + px(24);
    while (top < d.bottom && GetPixel(buffer.dc, d.left + px(24) + px(90), top) != RGB(255, 255, 255)) ++top;
    const Rect qr{d.left + px(24) - 12, top - 12, d.left + px(24) + px(180) + 12, top + px(180) + 12};
    ASSERT_TRUE(savePart(qr, gShared + L"\\qr.png"));

    // The script reads the code, takes the key from the link and answers with the current code.
    const std::filesystem::path codeFile(gShared + L"\\code.txt");
    ASSERT_TRUE(pump([&] { return std::filesystem::exists(codeFile); }, 60000)) << "no code from the script";
    std::string code;
    ASSERT_TRUE(readFile(codeFile, code));
    setSlotText(SlotDialogCode, code);  // as typed, with its line end: the dialog trims it
    click(confirmButton(d, "Turn on").left + 10, d.bottom - px(44));

    ASSERT_TRUE(pump([] { return modal.modalKind == kModalRecoveryCodes; })) << modal.error;
    EXPECT_TRUE(clientState.me.totp);
    EXPECT_EQ(modal.recoveryCodes.size(), 10u);
    frame();
    const Rect codes = dialogRect(kClient);
    click(5, 5);  // the backdrop does nothing
    EXPECT_EQ(modal.modalKind, kModalRecoveryCodes);
    const std::string recovery = modal.recoveryCodes.front();
    const Rect done = confirmButton(codes, "Done");
    click((done.left + done.right) / 2, (done.top + done.bottom) / 2);
    EXPECT_EQ(modal.modalKind, 0);

    // One of the codes shown signs in a second client in place of the authenticator's code.
    TlsClient other;
    ASSERT_TRUE(other.connect(gServer.port)) << other.error;
    other.send(pkt("hello", {{"client", "Parlenza/test"}, {"ver", "9"}}));
    ASSERT_EQ(nextPkt(other).type, "hello_ok");
    other.send(loginPkt(name, kTestPassword));
    const Pkt ticket = nextPkt(other);
    ASSERT_EQ(ticket.type, "need_2fa") << ticket.get("msg");
    other.send(pkt("login2fa", {{"ticket", ticket.get("ticket")}, {"code", recovery}}));
    const Pkt signedIn = nextPkt(other);
    EXPECT_EQ(signedIn.type, "auth_ok") << signedIn.get("msg");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3) {
        const std::string shared = argv[2];
        gShared.assign(shared.begin(), shared.end());
    }
    return runFixtureTests(argc, argv);
}
