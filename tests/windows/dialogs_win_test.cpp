// The dialog frame and its dialogs under Wine: frames rendered off-screen and clicked through
// their regions (backdrop, covered dialog, locked dialogs, the confirmation's password check,
// the terms' "I agree", forgetting the pinned server), the server-identity question answered
// against the real server, and screenshots of three dialogs in the artifacts folder.
#include <winsock2.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/files.h"
#include "dialogs/dialog_frame.h"
#include "dialogs/dialogs.h"
#include "net/net.h"
#include "base/slot_text.h"
#include "state/client_state.h"
#include "tests/windows/win_support.h"
#include "ui/draw.h"
#include "ui/edit_slots.h"
#include "ui/fonts.h"
#include "ui/modal.h"
#include "ui/paint_win.h"
#include "ui/pointer.h"
#include "base/slot_text.h"
#include "ui/theme.h"
#include "ui/timers.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

bool gAgreed = false;  // what "I agree" of the terms reported


bool gHaveServer = false;

constexpr int kW = 960, kH = 720;
const Rect kClient{0, 0, kW, kH};
constexpr Colour kBeneath = colourFromHex(0x3A6EA5);

UiContext ui;
BackBuffer buffer;
int beneathClicks = 0;

// The main frame in small: a layer that reacts to clicks everywhere, then the dialog layer
// over it (its regions stay, so the dialog alone must keep them from reacting).
void layers(const Rect& client) {
    beginEditFrame();
    modalUnder = modal.modalKind != 0;
    fillRect(client, kBeneath);
    addRegion(client, [] { ++beneathClicks; });
    modalUnder = false;
    paintModal(client);
}

void frame() { renderFrame(ui, buffer, kW, kH, layers); }

void click(int x, int y) {
    pointerMove(ui, x, y);
    pointerDown(ui, x, y);
    pointerUp(ui, x, y);
    frame();
}
void click(const Rect& r) { click((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// Where modalButtons puts the confirm button and the cancel button beside it.
Rect confirmButton(const Rect& d, std::string_view label) {
    const int w = std::max(px(110), px(36) + measureText(fontSubhead, label).width);
    return {d.right - px(24) - w, d.bottom - px(64), d.right - px(24), d.bottom - px(24)};
}
Rect cancelButton(const Rect& d, std::string_view confirmLabel, std::string_view cancelLabel = "Cancel") {
    const Rect c = confirmButton(d, confirmLabel);
    const int w = std::max(px(90), px(32) + measureText(fontSubhead, cancelLabel).width);
    return {c.left - px(10) - w, c.top, c.left - px(10), c.bottom};
}
Rect closeButton(const Rect& d) { return {d.right - px(48), d.top + px(16), d.right - px(16), d.top + px(48)}; }

Colour pixel(int x, int y) { return Colour(GetPixel(buffer.dc, x, y)); }

// Saves a bitmap (not selected into any DC) as a PNG in the artifacts folder.
void savePng(HBITMAP bitmap, const wchar_t* name) {
    CLSID png;
    ASSERT_TRUE(pngEncoder(png));
    CreateDirectoryW(PZ_ARTIFACTS_DIR, nullptr);
    const std::wstring path = std::wstring(PZ_ARTIFACTS_DIR) + L"\\" + name;
    Gdiplus::Bitmap image(bitmap, nullptr);
    EXPECT_EQ(image.Save(path.c_str(), &png, nullptr), Gdiplus::Ok) << name;
}

// A copy of the off-screen frame, saved.
void saveFrame(const wchar_t* name) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP copy = CreateCompatibleBitmap(screen, buffer.width, buffer.height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, copy);
    BitBlt(dc, 0, 0, buffer.width, buffer.height, buffer.dc, 0, 0, SRCCOPY);
    SelectObject(dc, old);
    DeleteDC(dc);
    savePng(copy, name);
    DeleteObject(copy);
}

// Posted messages of this thread for `ms`, or until `done`.
template <typename Fn>
bool pumpUntil(DWORD ms, Fn done) {
    const ULONGLONG end = GetTickCount64() + ms;
    for (;;) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        if (done()) return true;
        if (GetTickCount64() >= end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

struct Dialogs : ::testing::Test {
    static void SetUpTestSuite() {
        uiScale = 1;
        loadFontFolder(PZ_FONTS_DIR);
        chooseFaces();
        createFonts();
        applyTheme(0, 0, -1, -1);
    }
    void SetUp() override {
        reduceMotion = true;  // the dialog stands still, so clicks land where it is drawn
        modalHooks = {};
        modalHooks.now = [] { return uint32_t(GetTickCount()); };
        closeModalState(0, false);
        modalUpdateRequired = false;
        clientState.me = {};
        gAgreed = false;
        beneathClicks = 0;
        ui = {};
        frame();
    }
    void TearDown() override {
        modalHooks = {};
        closeModalState(0, false);
        freeBackBuffer(buffer);
    }
};

TEST_F(Dialogs, BackdropClosesAConfirmationBackToTheDialogItCovered) {
    openTerms();
    frame();
    const Rect terms = dialogRect(kClient);
    bool confirmed = false;
    confirm("Delete General?", "All messages and files in this channel will be deleted for everyone.",
            "Delete channel", true, false, [&] { confirmed = true; });
    frame();
    ASSERT_EQ(modal.modalKind, kModalConfirm);
    const Rect card = dialogRect(kClient);
    ASSERT_GT(terms.height(), card.height());

    saveFrame(L"dialog-confirm-over-terms.png");
    // The covered dialog shows beneath the confirmation, dimmed by its backdrop but not hidden.
    const Colour twiceDimmed = pixel(5, 5);
    const Colour coveredCard = pixel(terms.left + 4, terms.top + (card.top - terms.top) / 2);
    EXPECT_NE(coveredCard, twiceDimmed);
    EXPECT_NE(coveredCard, kBeneath);
    // The backdrop keeps the arrow cursor although it reacts.
    ASSERT_GE(ui.arrowRegion, 0);
    EXPECT_TRUE(bool(ui.regions[size_t(ui.arrowRegion)].onClick));
    EXPECT_TRUE(ui.regions[size_t(ui.arrowRegion)].rect == kClient);

    // Inside the card nothing happens.
    click(card.left + 6, card.bottom - 6);
    EXPECT_EQ(modal.modalKind, kModalConfirm);
    // The covered dialog's own "Close" is inert: the press lands on the confirmation's backdrop.
    click(confirmButton(terms, "Close"));
    EXPECT_EQ(modal.modalKind, kModalTerms);
    EXPECT_EQ(modalStack.size(), 0u);
    EXPECT_FALSE(confirmed);
    // Now the terms' backdrop closes them.
    click(5, 5);
    EXPECT_EQ(modal.modalKind, 0);
    EXPECT_EQ(beneathClicks, 0);
}

TEST_F(Dialogs, ConfirmationButtonsCancelAndConfirm) {
    int runs = 0;
    confirm("Kick Ada?", "They can rejoin with a new invite.", "Kick", true, false, [&] {
        ++runs;
        closeModal();
    });
    frame();
    const Rect d = dialogRect(kClient);
    click(cancelButton(d, "Kick"));
    EXPECT_EQ(modal.modalKind, 0);
    EXPECT_EQ(runs, 0);

    confirm("Kick Ada?", "They can rejoin with a new invite.", "Kick", true, false, [&] {
        ++runs;
        closeModal();
    });
    frame();
    click(closeButton(dialogRect(kClient)));
    EXPECT_EQ(modal.modalKind, 0);

    confirm("Kick Ada?", "They can rejoin with a new invite.", "Kick", true, false, [&] {
        ++runs;
        closeModal();
    });
    frame();
    click(confirmButton(dialogRect(kClient), "Kick"));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(modal.modalKind, 0);
    EXPECT_EQ(beneathClicks, 0);
}

TEST_F(Dialogs, PasswordConfirmationAsksForThePasswordFirst) {
    std::string seenPassword;
    int runs = 0;
    confirm("Delete your account?",
            "This permanently deletes your account, your direct messages, your files and every message you've "
            "sent. It can't be undone.",
            "Delete account", true, true, [&] {
                ++runs;
                seenPassword = slotText(11);
                closeModal();
            });
    frame();
    const Rect before = dialogRect(kClient);
    EXPECT_EQ(std::count(tabOrder.begin(), tabOrder.end(), 11), 1);
    EXPECT_EQ(std::count(tabOrder.begin(), tabOrder.end(), 12), 0) << "no two-factor field without two-factor";

    click(confirmButton(before, "Delete account"));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(modal.error, "Enter your password.");
    const Rect withError = dialogRect(kClient);
    EXPECT_EQ(withError.height(), before.height() + 30);
    // The error line is drawn in the danger colour somewhere above the buttons.
    bool red = false;
    for (int y = withError.top + 24; y < withError.bottom - 64 && !red; ++y)
        for (int x = withError.left + 24; x < withError.left + 200 && !red; ++x) {
            const Colour c = pixel(x, y);
            red = redOf(c) > 180 && greenOf(c) < 130 && blueOf(c) < 130;
        }
    EXPECT_TRUE(red);
    pointerLeave(ui);
    frame();
    saveFrame(L"dialog-confirm-password.png");

    // Enter in the password field confirms as the button does.
    setSlotText(11, "correct horse");
    ASSERT_TRUE(bool(editSlots[11].onEnter));
    editSlots[11].onEnter();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seenPassword, "correct horse");
    EXPECT_EQ(modal.modalKind, 0);
}

TEST_F(Dialogs, TwoFactorAccountsGetACodeFieldAndATallerDialog) {
    confirm("Download your data", "Confirm it's you to download a copy of your Parlenza data.", "Download", false,
            true, [] {});
    frame();
    const int plain = dialogRect(kClient).height();
    clientState.me.totp = true;
    frame();
    EXPECT_EQ(dialogRect(kClient).height(), plain + 76);
    EXPECT_EQ(std::count(tabOrder.begin(), tabOrder.end(), 12), 1);
}

TEST_F(Dialogs, ServerIdentityQuestionIgnoresEverythingButItsButtons) {
    int refused = 0;
    modalHooks.refuseTrust = [&] { ++refused; };
    openTrustQuestion();
    frame();
    ASSERT_EQ(modal.modalKind, kModalServerIdentity);
    const Rect d = dialogRect(kClient);
    EXPECT_EQ(d.height(), 330);

    click(5, 5);                // backdrop
    click(d.right - 32, d.top + 32);  // where a close button would be
    click(kW - 2, kH - 2);
    EXPECT_EQ(modal.modalKind, kModalServerIdentity);
    EXPECT_EQ(beneathClicks, 0) << "nothing beneath the question reacts";
    EXPECT_EQ(refused, 0);
    EXPECT_FALSE(escapeClosesModal());
    // No other dialog replaces it.
    openTerms([] { gAgreed = true; });
    confirm("Block Ada?", "", "Block", true, false, [] {});
    EXPECT_EQ(modal.modalKind, kModalServerIdentity);
    // Closing it any other way answers no.
    closeModal();
    EXPECT_EQ(modal.modalKind, 0);
    EXPECT_EQ(refused, 1);
}

TEST_F(Dialogs, DialogRisesIntoPlaceAndTheFrameStopsAfterwards) {
    reduceMotion = false;
    openModal(1);
    frame();
    EXPECT_TRUE(animating);
    const Rect rising = dialogRect(kClient);
    Sleep(400);
    frame();
    EXPECT_FALSE(animating);
    const Rect settled = dialogRect(kClient);
    EXPECT_EQ(settled.left, rising.left);
    EXPECT_GT(rising.top, settled.top);
    EXPECT_LE(rising.top - settled.top, 14);
    EXPECT_EQ(settled.top, (kH - 330) / 2);
    // A dialog not built yet is a frame with its close button.
    click(closeButton(settled));
    EXPECT_EQ(modal.modalKind, 0);
}

TEST_F(Dialogs, TermsFromRegistrationOfferIAgree) {
    openTerms([] { gAgreed = true; });
    frame();
    const Rect d = dialogRect(kClient);
    EXPECT_EQ(d.width(), 640);
    EXPECT_EQ(std::count(tabOrder.begin(), tabOrder.end(), 27), 1);
    click(confirmButton(d, "I agree"));
    EXPECT_TRUE(gAgreed);
    EXPECT_EQ(modal.modalKind, 0);

    gAgreed = false;
    openTerms();
    frame();
    click(confirmButton(dialogRect(kClient), "Close"));
    EXPECT_EQ(modal.modalKind, 0);
    EXPECT_FALSE(gAgreed);
}

TEST_F(Dialogs, ResetServerTrustForgetsThePinnedServer) {
    TempAppData appData;
    const std::string own = Net::host() + ":" + std::to_string(Net::port()) + " AA:BB\n";
    const std::string other = "other.example:4000 CC:DD\n";
    ASSERT_TRUE(writeFileAtomic(appData.file("known_server.txt"), other + own));
    confirmResetServerTrust();
    frame();
    ASSERT_EQ(modal.confirmTitle, "Reset server trust?");
    click(cancelButton(dialogRect(kClient), "Reset"));
    EXPECT_TRUE(std::filesystem::exists(appData.file("known_server.txt")));

    confirmResetServerTrust();
    pointerLeave(ui);  // no hover left over from the last click
    frame();
    const Rect d = dialogRect(kClient);
    saveFrame(L"dialog-confirm.png");
    click(confirmButton(d, "Reset"));
    std::string pins;
    ASSERT_TRUE(readFile(appData.file("known_server.txt"), pins));
    EXPECT_EQ(pins, other);  // this server's pin is gone, the other server's stays
    EXPECT_EQ(modal.modalKind, 0);
}

// The question against the real server: the window message opens it, its buttons answer.
struct TrustQuestion : Dialogs {
    TempAppData appData;
    MessageWindow window;
    int trustMessages = 0;

    void SetUp() override {
        if (!gHaveServer) GTEST_SKIP() << "no server fixture given";
        Dialogs::SetUp();
        useQuickNetTiming();
        Net::setWindow(window.hwnd);
        Net::setServer("127.0.0.1", gServer.port);
        modalHooks.refuseTrust = [] { Net::answerTrust(false); };  // as the program wires it
    }
    void TearDown() override {
        if (!gHaveServer) return;
        Net::stop();
        Net::setWindow(nullptr);
        Dialogs::TearDown();
    }
    bool pump(const std::function<bool()>& done) {
        return window.pumpUntil(done, [this](UINT msg) {
            if (msg != WM_NET_TRUST) return;
            ++trustMessages;
            openTrustQuestion();
        });
    }
    std::string pins() {
        std::string s;
        readFile(appData.file("known_server.txt"), s);
        return s;
    }
};

TEST_F(TrustQuestion, TrustAndConnectPinsTheServer) {
    Net::start();
    ASSERT_TRUE(pump([&] { return modal.modalKind == kModalServerIdentity; }));
    frame();
    EXPECT_EQ(Net::pendingFingerprint(), gServer.fingerprint);
    saveFrame(L"dialog-trust.png");
    click(confirmButton(dialogRect(kClient), "Trust and connect"));
    EXPECT_EQ(modal.modalKind, 0);
    ASSERT_TRUE(pump([] { return Net::state() == Connected; })) << Net::status();
    EXPECT_EQ(pins(), "127.0.0.1:" + std::to_string(gServer.port) + " " + gServer.fingerprint + "\n");
    EXPECT_EQ(trustMessages, 1);
}

TEST_F(TrustQuestion, CancelAndClosingRefuseTheServer) {
    const std::string refused = "You didn't trust the server, so Parlenza didn't connect.";
    Net::start();
    ASSERT_TRUE(pump([&] { return modal.modalKind == kModalServerIdentity; }));
    frame();
    click(cancelButton(dialogRect(kClient), "Trust and connect"));
    EXPECT_EQ(modal.modalKind, 0);
    ASSERT_TRUE(pump([&] { return Net::status() == refused; })) << Net::status();
    EXPECT_TRUE(Net::hold());
    EXPECT_TRUE(pins().empty());

    // Asked again, and this time the dialog is closed by the program rather than answered.
    Net::retryNow();
    ASSERT_TRUE(pump([&] { return trustMessages == 2 && modal.modalKind == kModalServerIdentity; }));
    EXPECT_FALSE(Net::hold());
    closeModal();
    ASSERT_TRUE(pump([] { return Net::hold(); })) << Net::status();
    EXPECT_EQ(Net::status(), refused);
    EXPECT_NE(Net::state(), Connected);
    EXPECT_TRUE(pins().empty());
}

// The terms dialog in a real window, where its document is the native read-only field.
Rect gDocument;
LRESULT CALLBACK shotProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT:
        paintWindow(hwnd, ui, buffer, layers);
        gDocument = editSlots[27].placedRect;
        syncEditSlots();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_TIMER:
        if (wp == TIMER_FRAME) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        if (HBRUSH b = editSlotColours(reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp)))
            return reinterpret_cast<LRESULT>(b);
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

TEST_F(Dialogs, TermsDocumentShowsInItsFieldOnScreen) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = shotProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"PzDialogShot";
    RegisterClassW(&wc);
    mainWindow = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"Parlenza", WS_POPUP | WS_CLIPCHILDREN, 0, 0, kW,
                                 kH, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(mainWindow);
    createEditSlots(mainWindow);
    loadTermsDocument();
    openTerms([] { gAgreed = true; });
    ShowWindow(mainWindow, SW_SHOWNOACTIVATE);
    UpdateWindow(mainWindow);
    pumpUntil(600, [] { return false; });
    ASSERT_TRUE(editSlots[27].shown);

    // What is on screen, from the screen itself (the field is a window of its own).
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP shot = CreateCompatibleBitmap(screen, kW, kH);
    HGDIOBJ old = SelectObject(dc, shot);
    BitBlt(dc, 0, 0, kW, kH, screen, 0, 0, SRCCOPY | CAPTUREBLT);
    ReleaseDC(nullptr, screen);
    // Text pixels inside the document: light ink on the field's dark background.
    int ink = 0;
    for (int y = gDocument.top; y < gDocument.bottom; y += 2)
        for (int x = gDocument.left; x < gDocument.right; x += 2) {
            const Colour c = Colour(GetPixel(dc, x, y));
            ink += redOf(c) + greenOf(c) + blueOf(c) > 3 * 170;
        }
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_GT(ink, 200) << "the document's text is visible";
    savePng(shot, L"dialog-terms.png");
    DeleteObject(shot);

    closeModal();
    pumpUntil(100, [] { return false; });
    for (EditSlot& e : editSlots) {
        if (e.hwnd) DestroyWindow(e.hwnd);
        e = {};
    }
    DestroyWindow(mainWindow);
    mainWindow = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    gHaveServer = argc >= 2 && gServer.read(argv[1]);
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    const int rc = RUN_ALL_TESTS();
    Gdiplus::GdiplusShutdown(token);
    WSACleanup();
    return rc;
}
