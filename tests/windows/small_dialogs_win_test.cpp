// The small dialogs under Wine: each painted off-screen at 96 and 144 dpi into the artifacts
// folder, clicked through its main path (the request it sends), the private clipboard formats of
// the two-factor key, the recovery codes that nothing but "Done" closes, and the QR code of a
// real authenticator link saved for reading back with a barcode reader.
#include <winsock2.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/slot_text.h"
#include "dialogs/confirmations.h"
#include "dialogs/dialog_frame.h"
#include "dialogs/dialogs.h"
#include "state/client_state.h"
#include "state/records.h"
#include "state/state_hooks.h"
#include "tests/windows/test_windows.h"
#include "tests/windows/win_support.h"
#include "ui/draw.h"
#include "ui/edit_slots.h"
#include "ui/fonts.h"
#include "ui/modal.h"
#include "ui/paint_win.h"
#include "ui/picture.h"
#include "ui/pointer.h"
#include "ui/text_win.h"
#include "ui/theme.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

constexpr int kW = 960, kH = 720;
const Rect kClient{0, 0, kW, kH};
UiContext ui;
BackBuffer buffer;
bool gPicture = false;  // fields draw their text into the buffer, as beneath a dialog
int gW = kW, gH = kH;   // the pictures at 144 dpi use a window as large in design units

void layers(const Rect& client) {
    beginEditFrame();
    fillRect(client, colourFromHex(0x3A6EA5));
    modalUnder = gPicture;
    paintModal(client);
    modalUnder = false;
}

void frame() { renderFrame(ui, buffer, gW, gH, layers); }

void click(int x, int y) {
    pointerMove(ui, x, y);
    pointerDown(ui, x, y);
    pointerUp(ui, x, y);
    frame();
}
void click(const Rect& r) { click((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

Rect confirmButton(const Rect& d, std::string_view label) {
    const int w = std::max(px(110), px(36) + measureText(fontSubhead, label).width);
    return {d.right - px(24) - w, d.bottom - px(64), d.right - px(24), d.bottom - px(24)};
}

std::wstring artifact(const std::wstring& name) {
    CreateDirectoryW(PZ_ARTIFACTS_DIR, nullptr);
    return std::wstring(PZ_ARTIFACTS_DIR) + L"\\" + name;
}

// Part of the off-screen frame saved as a PNG.
void savePart(const Rect& r, const std::wstring& name) { EXPECT_TRUE(savePartAsPng(buffer.dc, r, artifact(name))); }

// Every module of a QR symbol is a square of whole pixels: count the dark pixels of the image.
int darkPixels(const Rect& r) {
    int dark = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) dark += GetPixel(buffer.dc, x, y) == RGB(0, 0, 0);
    return dark;
}

void setScale(float scale) {
    uiScale = scale;
    createFonts();
}

// A 30-character account name makes the link 110 bytes long: QR version 7.
const std::string kSecret = "JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP";
const std::string kUri = "otpauth://totp/Parlenza:abcdefghijklmnopqrstuvwxyz0123?secret=" + kSecret + "&issuer=Parlenza";

struct SmallDialogs : ::testing::Test {
    std::vector<Pkt> sent;

    static void SetUpTestSuite() {
        loadFontFolder(PZ_FONTS_DIR);
        chooseFaces();
        setScale(1);
        applyTheme(0, 0, -1, -1);
    }
    void SetUp() override {
        reduceMotion = true;
        gPicture = false;
        modalHooks = {};
        modalHooks.now = [] { return uint32_t(GetTickCount()); };
        closeModalState(0, false);
        modalAfterCodes.reset();
        modalUpdateRequired = false;
        stateHooks = {};
        installDialogHooks();
        confirmationHooks.send = [this](const Pkt& p) { sent.push_back(p); };
        clientState = {};
        clientState.me.uid = 100;
        clientState.me.name = "me";
        clientState.me.status = "online";
        for (const Pkt::Record& r : std::vector<Pkt::Record>{
                 {{"k", "g"}, {"gid", "1"}, {"name", "Harbour"}, {"owner", "100"}},
                 {{"k", "c"}, {"cid", "11"}, {"gid", "1"}, {"type", "text"}, {"name", "general"}, {"perms", "1024"}},
                 {{"k", "u"}, {"uid", "7"}, {"name", "bob"}}})
            applyRecord(r);
        clientState.currentGuild = 1;
        clientState.currentChannel = 11;
        ui = {};
        frame();
    }
    void TearDown() override {
        closeModalState(0, false);
        modalAfterCodes.reset();
        stateHooks = {};
        confirmationHooks = {};
        modalHooks = {};
        setScale(1);
        gW = kW, gH = kH;
        freeBackBuffer(buffer);
    }
};

// An artifact step as much as a test: every dialog of this file as a picture at 96 and 144 dpi,
// for a person to look at.
TEST_F(SmallDialogs, EveryKindPaintedAtBothScales) {
    // A picture for the viewer: a gradient saved as PNG and decoded as an attachment would be.
    std::shared_ptr<Picture> picture;
    {
        Gdiplus::Bitmap bmp(320, 200, PixelFormat32bppARGB);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) bmp.SetPixel(x, y, Gdiplus::Color(255, BYTE(x * 255 / 320), 90, BYTE(y)));
        CLSID png;
        ASSERT_TRUE(pngEncoder(png));
        const std::wstring path = artifact(L"small-dialog-viewer-source.png");
        ASSERT_EQ(bmp.Save(path.c_str(), &png, nullptr), Gdiplus::Ok);
        std::string bytes;
        ASSERT_TRUE(readFile(std::filesystem::path(path), bytes));
        picture = decodePicture(bytes);
        ASSERT_TRUE(picture);
    }
    const struct { const wchar_t* name; std::function<void()> open; } shots[] = {
        {L"create-server", [] { openAddServer("me's server"); }},
        {L"join-server", [] {
             openAddServer("");
             modal.serverMode = 1;
             setSlotText(SlotDialog, "aB3dE7gH9k");
             modal.error = "That invite doesn't exist or has expired.";
         }},
        {L"create-channel", [] { openCreateChannel(1, 0, 0); }},
        {L"create-category", [] { openCreateChannel(1, 4, 0); }},
        {L"invite", [] { openInvite(1, "aB3dE7gH9k"); }},
        {L"totp-setup", [] { openTotpSetup(kSecret, kUri); }},
        {L"recovery-codes", [] {
             openRecoveryCodes({"abcde-fghjk", "mnpqr-stuvw", "xyz23-45678", "9abcd-efghj", "kmnpq-rstuv",
                                "wxyz2-34567", "89abc-defgh", "jkmnp-qrstu", "vwxyz-23456", "789ab-cdefg"});
         }},
        {L"status", [] {
             clientState.me.custom = "Ranked games tonight";
             openCustomStatus();
             modal.status = "dnd";
         }},
        {L"viewer", [&picture] { openImageViewer(picture, "sunset-over-the-harbour.png", 320, 200, 48213, "f1"); }},
        {L"ban", [] {
             openBanDialog(1, 7);
             setSlotText(SlotDialog, "Spam");
         }},
        {L"delete-message", [] { confirmDeleteMessage(11, 900, "See you all at the harbour tonight!", 2); }},
    };
    gPicture = true;
    for (float scale : {1.0f, 1.5f}) {
        setScale(scale);
        gW = int(kW * scale), gH = int(kH * scale);
        for (const auto& s : shots) {
            closeModalState(0, false);
            s.open();
            frame();
            ASSERT_NE(modal.modalKind, 0) << std::string(s.name, s.name + wcslen(s.name));
            savePart({0, 0, gW, gH}, std::wstring(L"small-dialog-") + s.name + (scale == 1 ? L"-96.png" : L"-144.png"));
        }
    }
    gW = kW, gH = kH;
}

TEST_F(SmallDialogs, CreateAndJoinSendTheirRequestAndWaitForTheAnswer) {
    openAddServer("  My place ");
    EXPECT_EQ(slotText(SlotDialog), "  My place ");
    frame();
    Rect d = dialogRect(kClient);
    EXPECT_EQ(d.height(), 330);
    click(confirmButton(d, "Create"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, "guild_create");
    EXPECT_EQ(sent[0].get("name"), "My place");
    EXPECT_EQ(modal.modalKind, 1) << "open until the server answers";

    // An error fills the line, which grows the dialog; the answer of another request closes nothing.
    stateHooks.modalError("Name taken");
    frame();
    EXPECT_EQ(dialogRect(kClient).height(), 360);
    stateHooks.closeAskingDialog("channel_create");
    EXPECT_EQ(modal.modalKind, 1);

    // "Join" switches the form; its button sends the code.
    click(d.left + px(24) + px(98) + px(45), d.top + px(24) + px(17));
    EXPECT_EQ(modal.serverMode, 1);
    EXPECT_TRUE(modal.error.empty());
    setSlotText(SlotDialog, " aB3dE7gH9k ");
    frame();
    d = dialogRect(kClient);
    click(confirmButton(d, "Join server"));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].type, "guild_join");
    EXPECT_EQ(sent[1].get("code"), "aB3dE7gH9k");
    stateHooks.closeAskingDialog("guild_join");
    EXPECT_EQ(modal.modalKind, 0);
}

TEST_F(SmallDialogs, CreateChannelSendsTheChosenType) {
    openCreateChannel(1, 0, 55);
    frame();
    const Rect d = dialogRect(kClient);
    EXPECT_EQ(d.height(), 440);
    // The voice card sits in the right half below the title and label.
    click(d.left + d.width() * 3 / 4, d.top + px(24) + px(38) + px(22) + px(48));
    EXPECT_EQ(modal.channelType, 2);
    setSlotText(SlotDialog, "Ranked Games");
    ASSERT_TRUE(bool(editSlots[SlotDialog].onEnter));
    editSlots[SlotDialog].onEnter();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, "channel_create");
    EXPECT_EQ(sent[0].get("name"), "Ranked Games");
    EXPECT_EQ(sent[0].get("type"), "voice");
    EXPECT_EQ(sent[0].get("parent"), "55");

    openCreateChannel(1, 4, 0);
    frame();
    EXPECT_EQ(dialogRect(kClient).height(), 250);
}

TEST_F(SmallDialogs, InvitePostsItsCodeInTheOpenChannel) {
    openInvite(1, "aB3dE7gH9k");
    frame();
    const Rect d = dialogRect(kClient);
    const int doneWidth = std::max(px(110), px(36) + measureText(fontSubhead, std::string_view("Done")).width);
    const int right = d.right - px(24) - doneWidth - px(10);
    click(right - px(20), d.bottom - px(44));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, "msg_send");
    EXPECT_EQ(sent[0].get("cid"), "11");
    EXPECT_EQ(sent[0].get("content"), "/invite aB3dE7gH9k");
    EXPECT_FALSE(sent[0].get("nonce").empty());
    EXPECT_EQ(modal.modalKind, 0);
}

TEST_F(SmallDialogs, BanSendsTheReasonAsTypedAndClosesOnItsAnswer) {
    openBanDialog(1, 7);
    setSlotText(SlotDialog, "  spam links ");
    frame();
    const Rect d = dialogRect(kClient);
    EXPECT_EQ(d.height(), 290);
    click(confirmButton(d, "Ban"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, "ban");
    EXPECT_EQ(sent[0].get("gid"), "1");
    EXPECT_EQ(sent[0].get("uid"), "7");
    EXPECT_EQ(sent[0].get("reason"), "  spam links ");
    EXPECT_EQ(modal.modalKind, 15);
    stateHooks.closeBanDialog();
    EXPECT_EQ(modal.modalKind, 0);
}

TEST_F(SmallDialogs, StatusSavesTheChosenStatusAndTheCutCustomText) {
    TempAppData appData;  // the chosen status is saved in the settings
    openCustomStatus();
    frame();
    const Rect d = dialogRect(kClient);
    EXPECT_EQ(d.height(), 390);
    // The second row is "Idle".
    click(d.left + px(60), d.top + px(24) + px(38) + px(40) + px(19));
    EXPECT_EQ(modal.status, "idle");
    // 127 ASCII bytes and a two-byte character: the character does not fit in 128 bytes.
    const std::string typed = "  " + std::string(127, 'a') + "\xC3\xA9" + "  ";
    setSlotText(SlotDialog, typed);
    click(confirmButton(d, "Save"));
    EXPECT_EQ(clientState.me.status, "idle");
    EXPECT_EQ(clientState.me.custom, std::string(127, 'a'));
    EXPECT_EQ(modal.modalKind, 0);
}

TEST_F(SmallDialogs, CopyKeyKeepsTheKeyOutOfHistoryAndCloud) {
    openTotpSetup(kSecret, kUri);
    frame();
    const Rect d = dialogRect(kClient);
    EXPECT_EQ(d.height(), 560);
    // "Copy key" sits right of the QR code, under the key's two lines.
    bool copied = false;
    for (int y = d.top + px(120); y < d.top + px(360) && !copied; y += px(6)) {
        click(d.left + px(24) + px(180) + px(20) + px(50), y);
        copied = modal.modalKind == 6 && IsClipboardFormatAvailable(RegisterClipboardFormatW(L"CanIncludeInClipboardHistory"));
    }
    ASSERT_TRUE(copied) << "\"Copy key\" was not found";
    ASSERT_TRUE(OpenClipboard(nullptr));
    std::vector<std::wstring> names;
    bool text = false;
    for (UINT f = EnumClipboardFormats(0); f != 0; f = EnumClipboardFormats(f)) {
        if (f == CF_UNICODETEXT) text = true;
        wchar_t name[128] = {};
        if (GetClipboardFormatNameW(f, name, 128) <= 0) continue;
        names.push_back(name);
        HANDLE h = GetClipboardData(f);
        ASSERT_TRUE(h) << utf8Text(name);
        ASSERT_GE(GlobalSize(h), sizeof(DWORD));
        EXPECT_EQ(*static_cast<const DWORD*>(GlobalLock(h)), 0u) << utf8Text(name);
        GlobalUnlock(h);
    }
    EXPECT_TRUE(text);
    HANDLE h = GetClipboardData(CF_UNICODETEXT);
    ASSERT_TRUE(h);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(h))), wideText(kSecret));
    GlobalUnlock(h);
    CloseClipboard();
    for (const wchar_t* n : {L"ExcludeClipboardContentFromMonitorProcessing", L"CanIncludeInClipboardHistory",
                             L"CanUploadToCloudClipboard"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << utf8Text(n);
}

TEST_F(SmallDialogs, RecoveryCodesIgnoreEscapeAndTheBackdrop) {
    openRecoveryCodes({"abcde-fghjk", "mnpqr-stuvw"});
    frame();
    const Rect d = dialogRect(kClient);
    EXPECT_EQ(d.height(), 430);
    EXPECT_FALSE(escapeClosesModal());
    click(5, 5);
    click(d.right - px(32), d.top + px(32));  // no close button
    stateHooks.closeModal();                  // an answer such as "export_data"
    EXPECT_EQ(modal.modalKind, kModalRecoveryCodes);
    EXPECT_EQ(stateHooks.front(), Front::Nothing) << "errors toast instead";
    openModal(1);
    EXPECT_EQ(modal.modalKind, kModalRecoveryCodes);
    click(confirmButton(d, "Done"));
    EXPECT_EQ(modal.modalKind, 0);
}

TEST_F(SmallDialogs, TwoFactorSetupDrawsTheLinkAsAQrCode) {
    openTotpSetup(kSecret, kUri);
    EXPECT_EQ(modal.qr.version, 7);
    frame();
    const Rect d = dialogRect(kClient);
    // The white square of side 180 at the content's left, below the title and the first step.
    int top = d.top + px(24);
    while (top < d.bottom && GetPixel(buffer.dc, d.left + px(24) + px(90), top) != RGB(255, 255, 255)) ++top;
    const Rect square{d.left + px(24), top, d.left + px(24) + px(180), top + px(180)};
    EXPECT_GT(darkPixels(square), 1000);
    savePart({square.left - 12, square.top - 12, square.right + 12, square.bottom + 12}, L"small-dialog-totp-qr.png");
    std::ofstream(std::filesystem::path(artifact(L"small-dialog-totp-qr.txt")), std::ios::binary) << kUri;

    // A link too long for the encoder leaves the square blank; the key and field remain.
    openTotpSetup(kSecret, std::string(300, 'x'));
    frame();
    EXPECT_EQ(modal.qr.size, 0);
    EXPECT_EQ(darkPixels(square), 0);
    EXPECT_EQ(std::count(tabOrder.begin(), tabOrder.end(), SlotDialogCode), 1);
}

}  // namespace

int main(int argc, char** argv) { return runGdiplusTests(argc, argv); }
