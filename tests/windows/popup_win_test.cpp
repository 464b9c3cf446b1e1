// Popup windows under Wine: a toast as a layered window that leaves after its time, a tooltip
// after its delay, popups closing by kind and by their own callbacks, the per-pixel alpha of
// their corners, and (with PZ_SHOT_DIR set) a scene held on screen for screenshots.
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "ui/cross_fade_win.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/overlay_win.h"
#include "ui/pointer.h"
#include "ui/theme.h"
#include "ui/timers.h"
#include "ui/toast_win.h"
#include "ui/units.h"
#include "tests/windows/test_windows.h"
#include "tests/windows/win_support.h"

namespace {

// The main window's UI context and back buffer, shared by testMainProc and the fixture; the suite
// teardown frees the buffer once all tests have run.
UiContext testUi;
BackBuffer testBuffer;
// testLayers asks for the tooltip on each frame only while this is true, so tests set it to stand
// for the pointer resting on the anchor and clear it for the pointer leaving; SetUp resets it.
bool askTooltip = false;
// In client coordinates of the main window; tests add the screenClient origin before comparing it
// with the tooltip window, e.g. its centre x 320 becomes client.left + 320.
const Rect kTipAnchor{300, 300, 340, 340};

// Layer callback for paintWindow: a rail background, a card at kTipAnchor with a microphone icon,
// and a title; the tooltip is requested again on every frame, and a frame that no longer requests
// it lets it go.
void testLayers(const Rect& client) {
    fillRect(client, bgRail);
    fillRoundRect(kTipAnchor, 8, bgCard);
    drawIcon(IcMic, float(kTipAnchor.left + 10), float(kTipAnchor.top + 10), 20, text);
    drawText(std::string_view("Parlenza"), {40, 40, 600, 90}, fontTitle, text, TextLine);
    if (askTooltip) tooltip(kTipAnchor, L"Mute microphone");
    if (!toastQueue.empty()) animating = true;  // as the main frame does: toasts are placed after it
}

// WM_PAINT draws the frame first and only then runs tooltipAfterFrame and positionToasts, so both
// act on what testLayers requested during that same frame.
LRESULT CALLBACK testMainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT:
        paintWindow(hwnd, testUi, testBuffer, testLayers);
        tooltipAfterFrame();
        positionToasts(false);
        return 0;
    case WM_ERASEBKGND:
        // Returning 1 reports the background as erased, so nothing is painted under the frame that
        // paintWindow then draws over the whole client area.
        return 1;
    case WM_TIMER:
        // TIMER_FRAME drives animation frames by repainting; TIMER_TOOLTIP firing means the
        // tooltip's delay has run out, so it is shown then.
        if (wp == TIMER_FRAME) invalidate();
        else if (wp == TIMER_TOOLTIP) showTooltip();
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

// Messages of every window of this thread for `ms`.
// Pumps until `done` holds or `ms` pass; true when it held.
template <typename Fn>
bool pumpUntil(DWORD ms, Fn done) {
    const ULONGLONG end = GetTickCount64() + ms;
    while (GetTickCount64() < end) {
        if (done()) return true;
        pump(10);
    }
    // One last check after the deadline, so a condition met during the final 10 ms pump still
    // counts as held.
    return done();
}

// kind is a bit mask: returns the first overlay in stack order sharing any bit with it, or null
// when there is none.
Overlay* firstOfKind(unsigned kind) {
    for (Overlay* o : overlayStack)
        if (o->kind & kind) return o;
    return nullptr;
}

RECT windowRect(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

// Reads one 32-bit pixel of the overlay's layer DIB, taking rows as top-down and layerWidth pixels
// long; there is no bounds check, and tests take the alpha from the top byte.
uint32_t layerPixel(const Overlay& o, int x, int y) {
    DIBSECTION s{};
    GetObjectW(o.layerBitmap, sizeof s, &s);
    return static_cast<const uint32_t*>(s.dsBm.bmBits)[size_t(y) * size_t(o.layerWidth) + size_t(x)];
}

// One main window serves the whole suite; each test starts with motion on and no tooltip, and ends
// with every overlay closed, the toast queue cleared and 200 ms pumped so closing windows finish
// before the next test.
struct Popups : ::testing::Test {
    static void SetUpTestSuite() {
        registerOverlayClass();
        // Scale 1 keeps the pixel sizes the tests expect (58 px toast height, 20 and 24 px
        // margins, 6 px tooltip gap) unscaled.
        uiScale = 1;
        applyTheme(0, 0, -1, -1);
        mainWindow = createTestMainWindow(L"PopupTestMain", testMainProc, 40, 40, 900, 640);
        mainSurface = &testUi;
        // Shown without activation, so the later foreground check is not decided by the main
        // window taking focus.
        ShowWindow(mainWindow, SW_SHOWNOACTIVATE);
        pump(200);
    }
    static void TearDownTestSuite() {
        closeOverlays(kOverlayAll);
        DestroyWindow(mainWindow);
        mainWindow = nullptr;
        freeBackBuffer(testBuffer);
    }
    void SetUp() override {
        reduceMotion = false;
        askTooltip = false;
    }
    void TearDown() override {
        closeOverlays(kOverlayAll);
        toastQueue.clear();
        pump(200);
    }
    // The client area in screen coordinates: origin from ClientToScreen, size from GetClientRect;
    // toasts and tooltips are top-level windows, so their rectangles are compared against this.
    static Rect screenClient() {
        RECT c;
        GetClientRect(mainWindow, &c);
        POINT o{0, 0};
        ClientToScreen(mainWindow, &o);
        return {int(o.x), int(o.y), int(o.x + c.right), int(o.y + c.bottom)};
    }
};

TEST_F(Popups, ToastIsALayeredWindowAtTheBottomRightThatLeavesAfterItsTime) {
    // The last argument is the toast's time; at 600 it has ended well inside the 3000 ms wait at
    // the end of this test.
    showToast("Codes copied", "", textMuted, IcCopy, 600);
    ASSERT_EQ(toastQueue.size(), 1u);
    const HWND w = static_cast<HWND>(toastQueue[0].window);
    ASSERT_TRUE(IsWindow(w));
    const LONG ex = GetWindowLongW(w, GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_LAYERED);
    EXPECT_TRUE(ex & WS_EX_NOACTIVATE);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
    EXPECT_EQ(GetWindow(w, GW_OWNER), mainWindow);

    const Rect client = screenClient();
    // Slid in from the right to its place.
    EXPECT_TRUE(pumpUntil(2000, [&] { return windowRect(w).right == client.right - 20; }));
    EXPECT_TRUE(IsWindowVisible(w));
    const RECT r = windowRect(w);
    // Placement checked: bottom 24 px above the client bottom, right edge 20 px in from the client
    // right, 58 px tall.
    EXPECT_EQ(r.bottom, client.bottom - 24);
    EXPECT_EQ(r.bottom - r.top, 58);
    EXPECT_NE(GetForegroundWindow(), w);

    // The same toast again within its time stays one window.
    showToast("Codes copied", "", textMuted, IcCopy, 600);
    EXPECT_EQ(toastQueue.size(), 1u);
    // Both conditions are awaited: the queue entry gone and the window destroyed.
    EXPECT_TRUE(pumpUntil(3000, [&] { return toastQueue.empty() && !IsWindow(w); }));
}

TEST_F(Popups, ClickingAToastEndsIt) {
    // A time of 60000 means only the click can end this toast within the 2000 ms wait.
    showToast("Saved", "Your profile is up to date", colSuccess, IcCheck, 60000);
    const HWND w = static_cast<HWND>(toastQueue[0].window);
    pump(100);
    // SendMessageW delivers synchronously: a press and release at client point (100, 20), inside
    // the toast.
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 20));
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(100, 20));
    EXPECT_TRUE(pumpUntil(2000, [&] { return toastQueue.empty() && !IsWindow(w); }));
}

TEST_F(Popups, TooltipAppearsAfterItsDelayAndGoesWithTheElement) {
    // The pointer is placed inside the anchor before the frame that requests the tooltip.
    pointerMove(testUi, kTipAnchor.left + 5, kTipAnchor.top + 5);
    askTooltip = true;
    invalidate();
    pump(200);
    // After 200 ms the delay has not yet run out; the tooltip window comes only once TIMER_TOOLTIP
    // fires.
    EXPECT_EQ(firstOfKind(OverlayTooltip), nullptr);  // not yet
    ASSERT_TRUE(pumpUntil(1500, [] { return firstOfKind(OverlayTooltip) != nullptr; }));
    EXPECT_EQ(tooltipOnScreen(), L"Mute microphone");
    Overlay* tip = firstOfKind(OverlayTooltip);
    EXPECT_TRUE(GetWindowLongW(tip->hwnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT);  // clicks pass through
    const Rect client = screenClient();
    const RECT r = windowRect(tip->hwnd);
    // The bubble ends 6 px above the anchor top (screen y client.top + 294) and is centred on the
    // anchor's x centre (client.left + 320).
    EXPECT_EQ(r.bottom, client.top + kTipAnchor.top - 6);  // above the element
    EXPECT_EQ((r.left + r.right) / 2, client.left + (kTipAnchor.left + kTipAnchor.right) / 2);

    askTooltip = false;  // the mouse left the element
    invalidate();
    EXPECT_TRUE(pumpUntil(1000, [] { return firstOfKind(OverlayTooltip) == nullptr; }));
    // Once the window is gone, tooltipOnScreen reports the empty string.
    EXPECT_EQ(tooltipOnScreen(), L"");
}

TEST_F(Popups, CloseOverlaysClosesTheKindsOfItsMaskOnly) {
    const Rect anchor{100, 100, 140, 130};
    // false while nothing is open for this anchor; the next created overlay then records it, as
    // the menu->anchor check below shows.
    ASSERT_FALSE(anchorToggle(anchor));
    Overlay* menu = createOverlay(OverlayMenu, 200, 200, 180, 120, [](const Rect&) {});
    Overlay* card = createOverlay(OverlayCard, 420, 200, 200, 160, [](const Rect&) {});
    ASSERT_TRUE(menu && card);
    const HWND menuWindow = menu->hwnd;
    EXPECT_EQ(menu->anchor, anchor);
    EXPECT_EQ(menu->slide, 8);
    // 250 ms lets the menu's fade-in reach full opacity.
    pump(250);
    EXPECT_FLOAT_EQ(menu->opacity, 1.0f);

    // Only the menu bit is in the mask, so the card stays at the single remaining stack slot.
    closeOverlays(OverlayMenu);
    ASSERT_EQ(overlayStack.size(), 1u);
    EXPECT_EQ(overlayStack[0], card);
    EXPECT_TRUE(IsWindow(menuWindow));  // fading out, click-through
    EXPECT_TRUE(GetWindowLongW(menuWindow, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    EXPECT_TRUE(pumpUntil(1000, [&] { return !IsWindow(menuWindow); }));
    // The press that closed it does not reopen it.
    EXPECT_TRUE(anchorToggle(anchor));
    EXPECT_TRUE(IsWindow(card->hwnd));
}

TEST_F(Popups, AnchorToggleClosesTheOpenPopupOfThatAnchor) {
    // With reduceMotion there is no closing animation, so the window must be destroyed by the time
    // anchorToggle returns.
    reduceMotion = true;
    const Rect anchor{10, 10, 40, 40};
    ASSERT_FALSE(anchorToggle(anchor));
    Overlay* menu = createOverlay(OverlayMenu, 200, 200, 100, 100, [](const Rect&) {});
    const HWND w = menu->hwnd;
    // A second press on the same anchor while its menu is open closes it and returns true.
    EXPECT_TRUE(anchorToggle(anchor));
    EXPECT_TRUE(overlayStack.empty());
    EXPECT_FALSE(IsWindow(w));  // no animation: gone at once
}

TEST_F(Popups, APopupsCallbackMayCloseItself) {
    reduceMotion = true;
    Overlay* menu = nullptr;
    int clicks = 0;
    // menu is captured by reference, so the click action reads the pointer assigned once
    // createOverlay returns, not the null it held when the paint callback was set up.
    menu = createOverlay(OverlayMenu, 200, 200, 160, 100, [&](const Rect& c) {
        // The paint callback registers one region over the whole popup; its action closes the
        // overlay that owns it from inside its own click.
        addRegion(c, [&] {
            ++clicks;
            closeOverlay(menu);
        });
    });
    const HWND w = menu->hwnd;
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(50, 50));
    pump(50);
    // One press and release gives exactly one run of the action, and the close it makes is
    // complete after 50 ms of pumping.
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(overlayStack.empty());
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(Popups, CornersAreTransparentAndTheInsideOpaque) {
    // A 120x80 card filled with accent: its corner pixels must have alpha 0, the inside and the
    // top edge midway alpha 255.
    Overlay* card = createOverlay(OverlayCard, 300, 300, 120, 80, [](const Rect& c) { fillRect(c, accent); });
    ASSERT_NE(card->layerBitmap, nullptr);
    EXPECT_EQ(layerPixel(*card, 0, 0) >> 24, 0u);
    EXPECT_EQ(layerPixel(*card, 119, 79) >> 24, 0u);
    EXPECT_EQ(layerPixel(*card, 60, 40) >> 24, 255u);
    EXPECT_EQ(layerPixel(*card, 60, 0) >> 24, 255u);  // the straight edge between corners
    const uint32_t centre = layerPixel(*card, 60, 40);
    // The low 24 bits are compared with accent packed as red in bits 16 to 23, green in 8 to 15,
    // blue in 0 to 7.
    EXPECT_EQ(centre & 0xFFFFFF, uint32_t(redOf(accent)) << 16 | uint32_t(greenOf(accent)) << 8 | blueOf(accent));
}

TEST_F(Popups, TooltipInsideAPopupIsDrawnByThePopupAboveTheElement) {
    reduceMotion = true;
    const Rect element{80, 70, 120, 100};
    // The tooltip is requested with tooltipNow from inside the card's own paint callback, for an
    // element at (80, 70) to (120, 100) in card coordinates.
    Overlay* card = createOverlay(OverlayCard, 300, 300, 200, 120, [element](const Rect&) {
        fillRect(element, accent);
        tooltipNow(element, L"Copy");
    });
    // Before any mouse move, the point above the element still shows the card background.
    EXPECT_EQ(GetPixel(card->buffer.dc, 100, 40), bgContent);
    // (100, 85) lies inside the element; after that move the card's own buffer holds the bubble,
    // and the element pixel itself keeps accent.
    SendMessageW(card->hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(100, 85));
    pump(100);
    EXPECT_EQ(GetPixel(card->buffer.dc, 100, 40), colInnerTooltipDark);  // bubble 6 px above the element
    EXPECT_EQ(GetPixel(card->buffer.dc, 100, 85), accent);
    EXPECT_EQ(firstOfKind(OverlayTooltip), nullptr);  // no window of its own
}

TEST_F(Popups, KeysGoToTheTopAnchoredPopupAndEscapeClosesIt) {
    reduceMotion = true;
    int keys = 0;
    Overlay* panel = createOverlay(OverlayPanel, 200, 200, 160, 100, [](const Rect&) {});
    // The comma operator counts every call and reports the key as handled only for VK_DOWN.
    panel->onKey = [&](int vk) { return ++keys, vk == VK_DOWN; };
    wchar_t typed = 0;
    panel->onChar = [&](wchar_t ch) { typed = ch; };
    // overlayKeyDown returns the handler's result, so the down arrow gives true, 'A' false, and
    // both calls reach onKey.
    EXPECT_TRUE(overlayKeyDown(VK_DOWN));
    EXPECT_FALSE(overlayKeyDown('A'));
    EXPECT_EQ(keys, 2);
    EXPECT_TRUE(overlayChar(L'q'));
    EXPECT_EQ(typed, L'q');
    // Escape closes the panel and is reported as handled; with the stack empty, a second Escape
    // finds nothing and returns false.
    EXPECT_TRUE(overlayKeyDown(VK_ESCAPE));
    EXPECT_TRUE(overlayStack.empty());
    EXPECT_FALSE(overlayKeyDown(VK_ESCAPE));
}

TEST(CrossFade, TheLastFrameFadesOverTheNextAndEndsOnTimeOrResize) {
    UiContext ui;
    BackBuffer before, after;
    // The old frame is solid red at 60x40; the new frames drawn over it are solid blue.
    renderFrame(ui, before, 60, 40, [](const Rect& c) { fillRect(c, rgb(255, 0, 0)); });
    startCrossFade(before, 1000);
    const auto frameAt = [&](uint32_t now, int w) {
        // The inner lambda takes no captures, so it gets the current tick through this static, set
        // just before each renderFrame.
        static uint32_t tick;
        tick = now;
        renderFrame(ui, after, w, 40, [](const Rect& c) {
            fillRect(c, rgb(0, 0, 255));
            blendCrossFade(tick);
        });
        return GetPixel(after.dc, 10, 10);
    };
    EXPECT_EQ(frameAt(1000, 60), rgb(255, 0, 0));  // the old frame still covers the new one
    // 40 ticks after the 1000 start, the sampled pixel holds both red and blue; by 1170 the fade
    // has ended and only blue is left.
    const COLORREF mid = frameAt(1040, 60);
    EXPECT_GT(GetRValue(mid), 0);
    EXPECT_GT(GetBValue(mid), 0);
    EXPECT_TRUE(crossFadeRunning());
    EXPECT_EQ(frameAt(1170, 60), rgb(0, 0, 255));
    EXPECT_FALSE(crossFadeRunning());

    startCrossFade(before, 2000);
    EXPECT_EQ(frameAt(2000, 80), rgb(0, 0, 255));  // the window changed size: no fade
    EXPECT_FALSE(crossFadeRunning());
    freeBackBuffer(before);
    freeBackBuffer(after);
}

// With PZ_SHOT_DIR set: a toast, a tooltip and a menu held on screen, one after another; before
// each the test writes "<name>.ready" there and waits for "<name>.done" from the script taking
// the screenshot.
void holdForShot(const std::string& dir, const std::string& name) {
    // 600 ms of messages are pumped before the ready file is written.
    pump(600);
    std::ofstream(dir + "/" + name + ".ready") << "ready\n";
    const std::string done = dir + "/" + name + ".done";
    // The result is ignored: with no script answering, the scene only waits out the 20000 ms and
    // moves on.
    pumpUntil(20000, [&] { return std::ifstream(done).good(); });
}

TEST_F(Popups, ScreenshotScene) {
    const char* dir = std::getenv("PZ_SHOT_DIR");
    if (!dir) GTEST_SKIP() << "PZ_SHOT_DIR not set";
    // Prefixes the drive letter through which Wine exposes the Unix file system, so the Unix path
    // in PZ_SHOT_DIR works as a Windows path.
    const std::string shots = std::string("Z:") + dir;
    showToast("Something went wrong", "The server did not answer in time", colDanger, IcInfo, 60000);
    showToast("Key copied", "", textMuted, IcCopy, 60000);
    holdForShot(shots, "toast");
    // Both toasts and any overlays go before the tooltip scene so they do not appear in its
    // screenshot.
    toastQueue.clear();
    closeOverlays(kOverlayAll);

    pointerMove(testUi, kTipAnchor.left + 5, kTipAnchor.top + 5);
    askTooltip = true;
    invalidate();
    ASSERT_TRUE(pumpUntil(2000, [] { return firstOfKind(OverlayTooltip) != nullptr; }));
    holdForShot(shots, "tooltip");
    askTooltip = false;
    invalidate();

    const Rect client = screenClient();
    // The anchor is given in screen coordinates, so the menu records the tip's card as its anchor
    // and opens 6 px below it.
    anchorToggle(offsetRect(kTipAnchor, client.left, client.top));
    createOverlay(OverlayMenu, client.left + kTipAnchor.left, client.top + kTipAnchor.bottom + 6, 200, 132,
                  [](const Rect& c) {
                      const char* items[] = {"Mute microphone", "Deafen", "Voice settings"};
                      int y = c.top + 8;
                      for (const char* item : items) {
                          const Rect row{c.left + 6, y, c.right - 6, y + 36};
                          // y equals c.top + 8 only on the first row, so just that row is drawn
                          // hovered; rows are 36 px tall on a 38 px step, leaving 2 px gaps.
                          if (y == c.top + 8) fillRoundRect(row, 6, bgHover);
                          drawText(std::string_view(item), {row.left + 12, row.top, row.right, row.bottom}, fontBody,
                                   text, TextLine);
                          y += 38;
                      }
                  });
    holdForShot(shots, "popup");
}

}  // namespace

int main(int argc, char** argv) { return runGdiplusTests(argc, argv); }
