// The painter on Windows: primitives and icons drawn into an off-screen back buffer, regions
// registered by a frame, the frame timer of a real window, and the font table with the faces
// shipped beside the executable.
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/paint_win.h"
#include "ui/sprite_cache_win.h"
#include "ui/stamp_cache_win.h"
#include "ui/pointer.h"
#include "ui/timers.h"
#include "ui/units.h"
#include "tests/windows/test_windows.h"
#include "tests/windows/win_support.h"

namespace {

constexpr Colour kBack = rgb(10, 20, 30);
constexpr Colour kInk = rgb(250, 240, 230);

COLORREF pixel(const BackBuffer& b, int x, int y) { return GetPixel(b.dc, x, y); }

// How much of the ink a pixel holds, 0..1, by its red channel over the background.
float inkAt(const BackBuffer& b, int x, int y) {
    return float(GetRValue(pixel(b, x, y)) - redOf(kBack)) / float(redOf(kInk) - redOf(kBack));
}

void clearBack(const Rect& client) { fillRect(client, kBack); }

struct Offscreen : ::testing::Test {
    UiContext ui;
    BackBuffer buffer;
    void TearDown() override { freeBackBuffer(buffer); }
    void frame(LayerPainter layers, int w = 200, int h = 120) { renderFrame(ui, buffer, w, h, layers); }
};

TEST_F(Offscreen, BufferIsKeptAcrossFramesAndRemadeOnlyOnResize) {
    frame(clearBack);
    const HBITMAP first = buffer.bitmap;
    frame(clearBack);
    EXPECT_EQ(buffer.bitmap, first);
    EXPECT_FALSE(ensureBackBuffer(buffer, 200, 120));
    EXPECT_TRUE(ensureBackBuffer(buffer, 0, -5));  // never smaller than 1 x 1
    EXPECT_EQ(buffer.width, 1);
    EXPECT_EQ(buffer.height, 1);
}

TEST_F(Offscreen, ShapesCoverTheirAreaAndRoundedCornersStayOpen) {
    frame([](const Rect& client) {
        clearBack(client);
        fillRect({10, 10, 30, 30}, kInk);
        fillRoundRect({40, 10, 100, 70}, 20, kInk);
        hline(110, 190, 100, kInk);
        fillCircle(150, 40, 15, kInk);
    });
    EXPECT_EQ(pixel(buffer, 10, 10), kInk);
    EXPECT_EQ(pixel(buffer, 29, 29), kInk);
    EXPECT_EQ(pixel(buffer, 30, 30), kBack);     // right and bottom edges are outside
    EXPECT_EQ(pixel(buffer, 70, 40), kInk);      // rounded rectangle: centre
    EXPECT_EQ(pixel(buffer, 41, 11), kBack);     // and its corner, cut by the radius
    EXPECT_EQ(pixel(buffer, 70, 11), kInk);      // but not the edge between corners
    EXPECT_EQ(pixel(buffer, 150, 100), kInk);    // a one-pixel rule
    EXPECT_EQ(pixel(buffer, 150, 101), kBack);
    EXPECT_EQ(pixel(buffer, 150, 40), kInk);     // circle centre
    EXPECT_EQ(pixel(buffer, 137, 27), kBack);    // outside the circle, inside its box
}

TEST_F(Offscreen, ClipKeepsDrawingInsideItsRectangle) {
    frame([](const Rect& client) {
        clearBack(client);
        clipTo({50, 50, 100, 100});
        fillRect(client, kInk);
        fillCircle(100, 100, 40, kInk);
        resetClip();
        fillRect({0, 0, 5, 5}, kInk);
    });
    EXPECT_EQ(pixel(buffer, 60, 60), kInk);
    EXPECT_EQ(pixel(buffer, 49, 60), kBack);
    EXPECT_EQ(pixel(buffer, 110, 110), kBack);  // the circle is clipped too
    EXPECT_EQ(pixel(buffer, 2, 2), kInk);       // and the clip is gone afterwards
}

// The thickness of the hash icon's upper bar, in pixels covered at least half.
int hashBarThickness(BackBuffer& buffer, UiContext& ui, float size) {
    static float gSize;
    gSize = size;
    renderFrame(ui, buffer, 100, 100, [](const Rect& client) {
        clearBack(client);
        drawIcon(IcHash, 0, 0, gSize, kInk);
    });
    // Column at design x = 5 crosses only the horizontal bars (y = 9 and 15).
    const int x = int(5 * size / 24);
    int covered = 0;
    for (int y = 0; y < int(12 * size / 24); ++y) covered += inkAt(buffer, x, y) >= 0.5f;
    return covered;
}

TEST_F(Offscreen, IconStrokeScalesWithSizeButKeepsItsMinimum) {
    EXPECT_NEAR(hashBarThickness(buffer, ui, 48), 5, 1);  // 2.6 / 24 of 48 = 5.2 pixels
    EXPECT_NEAR(hashBarThickness(buffer, ui, 12), 2, 1);  // 1.3 would be thinner than 1.6
    // Nothing outside the icon's box, and nothing at all for icons outside the table.
    renderFrame(ui, buffer, 100, 100, [](const Rect& client) {
        clearBack(client);
        drawIcon(IcCheck, 20, 20, 24, kInk);
        drawIcon(0, 0, 0, 24, kInk);
        drawIcon(kIconCount, 60, 60, 24, kInk);
    });
    int inside = 0, outside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool inked = pixel(buffer, x, y) != kBack;
            const bool inBox = x >= 19 && x <= 45 && y >= 19 && y <= 45;
            (inBox ? inside : outside) += inked;
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

// Repeated shapes and icons are blended in from sprites after their second drawing: what they
// leave on the buffer must match direct drawing, over any background, at fractional positions
// and inside a clip.
void spriteScene(const Rect& client) {
    fillRect(client, kBack);
    fillRect({0, 60, client.right, client.bottom}, rgb(230, 225, 210));  // a light half as well
    for (int band = 0; band < 2; ++band) {
        const int y = band * 60;
        fillRoundRect({4, y + 4, 44, y + 40}, 9, kInk);
        fillRoundRect({50, y + 4, 90, y + 40}, 12, rgb(80, 160, 240), 110);
        strokeRoundRect({96, y + 4, 136, y + 40}, 8, rgb(240, 90, 60), 2);
        fillCircle(157.3f, float(y) + 21.6f, 13.2f, rgb(60, 200, 120));
        drawIcon(IcSettings, 176.4f, float(y) + 9.7f, 20, kInk);
    }
    clipTo({0, 135, 200, 150});  // a circle half inside the clip
    fillCircle(100, 135, 15, rgb(250, 200, 40));
    resetClip();
}

TEST_F(Offscreen, SpritesLeaveWhatDirectDrawingLeaves) {
    setSpritesEnabled(false);
    frame(spriteScene, 200, 150);
    BackBuffer direct{};
    ensureBackBuffer(direct, 200, 150);
    BitBlt(direct.dc, 0, 0, 200, 150, buffer.dc, 0, 0, SRCCOPY);
    setSpritesEnabled(true);
    clearSprites();
    for (int i = 0; i < 3; ++i) frame(spriteScene, 200, 150);  // the first sighting draws directly
    EXPECT_GE(spritesCached(), 6u);  // the six kinds of shape (both bands share theirs)
    // Rasterising at another origin may move an edge by a pixel (Wine draws shapes without
    // anti-aliasing); a shape missing, misplaced or blended wrongly leaves pixels that match
    // nothing in the direct drawing's neighbourhood.
    const auto close = [](COLORREF a, COLORREF b) {
        return std::max({std::abs(int(GetRValue(a)) - int(GetRValue(b))), std::abs(int(GetGValue(a)) - int(GetGValue(b))),
                         std::abs(int(GetBValue(a)) - int(GetBValue(b)))}) <= 24;
    };
    int unmatched = 0, shifted = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            const COLORREF b = pixel(buffer, x, y);
            if (close(pixel(direct, x, y), b)) continue;
            bool nearby = false;
            for (int dy = -1; dy <= 1 && !nearby; ++dy)
                for (int dx = -1; dx <= 1 && !nearby; ++dx) nearby = close(pixel(direct, x + dx, y + dy), b);
            (nearby ? shifted : unmatched) += 1;
        }
    if (unmatched > 0) {
        savePartAsPng(direct.dc, {0, 0, 200, 150}, L"sprites-direct.png");
        savePartAsPng(buffer.dc, {0, 0, 200, 150}, L"sprites-cached.png");
    }
    freeBackBuffer(direct);
    EXPECT_EQ(unmatched, 0);
    EXPECT_LE(shifted, 400);  // edge pixels only, not whole shapes
    EXPECT_EQ(pixel(buffer, 100, 128), rgb(230, 225, 210));  // the clipped circle stays inside its clip
}

// Labels and a field too wide for a sprite, over two backgrounds; the lower band's colour is
// what the test changes between frames.
Colour gStampBand = rgb(230, 225, 210);
void stampScene(const Rect& client) {
    fillRect(client, kBack);
    fillRect({0, 70, client.right, client.bottom}, gStampBand);
    for (int band = 0; band < 2; ++band) {
        const int y = band * 70;
        drawText(std::string_view("Label over its panel"), {8, y + 6, 200, y + 26}, fontBody, kInk, TextLine);
        drawText(std::string_view("a longer label cut with an ellipsis at its end"), {210, y + 6, 330, y + 26},
                 fontBody, rgb(80, 160, 240), TextLine);
        fillRoundRect({8, y + 32, 508, y + 64}, 9, rgb(60, 200, 120));
        strokeRoundRect({8, y + 32, 508, y + 64}, 9, kInk, 1);
    }
    clipTo({0, 0, 100, 150});  // a label half inside the clip
    drawText(std::string_view("clipped label"), {60, 30, 160, 50}, fontBody, kInk, TextLine);
    resetClip();
}

// Kept drawings are copied back only over the background they were drawn on: every frame
// equals direct drawing to the last bit, also after the background changes under them.
TEST_F(Offscreen, StampsLeaveExactlyWhatDrawingLeaves) {
    const auto snapshot = [this] {
        std::vector<COLORREF> out;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 520; ++x) out.push_back(pixel(buffer, x, y));
        return out;
    };
    for (const Colour band : {rgb(230, 225, 210), rgb(40, 40, 90)}) {
        gStampBand = band;
        setStampsEnabled(false);
        frame(stampScene, 520, 150);
        const std::vector<COLORREF> direct = snapshot();
        setStampsEnabled(true);
        for (int i = 0; i < 3; ++i) frame(stampScene, 520, 150);  // seen, kept, copied back
        EXPECT_GE(stampsCached(), 4u);
        const std::vector<COLORREF> got = snapshot();
        int differing = 0, firstAt = -1;
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i] != direct[i]) {
                if (firstAt < 0) firstAt = int(i);
                ++differing;
            }
        EXPECT_EQ(differing, 0) << "band " << std::hex << band << std::dec << ", first at x " << firstAt % 520 << " y "
                                << firstAt / 520;
    }
    gStampBand = rgb(230, 225, 210);
    clearStamps();
}

// Results live in a fixed ring: when wide shapes in many colours fill it several times over,
// the labels used on every frame still come back exact, and the overwritten results are redrawn.
TEST_F(Offscreen, StampsStayExactWhenTheirStoreWrapsAround) {
    static int shade;
    const auto scene = [](const Rect& client) {
        stampScene(client);
        fillRoundRect({8, 90, 508, 148}, 9, rgb(shade, 120, 255 - shade));  // about 110 KB kept each
    };
    clearStamps();
    for (shade = 0; shade < 250; shade += 3)
        for (int i = 0; i < 2; ++i) frame(scene, 520, 150);  // each colour seen, then kept
    std::vector<COLORREF> stamped, direct;
    for (const bool on : {true, false}) {
        setStampsEnabled(on);
        shade = 0;  // long overwritten: drawn again
        frame(scene, 520, 150);
        std::vector<COLORREF>& out = on ? stamped : direct;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 520; ++x) out.push_back(pixel(buffer, x, y));
    }
    setStampsEnabled(true);
    int differing = 0;
    for (size_t i = 0; i < direct.size(); ++i) differing += stamped[i] != direct[i];
    EXPECT_EQ(differing, 0);
    EXPECT_GE(stampsCached(), 4u);
    clearStamps();
}

TEST_F(Offscreen, RegionsOfAFrameRouteTheNextClicks) {
    static int clicks;
    clicks = 0;
    frame([](const Rect& client) {
        clearBack(client);
        addRegion({20, 20, 80, 50}, [] { ++clicks; });
    });
    EXPECT_EQ(hitTest(ui, 30, 30), 0);
    pointerDown(ui, 30, 30);
    pointerUp(ui, 31, 31);
    pointerDown(ui, 30, 30);
    pointerUp(ui, 90, 30);  // released off the button
    EXPECT_EQ(clicks, 1);
    frame(clearBack);  // the next frame registers nothing
    EXPECT_EQ(hitTest(ui, 30, 30), -1);
}

// A real window whose frames animate one value for 200 ms.
struct AnimatedWindow {
    static inline int paints = 0;
    static inline UiContext ui;
    static inline BackBuffer buffer;
    HWND hwnd = nullptr;

    static void layers(const Rect& client) {
        const float v = animate(1, 1, 200);
        fillRect(client, blend(kBack, kInk, v));
        const Rect label{10, 10, 60, 30};  // a kept drawing
        drawStamped("animated window label", label, [&] { fillRect(label, kBack); }, true);
    }
    static LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_PAINT) {
            ++paints;
            paintWindow(w, ui, buffer, layers);
            return 0;
        }
        if (msg == WM_TIMER && wp == TIMER_FRAME) {
            InvalidateRect(w, nullptr, FALSE);
            return 0;
        }
        return DefWindowProcW(w, msg, wp, lp);
    }
    AnimatedWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"PzAnimatedTest";
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 160, 100, nullptr, nullptr, wc.hInstance,
                               nullptr);
        mainWindow = hwnd;
    }
    ~AnimatedWindow() {
        DestroyWindow(hwnd);
        mainWindow = nullptr;
        freeBackBuffer(buffer);
    }
    // Dispatches messages for `ms`; returns the tick of the last paint.
    ULONGLONG pump(DWORD ms) {
        ULONGLONG lastPaint = 0;
        const ULONGLONG end = GetTickCount64() + ms;
        while (GetTickCount64() < end) {
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                const int before = paints;
                DispatchMessageW(&m);
                if (paints != before) lastPaint = GetTickCount64();
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        return lastPaint;
    }
};

TEST(FrameTimer, RunsWhileSomethingAnimatesAndStopsWhenIdle) {
    AnimatedWindow w;
    ShowWindow(w.hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(w.hwnd);
    const ULONGLONG shown = GetTickCount64();
    const ULONGLONG lastPaint = w.pump(1500);
    EXPECT_GE(AnimatedWindow::paints, 6) << "the animation ran on the frame timer";
    EXPECT_GT(lastPaint, shown);
    EXPECT_LT(lastPaint - shown, 900u) << "frames stopped once the value arrived";
    EXPECT_FALSE(KillTimer(w.hwnd, TIMER_FRAME)) << "no frame timer is left running";

    // A request starts frames again; with nothing animating, one frame ends them.
    const int before = AnimatedWindow::paints;
    requestFrame();
    w.pump(300);
    EXPECT_EQ(AnimatedWindow::paints, before + 1);
    EXPECT_FALSE(KillTimer(w.hwnd, TIMER_FRAME));
}

// Frames keep the back buffer and the kept drawings; a second after the last frame both go,
// and the next frame makes them again and paints the window whole.
TEST(FrameTimer, AStillWindowLetsItsBackBufferAndKeptDrawingsGo) {
    AnimatedWindow w;
    ShowWindow(w.hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(w.hwnd);
    w.pump(600);  // the animation ends after 200 ms
    EXPECT_NE(AnimatedWindow::buffer.dc, nullptr) << "kept within a second of a frame";
    EXPECT_GE(stampsCached(), 1u);
    w.pump(900);
    EXPECT_EQ(AnimatedWindow::buffer.dc, nullptr) << "released once the window stayed still";
    EXPECT_EQ(stampsCached(), 0u);
    InvalidateRect(w.hwnd, nullptr, FALSE);
    UpdateWindow(w.hwnd);
    ASSERT_NE(AnimatedWindow::buffer.dc, nullptr);
    EXPECT_EQ(AnimatedWindow::buffer.width, 160);
    EXPECT_GE(stampsCached(), 1u);
    for (const POINT p : {POINT{2, 2}, POINT{80, 50}, POINT{157, 97}})
        EXPECT_FLOAT_EQ(inkAt(AnimatedWindow::buffer, int(p.x), int(p.y)), 1.0f) << p.x << "," << p.y;
    EXPECT_FLOAT_EQ(inkAt(AnimatedWindow::buffer, 30, 20), 0.0f) << "the kept drawing, drawn again";
}

TEST(Fonts, ShippedFacesAreChosenAndEachWeightGetsItsFamily) {
    ASSERT_GE(loadFontFolder(PZ_FONTS_DIR), 8) << PZ_FONTS_DIR;
    chooseFaces();
    EXPECT_EQ(uiFace, L"Figtree");
    EXPECT_EQ(displayFace, L"Bricolage Grotesque");
    EXPECT_FALSE(fontFamilyExists(L"Parlenza No Such Face"));
    uiScale = 1;
    createFonts();
    struct Case {
        int role;
        const wchar_t* family;
    } cases[] = {
        {fontBody, L"Figtree"},
        {fontBodySemibold, L"Figtree SemiBold"},
        {fontBodyBold, L"Figtree"},
        {fontSmall, L"Figtree Medium"},
        {fontTiny, L"Figtree ExtraBold"},
        {fontHero, L"Bricolage Grotesque"},
        {fontHeading, L"Bricolage Grotesque SemiBold"},
        {fontDisplayBlack, L"Bricolage Grotesque ExtraBold"},
    };
    HDC dc = CreateCompatibleDC(nullptr);
    for (const Case& c : cases) {
        EXPECT_EQ(fontFamilyOf(c.role), c.family) << c.role;
        // The font GDI made is really that face, not a substitute.
        HGDIOBJ old = SelectObject(dc, fontHandle(c.role));
        wchar_t face[64] = {};
        GetTextFaceW(dc, 64, face);
        SelectObject(dc, old);
        EXPECT_STREQ(face, c.family) << c.role;
        TEXTMETRICW tm{};
        SelectObject(dc, fontHandle(c.role));
        GetTextMetricsW(dc, &tm);
        SelectObject(dc, old);
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, px(kFontTable[c.role].size)) << c.role;
    }
    DeleteDC(dc);
}

}  // namespace

int main(int argc, char** argv) { return runGdiplusTests(argc, argv); }
