// The widgets under Wine. Buttons, check boxes, switches, sliders and the colour editor are
// painted into an off-screen back buffer and driven through the regions they registered, as
// the main window drives them; menus and dropdowns open as real popup windows and are driven
// through overlayKeyDown and overlayChar; the text-file writer writes its byte-order mark. A
// gallery of every widget (dark and light) is saved in the artifacts folder.
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "session/country_table.h"
#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/modal.h"
#include "ui/overlay_win.h"
#include "ui/paint_win.h"
#include "ui/pointer.h"
#include "ui/theme.h"
#include "ui/units.h"
#include "ui/widgets.h"
#include "tests/windows/test_windows.h"
#include "tests/windows/win_support.h"

namespace {

// renderFrame takes a plain function; the test's painter goes through this one.
std::function<void(const Rect&)> gPaint;
// Forwards to whatever painter frame() or cell() stored last. With none stored, the frame is left
// unpainted.
void paintTrampoline(const Rect& client) {
    if (gPaint) gPaint(client);
}

// Walks the stack from its end, so the most recently opened popup wins. `kind` is tested as a bit
// mask: a mask with several bits matches any of those kinds. Returns nullptr when nothing matches,
// which the tests use to check that a popup closed.
Overlay* topOverlay(unsigned kind) {
    for (size_t i = overlayStack.size(); i-- > 0;)
        if (overlayStack[i]->kind & kind) return overlayStack[i];
    return nullptr;
}

// The regions of a popup that can still be hit (rows clipped away are empty).
std::vector<Rect> liveRegions(const Overlay* o) {
    // Empty rects are dropped, so for a scrolling popup the result is exactly the rows the
    // viewport still shows, partly visible ones included.
    std::vector<Rect> out;
    for (const HitRegion& r : o->ui.regions)
        if (!r.rect.empty()) out.push_back(r.rect);
    return out;
}

// Repaints a popup now, as its posted paint message would.
void repaintNow(Overlay* o) { SendMessageW(o->hwnd, WM_OVERLAY_PAINT, 0, 0); }

// Compares each channel separately within `tolerance`, so blended or rounded pixels still match.
// The default of 3 suits shapes drawn from sprites; callers pass 1 for near-exact checks and up to
// 30 for thin anti-aliased strokes.
bool sameColour(COLORREF a, COLORREF b, int tolerance = 3) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Each test paints into `buffer` through `ui`. The popup windows are positioned against the one
// main window that the suite creates.
struct Widgets : ::testing::Test {
    UiContext ui;
    BackBuffer buffer;

    // Runs once for the whole suite. The overlay window class, the fonts and the main window must
    // exist before any popup opens, because popups are placed relative to mainWindow's client
    // origin.
    static void SetUpTestSuite() {
        registerOverlayClass();
        loadFontFolder(PZ_FONTS_DIR);
        chooseFaces();
        uiScale = 1;
        createFonts();
        mainWindow = createTestMainWindow(L"WidgetTestMain", quietMainProc, 60, 60, 900, 640);
        // SW_SHOWNOACTIVATE shows the window without taking activation from anything else on the
        // desktop.
        ShowWindow(mainWindow, SW_SHOWNOACTIVATE);
        pump(100);
    }
    static void TearDownTestSuite() {
        closeOverlays(kOverlayAll);
        DestroyWindow(mainWindow);
        mainWindow = nullptr;
    }
    // Restores shared global state before every test. A theme or modal left by an earlier test
    // would change the colours and regions checked. reduceMotion makes animated values land at
    // their end at once.
    void SetUp() override {
        applyTheme(0, 0, -1, -1);
        reduceMotion = true;
        modal = {};
        modalStack.clear();
        modalHooks = {};
        // Clearing anchorMemory means a dropdown closed in an earlier test cannot block a new one
        // opened on the same anchor.
        anchorMemory = {};
    }
    // Popups are closed and messages pumped before the buffer is freed. gPaint is cleared so no
    // painter from this test outlives it.
    void TearDown() override {
        closeOverlays(kOverlayAll);
        pump(30);
        freeBackBuffer(buffer);
        gPaint = {};
        reduceMotion = false;
    }

    // The painter is kept in gPaint because renderFrame only accepts a plain function. Each call
    // rebuilds ui.regions from what `paint` registers, so hit tests see the latest layout. The
    // default size is 400 by 300.
    void frame(std::function<void(const Rect&)> paint, int w = 400, int h = 300) {
        gPaint = std::move(paint);
        renderFrame(ui, buffer, w, h, paintTrampoline);
    }
    // Pointer input as the main window routes it; a frame follows each step, as the window
    // repaints after input.
    void press(int x, int y) {
        // The move comes before the down, so the press lands where the widgets last registered
        // their regions. The release is left to the test, so it can happen somewhere else.
        pointerMove(ui, x, y);
        pointerDown(ui, x, y);
    }
    COLORREF pixel(int x, int y) const { return GetPixel(buffer.dc, x, y); }
};

// ---- Buttons ---------------------------------------------------------------------------

const Rect kButton{40, 40, 200, 80};

// Three gestures are tried: pressed on the button and released off it, pressed off and released on
// it, and a proper click. Only the last one fires.
TEST_F(Widgets, AButtonFiresOnlyWhenPressedAndReleasedOnIt) {
    int clicks = 0;
    const auto paint = [&](const Rect& c) {
        fillRect(c, bgContent);
        button(kButton, "Save", BtnPrimary, [&] { ++clicks; });
    };
    frame(paint);
    ASSERT_EQ(ui.regions.size(), 1u);
    EXPECT_EQ(ui.regions[0].rect, kButton);

    // The frame between press and release repaints with the button held, as the main window would.
    press(60, 60);  // on the button, released outside
    frame(paint);
    pointerUp(ui, 300, 200);
    EXPECT_EQ(clicks, 0);

    press(300, 200);  // outside, released on the button
    frame(paint);
    pointerMove(ui, 60, 60);
    pointerUp(ui, 60, 60);
    EXPECT_EQ(clicks, 0);

    // Releasing 1 px away still counts, because the release point is inside kButton.
    press(60, 60);  // a real click
    pointerUp(ui, 61, 61);
    EXPECT_EQ(clicks, 1);
}

// A held button draws inset. The column at kButton.left is background while pressed, ink returns 2
// px further in, and the column is ink again after release.
TEST_F(Widgets, APressedButtonShrinks) {
    const auto paint = [](const Rect& c) {
        fillRect(c, bgContent);
        button(kButton, "", BtnSecondary, [] {});
    };
    frame(paint);
    // Sampled before the press to prove the edge column is normally ink, so the later background
    // reading is caused by the press.
    const COLORREF edgeColumn = pixel(kButton.left + 1, 60);
    press(100, 60);
    frame(paint);
    EXPECT_EQ(pixel(kButton.left, 60), bgContent);  // 2 px in from the left now
    EXPECT_NE(pixel(kButton.left + 2, 60), bgContent);
    EXPECT_NE(edgeColumn, bgContent);
    pointerUp(ui, 100, 60);
    frame(paint);
    EXPECT_NE(pixel(kButton.left, 60), bgContent);
}

// Switching `enabled` between frames must drop the button's hit region and its glow. Hover and
// press must leave the disabled look unchanged, and a click must not fire.
TEST_F(Widgets, ADisabledPrimaryButtonHasNoRegionNoGlowNoHoverAndNoPressedLook) {
    bool enabled = true;
    int clicks = 0;
    const auto paint = [&](const Rect& c) {
        fillRect(c, bgContent);
        button(kButton, "Continue", BtnPrimary, [&] { ++clicks; }, 0, enabled);
    };
    frame(paint);
    EXPECT_EQ(ui.regions.size(), 1u);
    // The glow lies under the enabled button.
    EXPECT_FALSE(sameColour(pixel(120, kButton.bottom + 4), bgContent, 1));

    enabled = false;
    frame(paint);
    // With no region registered, the press below cannot reach the callback.
    EXPECT_TRUE(ui.regions.empty());
    EXPECT_EQ(pixel(120, kButton.bottom + 4), bgContent);
    EXPECT_EQ(pixel(120, kButton.bottom + 1), bgContent);
    const COLORREF resting = pixel(kButton.left + 6, kButton.top + 6);
    const COLORREF edge = pixel(kButton.left, 60);
    press(kButton.left + 6, kButton.top + 6);  // hovered and held
    frame(paint);
    // Unchanged but for a level of rounding: the second drawing of a shape is blended in from
    // its sprite.
    EXPECT_TRUE(sameColour(pixel(kButton.left + 6, kButton.top + 6), resting, 1));
    EXPECT_TRUE(sameColour(pixel(kButton.left, 60), edge, 1));
    pointerUp(ui, kButton.left + 6, kButton.top + 6);
    EXPECT_EQ(clicks, 0);
    // Drawn at alpha 150 over the background: neither the background nor the full accent.
    EXPECT_FALSE(sameColour(resting, bgContent, 1));
    EXPECT_FALSE(sameColour(resting, accent, 1));
}

// modalButtons lays out from the dialog's right edge. Confirm is 110 wide, ends 24 px in and is 40
// tall at the given top. Cancel is 90 wide, 10 px to its left.
TEST_F(Widgets, ModalButtonsPlaceTheConfirmButtonAndCancelClosesTheDialog) {
    openModal(3);
    int confirmed = 0;
    const Rect dialog{20, 20, 380, 280};
    const auto paint = [&](const Rect& c) {
        fillRect(c, bgContent);
        modalButtons(dialog, 220, "Delete", BtnDanger, [&] { ++confirmed; }, "Cancel");
    };
    frame(paint);
    ASSERT_EQ(ui.regions.size(), 2u);
    const Rect ok = ui.regions[0].rect, cancel = ui.regions[1].rect;
    EXPECT_EQ(ok.right, dialog.right - 24);
    EXPECT_EQ(ok.top, 220);
    EXPECT_EQ(ok.height(), 40);
    EXPECT_EQ(ok.width(), 110);
    EXPECT_EQ(cancel.right, ok.left - 10);
    EXPECT_EQ(cancel.width(), 90);
    press(ok.left + 5, ok.top + 5);
    pointerUp(ui, ok.left + 5, ok.top + 5);
    EXPECT_EQ(confirmed, 1);
    // Confirm runs its callback but leaves the modal kind at 3; only Cancel closes the modal.
    EXPECT_EQ(modal.modalKind, 3);
    press(cancel.left + 5, cancel.top + 5);
    pointerUp(ui, cancel.left + 5, cancel.top + 5);
    EXPECT_EQ(modal.modalKind, 0);
    EXPECT_EQ(confirmed, 1);
}

// Each callback adds a different power of ten, so a total of 111 proves that every region fired
// exactly once. The icon button without a callback registers no region, which is why there are
// three.
TEST_F(Widgets, IconButtonsSelectBoxesAndChipsRegisterTheirRects) {
    int hits = 0;
    frame([&](const Rect& c) {
        fillRect(c, bgContent);
        iconButton({10, 10, 42, 42}, IcSettings, [&] { hits += 1; }, false, 0, "Settings");
        iconButton({50, 10, 82, 42}, IcMic, {}, true);  // no callback: no region
        selectBox({10, 60, 250, 100}, "Germany", [&] { hits += 10; });
        chip({10, 120, 90, 150}, "Online", true, [&] { hits += 100; });
    });
    ASSERT_EQ(ui.regions.size(), 3u);
    // The points are inside the settings icon, the select box's far corner and the chip's right
    // end.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{20, 20}, {240, 90}, {85, 135}}) {
        press(x, y);
        pointerUp(ui, x, y);
    }
    EXPECT_EQ(hits, 111);
}

// ---- Controls -------------------------------------------------------------------------

TEST_F(Widgets, ASliderJumpsOnThePressFollowsTheDragAndNeverClicks) {
    // The slider maps x over the track 100..300 to 0..1. A press at 150 gives (150-100)/200 =
    // 0.25, 200 gives 0.5, and 500 is clamped to 1.0. While the button is held, y does not matter.
    float value = 0.9f;
    int changes = 0, cardClicks = 0;
    const Rect track{100, 100, 300, 130};
    const auto paint = [&](const Rect& c) {
        fillRect(c, bgContent);
        // A card region registered under the slider checks that pressing the slider never also
        // clicks what lies beneath it.
        addRegion(c, [&] { ++cardClicks; });  // a clickable card beneath
        slider(track, value, [&](float v) {
            value = v;
            ++changes;
        });
    };
    frame(paint);
    press(150, 115);
    EXPECT_FLOAT_EQ(value, 0.25f);  // at once, on the press
    EXPECT_EQ(changes, 1);
    frame(paint);
    pointerMove(ui, 200, 160);  // dragging, even below the track
    EXPECT_FLOAT_EQ(value, 0.5f);
    pointerMove(ui, 500, 160);
    EXPECT_FLOAT_EQ(value, 1.0f);
    pointerUp(ui, 500, 160);
    // Three changes: the press, then the moves to 200 and to 500. The release does not add one.
    EXPECT_EQ(changes, 3);
    frame(paint);
    press(260, 115);  // press and release in place
    pointerUp(ui, 260, 115);
    // A press at 260 gives (260-100)/200 = 0.8, and releasing without moving leaves it there.
    EXPECT_FLOAT_EQ(value, 0.8f);
    EXPECT_EQ(cardClicks, 0);
    pointerMove(ui, 400, 400);  // no drag without a held button
    EXPECT_FLOAT_EQ(value, 0.8f);
    // The thumb is a white disc at the value.
    frame(paint);
    EXPECT_EQ(pixel(260, 115), rgb(255, 255, 255));
}

// The region is the whole row rect, so a click at the far corner still toggles. The long label has
// to wrap inside the 180 px width.
TEST_F(Widgets, TheWholeCheckboxRowIsClickableAndItsLabelWraps) {
    bool checked = false;
    const Rect row{20, 20, 200, 120};
    const auto paint = [&](const Rect& c) {
        fillRect(c, bgContent);
        checkbox(row, checked, "I have read the terms and I agree to them, including the parts nobody reads",
                 [&] { checked = !checked; });
    };
    frame(paint);
    ASSERT_EQ(ui.regions.size(), 1u);
    EXPECT_EQ(ui.regions[0].rect, row);
    // The pixel at (29, 31) lies in the box, so it changes once the box is checked.
    const COLORREF box = pixel(29, 31);
    press(195, 110);  // the far corner, away from the box and the text
    pointerUp(ui, 195, 110);
    EXPECT_TRUE(checked);
    frame(paint);
    EXPECT_NE(pixel(29, 31), box);
    // The label runs over more than one line: ink in the second line's band.
    int inkSecondLine = 0;
    // The band y 42..56, from x 48, lies below the first line of text and right of the box. More
    // than 20 inked pixels there mean the label wrapped.
    for (int y = 42; y < 56; ++y)
        for (int x = 48; x < 200; ++x) inkSecondLine += pixel(x, y) != bgContent;
    EXPECT_GT(inkSecondLine, 20);
}

// settingRow returns the y for the next row: 40 + 60 = 100. Its region spans the full 360 width
// and is 58 tall, so a click on the title flips the switch.
TEST_F(Widgets, AClickAnywhereOnASettingsRowFlipsItAndTheKnobSlides) {
    bool on = false;
    int next = 0;
    const auto paint = [&](const Rect& c) {
        fillRect(c, bgContent);
        next = settingRow(20, 40, 360, "Desktop notifications", "Show a toast for new messages", on,
                          [&] { on = !on; });
    };
    frame(paint);
    EXPECT_EQ(next, 100);
    ASSERT_EQ(ui.regions.size(), 1u);
    EXPECT_EQ(ui.regions[0].rect, (Rect{20, 40, 380, 98}));
    // The switch: 40 x 22 at the right end, vertically centred; the knob at the left (off).
    const int knobY = 40 + (58 - 22) / 2 + 11;
    const int offX = 380 - 40 + 11, onX = 380 - 11;
    EXPECT_TRUE(sameColour(pixel(offX, knobY), textMuted, 8));

    press(30, 50);  // over the title, far from the switch
    pointerUp(ui, 30, 50);
    EXPECT_TRUE(on);
    frame(paint);  // animations off: at the other end at once
    EXPECT_EQ(pixel(onX, knobY), rgb(255, 255, 255));

    // With animations on, the knob starts sliding after the click. The first frame must show it
    // away from the off end, and `animating` must clear within 20 frames of 20 ms.
    reduceMotion = false;
    press(30, 50);
    pointerUp(ui, 30, 50);
    EXPECT_FALSE(on);
    frame(paint);
    EXPECT_TRUE(animating);
    EXPECT_FALSE(sameColour(pixel(offX, knobY), textMuted, 8));  // not there yet
    for (int i = 0; i < 20 && animating; ++i) {
        Sleep(20);
        frame(paint);
    }
    EXPECT_FALSE(animating);  // arrived within the 20 frames, about 180 ms
    EXPECT_TRUE(sameColour(pixel(offX, knobY), textMuted, 8));
}

// Three segments are registered, inset 4 px from the control's edges (24 and 316 against 20 and
// 320). A press at x 300 falls in the last one, so the callback gets index 2.
TEST_F(Widgets, SegmentedCallsWithTheIndex) {
    int chosen = -1;
    frame([&](const Rect& c) {
        fillRect(c, bgContent);
        segmented({20, 20, 320, 56}, {"Dark", "Midnight", "Light"}, 1, [&](int i) { chosen = i; });
    });
    ASSERT_EQ(ui.regions.size(), 3u);
    EXPECT_EQ(ui.regions[0].rect.left, 24);
    EXPECT_EQ(ui.regions[2].rect.right, 316);
    press(300, 40);
    pointerUp(ui, 300, 40);
    EXPECT_EQ(chosen, 2);
}

// colourEditor returns the height it used, 66. The swatch at (48, 68) shows the current colour.
TEST_F(Widgets, TheColourEditorsSlidersProduceColoursWithinTheirLimits) {
    int colour = 0x808080, changes = 0;
    int used = 0;
    const auto paint = [&](const Rect& c) {
        fillRect(c, bgContent);
        used = colourEditor(20, 40, 360, colour, [&](int v) {
            colour = v;
            ++changes;
        });
    };
    frame(paint);
    EXPECT_EQ(used, 66);
    EXPECT_EQ(pixel(48, 68), colourFromHex(0x808080));  // the swatch
    // A hue drag on the grey: the colour takes on some saturation.
    press(92 + 96, 40 + 2);
    pointerUp(ui, 92 + 96, 42);
    EXPECT_EQ(changes, 1);
    EXPECT_GE(rgbToHsl(colourFromHex(uint32_t(colour))).s, 0.04f);
    EXPECT_NE(colour, 0x808080);
    // The lightness slider at its far ends stays within 0.08 .. 0.92.
    frame(paint);
    // The press at y 95 lands on the lightness slider. Dragging far past both ends shows the value
    // clamped to 0.08 and 0.92, never black or white.
    press(20 + 72, 40 + 55);
    pointerMove(ui, 0, 95);
    EXPECT_NEAR(rgbToHsl(colourFromHex(uint32_t(colour))).l, 0.08f, 0.01f);
    pointerMove(ui, 399, 95);
    EXPECT_NEAR(rgbToHsl(colourFromHex(uint32_t(colour))).l, 0.92f, 0.01f);
    pointerUp(ui, 399, 95);
    // "Off": the card colour and the default colour for the sliders.
    colour = -1;
    frame(paint);
    EXPECT_EQ(pixel(24, 68), bgCard);
}

// Each status uses a different shape, and every dot is ringed by the background colour passed in
// (bgContent) against the bgRail fill. That is why (20, 29) reads bgContent while (20, 33) reads
// bgRail.
TEST_F(Widgets, StatusDotsCutOutTheirShapes) {
    frame([](const Rect& c) {
        fillRect(c, bgRail);
        statusDot(20, 20, 8, "online", bgContent);
        statusDot(60, 20, 8, "offline", bgContent);
        statusDot(100, 20, 8, "idle", bgContent);
        statusDot(140, 20, 8, "dnd", bgContent);
    });
    EXPECT_EQ(pixel(20, 20), colSuccess);
    EXPECT_EQ(pixel(60, 20), bgContent);  // a ring
    EXPECT_EQ(pixel(60, 14), textMuted);
    EXPECT_EQ(pixel(96, 16), bgContent);  // the crescent's bite
    EXPECT_EQ(pixel(104, 24), colWarning);
    EXPECT_EQ(pixel(140, 20), bgContent);  // the bar
    EXPECT_EQ(pixel(140, 15), colDanger);
    EXPECT_EQ(pixel(20, 29), bgContent);   // the cut-out ring around a dot
    EXPECT_EQ(pixel(20, 33), bgRail);
}

// ---- Dropdowns ------------------------------------------------------------------------

const char* kTwenty[][2] = {{"AT", "Austria"}, {"BE", "Belgium"}, {"BG", "Bulgaria"}, {"HR", "Croatia"},
                            {"CY", "Cyprus"},  {"CZ", "Czechia"}, {"DK", "Denmark"},  {"EE", "Estonia"},
                            {"FI", "Finland"}, {"FR", "France"},  {"GE", "Georgia"},  {"DE", "Germany"},
                            {"GR", "Greece"},  {"HU", "Hungary"}, {"NE", "Niger"},    {"NG", "Nigeria"},
                            {"NO", "Norway"},  {"PL", "Poland"},  {"PT", "Portugal"}, {"DZ", "Algeria"}};

// Builds 20 rows in kTwenty order. Each row's action writes its index into `picked`, which is
// captured by reference, so `picked` must outlive the popup. The dial code comes from the country
// table, with countryRowOrFirst supplying a row for any code the table lacks.
std::vector<DdItem> twentyCountries(int& picked) {
    std::vector<DdItem> items;
    for (int i = 0; i < 20; ++i) {
        DdItem d;
        d.label = kTwenty[i][1];
        char dial[16];
        // The "+%d" text always fits in 16 bytes, and snprintf truncates rather than overruns.
        std::snprintf(dial, sizeof dial, "+%d", countryTable[countryRowOrFirst(countryByCode(kTwenty[i][0]))].dial);
        d.detail = dial;
        d.flag = countryByCode(kTwenty[i][0]);
        d.action = [&picked, i] { picked = i; };
        items.push_back(std::move(d));
    }
    return items;
}

// Dropdowns open 6 px below this anchor's bottom, at its left edge, in screen coordinates.
const Rect kAnchor{40, 40, 300, 80};

// Height is 12 px of padding plus 8 rows of 36. With index 14 preselected and shown as the fourth
// visible row, the scroll is 11 * 36: rows 11..18 show, starting 6 px down.
TEST_F(Widgets, ADropdownOpenedOnTheFifteenthShowsRowsTwelveToNineteen) {
    int picked = -1;
    openDropdown(twentyCountries(picked), kAnchor, 260, false, 14);
    Overlay* o = topOverlay(OverlayPanel);
    ASSERT_NE(o, nullptr);
    // A list of 20 rows is capped at 8 visible rows; the rest scroll.
    EXPECT_EQ(o->height, 12 + 8 * 36);
    EXPECT_EQ(o->width, 260);
    POINT origin{0, 0};
    ClientToScreen(mainWindow, &origin);
    EXPECT_EQ(o->x, origin.x + kAnchor.left);
    EXPECT_EQ(o->y, origin.y + kAnchor.bottom + 6);
    EXPECT_FLOAT_EQ(o->scroll, 11 * 36);
    // Eight rows can be hit, the twelfth (index 11) at the top of the list.
    const std::vector<Rect> rows = liveRegions(o);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows.front().top, 6);
    // Each row's region ends 2 px short of its 36 px slot: 6 + 288 - 2.
    EXPECT_EQ(rows.back().bottom, 6 + 8 * 36 - 2);
    // The fifteenth is highlighted (the fourth row shown), and Enter picks it.
    const Colour lit = blend(bgContent, accent, 0.16f);
    EXPECT_TRUE(sameColour(GetPixel(o->buffer.dc, 12, rows[3].top + 17), lit, 2));
    EXPECT_TRUE(sameColour(GetPixel(o->buffer.dc, 12, rows[2].top + 17), bgContent, 2));
    EXPECT_TRUE(overlayKeyDown(VK_RETURN));
    EXPECT_EQ(picked, 14);
    EXPECT_EQ(topOverlay(OverlayPanel), nullptr);
}

// A search dropdown is 44 px taller for its search field, and rows start at 46 instead of 6. The
// filter ignores case, so "gEr" keeps the four names containing "ger".
TEST_F(Widgets, TypingFiltersTheDropdownAndEnterPicksTheFirstOrHighlightedRow) {
    int picked = -1;
    openDropdown(twentyCountries(picked), kAnchor, 260, true, 14);
    Overlay* o = topOverlay(OverlayPanel);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->height, 12 + 8 * 36 + 44);
    for (wchar_t ch : std::wstring(L"gEr")) EXPECT_TRUE(overlayChar(ch));
    EXPECT_EQ(o->search, L"gEr");
    repaintNow(o);
    // Changing the search resets the scroll to the top.
    EXPECT_EQ(o->scroll, 0);
    EXPECT_EQ(liveRegions(o).size(), 4u);  // Germany, Niger, Nigeria, Algeria
    EXPECT_EQ(liveRegions(o).front().top, 46);
    // Backspace widens the search again, and typing narrows it back.
    EXPECT_TRUE(overlayKeyDown(VK_BACK));
    repaintNow(o);
    EXPECT_EQ(o->search, L"gE");
    EXPECT_GT(liveRegions(o).size(), 4u);
    overlayChar(L'r');
    repaintNow(o);
    EXPECT_EQ(liveRegions(o).size(), 4u);
    // Nothing highlighted after a change: Enter takes the first visible row.
    EXPECT_TRUE(overlayKeyDown(VK_RETURN));
    EXPECT_EQ(picked, 11);  // Germany

    // A different anchor is used so the dropdown just closed does not count as a reopen. Passing
    // -1 means no row is preselected.
    openDropdown(twentyCountries(picked), {40, 100, 300, 140}, 260, true, -1);
    o = topOverlay(OverlayPanel);
    ASSERT_NE(o, nullptr);
    for (wchar_t ch : std::wstring(L"ger")) overlayChar(ch);
    overlayKeyDown(VK_DOWN);  // the first
    overlayKeyDown(VK_DOWN);  // the second
    EXPECT_TRUE(overlayKeyDown(VK_RETURN));
    EXPECT_EQ(picked, 14);  // Niger
}

// Up at index 0 stays at 0, and Down stops at index 19 instead of wrapping. Dropdowns differ from
// menus here: menus wrap.
TEST_F(Widgets, DropdownArrowsStopAtTheEnds) {
    int picked = -1;
    openDropdown(twentyCountries(picked), kAnchor, 260, false, 0);
    Overlay* o = topOverlay(OverlayPanel);
    ASSERT_NE(o, nullptr);
    EXPECT_FLOAT_EQ(o->scroll, 0);
    EXPECT_TRUE(overlayKeyDown(VK_UP));  // Up on the first stays there
    EXPECT_TRUE(overlayKeyDown(VK_RETURN));
    EXPECT_EQ(picked, 0);

    anchorMemory = {};  // the anchor just closed would not reopen within 400 ms
    openDropdown(twentyCountries(picked), kAnchor, 260, false, 14);
    o = topOverlay(OverlayPanel);
    ASSERT_NE(o, nullptr);
    // From 14, ten Downs would reach 24, but the highlight stops at 19. The scroll then shows rows
    // 12..19, the last eight.
    for (int i = 0; i < 10; ++i) overlayKeyDown(VK_DOWN);  // past the last
    repaintNow(o);
    EXPECT_FLOAT_EQ(o->scroll, 12 * 36);  // the last rows shown
    const std::vector<Rect> rows = liveRegions(o);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_TRUE(sameColour(GetPixel(o->buffer.dc, 12, rows.back().top + 17), blend(bgContent, accent, 0.16f), 2));
    EXPECT_TRUE(overlayKeyDown('A'));  // other keys are swallowed
    EXPECT_TRUE(overlayKeyDown(VK_RETURN));
    EXPECT_EQ(picked, 19);
}

// Mouse messages are sent straight to the popup window in its client coordinates. Row n spans 6 +
// n*36 onward, so y 6 + 72 + 10 is in the third row.
TEST_F(Widgets, TheMouseHighlightsAndClicksDropdownRows) {
    int picked = -1;
    openDropdown(twentyCountries(picked), kAnchor, 260, false, -1);
    Overlay* o = topOverlay(OverlayPanel);
    ASSERT_NE(o, nullptr);
    // Hovering highlights row 2, and the Down after it moves to 3. This shows that hover and keys
    // share one highlight.
    SendMessageW(o->hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(100, 6 + 2 * 36 + 10));  // the third row
    repaintNow(o);
    overlayKeyDown(VK_DOWN);
    overlayKeyDown(VK_RETURN);
    EXPECT_EQ(picked, 3);

    anchorMemory = {};
    openDropdown(twentyCountries(picked), kAnchor, 260, false, -1);
    o = topOverlay(OverlayPanel);
    ASSERT_NE(o, nullptr);
    // A click on a row picks it and closes the popup, with no separate Enter.
    SendMessageW(o->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 6 + 36 + 10));
    SendMessageW(o->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(100, 6 + 36 + 10));
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(topOverlay(OverlayPanel), nullptr);
}

// The calls alternate: open, then close on the same anchor. The third call comes right after the
// close and is ignored; the fourth opens again.
TEST_F(Widgets, OpeningADropdownAgainOnItsAnchorClosesIt) {
    int picked = -1;
    openDropdown(twentyCountries(picked), kAnchor, 260, false, 0);
    ASSERT_NE(topOverlay(OverlayPanel), nullptr);
    openDropdown(twentyCountries(picked), kAnchor, 260, false, 0);
    EXPECT_EQ(topOverlay(OverlayPanel), nullptr);
    openDropdown(twentyCountries(picked), kAnchor, 260, false, 0);  // just closed: not reopened
    EXPECT_EQ(topOverlay(OverlayPanel), nullptr);
    openDropdown(twentyCountries(picked), kAnchor, 260, false, 0);
    EXPECT_NE(topOverlay(OverlayPanel), nullptr);
    // An empty item list is ignored completely and leaves the open dropdown in place.
    openDropdown({}, {0, 0, 10, 10}, 260, false, 0);  // no items: nothing opens, nothing closes
    EXPECT_NE(topOverlay(OverlayPanel), nullptr);
}

// When no row matches, Enter finds nothing to pick. It is still reported as handled, and the popup
// stays open.
TEST_F(Widgets, ANoMatchSearchShowsNoRowsAndEnterDoesNothing) {
    int picked = -1;
    openDropdown(twentyCountries(picked), kAnchor, 260, true, 3);
    Overlay* o = topOverlay(OverlayPanel);
    for (wchar_t ch : std::wstring(L"qqq")) overlayChar(ch);
    repaintNow(o);
    EXPECT_TRUE(liveRegions(o).empty());
    EXPECT_TRUE(overlayKeyDown(VK_RETURN));
    EXPECT_EQ(picked, -1);
    EXPECT_EQ(topOverlay(OverlayPanel), o);
    EXPECT_TRUE(overlayKeyDown(VK_BACK));  // handled with no row visible
    EXPECT_EQ(o->search, L"qq");
}

// ---- Menus -----------------------------------------------------------------------------

MenuItem menuItem(std::string label, std::vector<std::string>& log) {
    // The action records the label by value in a log captured by reference, so tests can check
    // which item ran and in what order.
    MenuItem m;
    m.label = label;
    m.action = [&log, label] { log.push_back(label); };
    return m;
}

// Headers and separators take no highlight and have no region. The height adds 12 padding, 26 for
// the header, 34 per item and 9 for the separator.
TEST_F(Widgets, MenuDownWrapsSkippingAHeaderAndASeparator) {
    std::vector<std::string> log;
    MenuItem head;
    head.label = "Text channel";
    head.header = true;
    MenuItem sep;
    sep.separator = true;
    std::vector<MenuItem> items{head, menuItem("Mark as read", log), menuItem("Edit channel", log), sep,
                                menuItem("Delete channel", log)};
    items[4].danger = true;
    openMenu(items, 300, 300);
    Overlay* o = topOverlay(OverlayMenu);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->height, 12 + 26 + 34 + 34 + 9 + 34);
    EXPECT_EQ(o->width, 220);
    EXPECT_EQ(liveRegions(o).size(), 3u);  // headers and separators have none
    // Down goes to the first item, the next, then skips the separator, then wraps past the header
    // back to the first.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(overlayKeyDown(VK_DOWN));  // 1, 2, 4, then around to 1
    EXPECT_TRUE(overlayChar(L'x'));  // typed characters are swallowed
    EXPECT_TRUE(overlayKeyDown(VK_RETURN));
    EXPECT_EQ(log, std::vector<std::string>{"Mark as read"});
    EXPECT_EQ(topOverlay(OverlayMenu), nullptr);

    openMenu(items, 300, 300);
    // Opening the same items again starts with nothing highlighted, and Space activates the same
    // way Enter does.
    EXPECT_TRUE(overlayKeyDown(VK_UP));  // Up with nothing highlighted: the last item
    EXPECT_TRUE(overlayKeyDown(VK_SPACE));
    EXPECT_EQ(log.back(), "Delete channel");
}

// With animations on, an activated menu leaves the overlay stack at once and runs its action. Its
// window stays alive until the fade ends, which has happened within 400 ms of pumping.
TEST_F(Widgets, WithAnimationsTheActivatedMenuFadesOutAndItsActionRuns) {
    reduceMotion = false;
    std::vector<std::string> log;
    openMenu({menuItem("Copy", log), menuItem("Paste", log)}, 300, 300);
    Overlay* o = topOverlay(OverlayMenu);
    ASSERT_NE(o, nullptr);
    const HWND w = o->hwnd;
    pump(200);  // opened
    MenuItem empty;
    empty.label = "Nothing";
    overlayKeyDown(VK_DOWN);
    overlayKeyDown(VK_DOWN);
    EXPECT_TRUE(overlayKeyDown(VK_RETURN));
    EXPECT_EQ(log, std::vector<std::string>{"Paste"});
    EXPECT_EQ(topOverlay(OverlayMenu), nullptr);  // off the stack, fading
    EXPECT_TRUE(IsWindow(w));
    pump(400);
    EXPECT_FALSE(IsWindow(w));
    // An item without an action still closes the menu.
    openMenu({empty}, 300, 300);
    ASSERT_NE(topOverlay(OverlayMenu), nullptr);
    overlayKeyDown(VK_DOWN);
    overlayKeyDown(VK_RETURN);
    EXPECT_EQ(topOverlay(OverlayMenu), nullptr);
}

// A keepOpen checkbox item runs its action on click but stays on the stack. Repainting then shows
// the box filled with accent.
TEST_F(Widgets, KeepOpenCheckboxItemsToggleAndStay) {
    std::vector<std::string> log;
    MenuItem mute = menuItem("Mute", log);
    mute.checkbox = true;
    mute.keepOpen = true;
    openMenu({mute, menuItem("Close", log)}, 300, 300);
    Overlay* o = topOverlay(OverlayMenu);
    ASSERT_NE(o, nullptr);
    const std::vector<Rect> rows = liveRegions(o);
    ASSERT_EQ(rows.size(), 2u);
    // These points are fixed offsets into the check box: 9 px from a box that starts 28 px left of
    // the row's right edge and 7 px below its top.
    const int boxX = rows[0].right - 28 + 9, boxY = rows[0].top + 7 + 9;
    EXPECT_EQ(GetPixel(o->buffer.dc, boxX, boxY), bgSidebar);
    SendMessageW(o->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, rows[0].top + 10));
    SendMessageW(o->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(40, rows[0].top + 10));
    EXPECT_EQ(log, std::vector<std::string>{"Mute"});
    EXPECT_EQ(topOverlay(OverlayMenu), o);  // still open
    repaintNow(o);
    EXPECT_EQ(GetPixel(o->buffer.dc, boxX - 6, boxY + 6), accent);  // checked now
}

// Items that share a group scroll together in a five-row viewport: 5 * 34 = 170 plus 12 padding.
// The thumb is sampled 7 px from the popup's right edge.
TEST_F(Widgets, AMenuGroupOfTwelveShowsFiveRowsAndScrolls) {
    std::vector<std::string> log;
    std::vector<MenuItem> items;
    for (int i = 0; i < 12; ++i) {
        items.push_back(menuItem("Role " + std::to_string(i + 1), log));
        items.back().group = 1;
        items.back().dotColour = hslToRgb(float(i) / 12, 0.7f, 0.6f);
    }
    openMenu(items, 300, 200);
    Overlay* o = topOverlay(OverlayMenu);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->height, 12 + 5 * 34);
    std::vector<Rect> rows = liveRegions(o);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.front().top, 6);
    // The scroll thumb at the right: 5/12 of the viewport long, at its top.
    const int thumbX = o->width - 5 - 2;
    EXPECT_TRUE(sameColour(GetPixel(o->buffer.dc, thumbX, 10), textMuted, 30));
    // Near the viewport's bottom the thumb is absent at scroll 0, because it covers only 5/12 of
    // the track.
    EXPECT_FALSE(sameColour(GetPixel(o->buffer.dc, thumbX, 6 + 170 - 10), textMuted, 30));

    // The wheel scrolls it (40 px a notch), clamped at the end.
    SendMessageW(o->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
    repaintNow(o);
    EXPECT_FLOAT_EQ(o->scroll, 40);
    rows = liveRegions(o);
    EXPECT_EQ(rows.front().top, 6);  // clipped to the viewport
    EXPECT_EQ(rows.size(), 6u);      // two partly visible rows
    for (int i = 0; i < 10; ++i) SendMessageW(o->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
    repaintNow(o);
    // Scrolling stops at 12 * 34 - 170 = 238, which is 7 * 34, however many more notches are sent.
    EXPECT_FLOAT_EQ(o->scroll, 7 * 34);
    EXPECT_TRUE(sameColour(GetPixel(o->buffer.dc, thumbX, 6 + 170 - 10), textMuted, 30));
    for (int i = 0; i < 10; ++i) SendMessageW(o->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(120)), 0);
    repaintNow(o);
    EXPECT_FLOAT_EQ(o->scroll, 0);

    // The arrow keys scroll the highlighted row into view.
    for (int i = 0; i < 8; ++i) overlayKeyDown(VK_DOWN);  // the eighth role
    EXPECT_FLOAT_EQ(o->scroll, 3 * 34);
    repaintNow(o);
    rows = liveRegions(o);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.back().bottom, 6 + 170 - 2);
    // Five more Downs reach index 11, then wrap to 0, and the scroll snaps back to the top. Up
    // then wraps to index 11 at the maximum scroll.
    for (int i = 0; i < 5; ++i) overlayKeyDown(VK_DOWN);  // on to the twelfth, then around to the first
    EXPECT_FLOAT_EQ(o->scroll, 0);
    overlayKeyDown(VK_UP);  // and back to the last
    EXPECT_FLOAT_EQ(o->scroll, 7 * 34);
    overlayKeyDown(VK_RETURN);
    EXPECT_EQ(log, std::vector<std::string>{"Role 12"});
}

// Opening 10 px inside the work area's bottom-right corner would overflow. The menu is flipped to
// end at the point instead, using its own width and height.
TEST_F(Widgets, AMenuOpensLeftOfAndAboveThePointNearTheWorkAreaEdge) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(mainWindow, MONITOR_DEFAULTTONEAREST), &info);
    std::vector<std::string> log;
    openMenu({menuItem("Copy", log), menuItem("Paste", log)}, info.rcWork.right - 10, info.rcWork.bottom - 10);
    Overlay* o = topOverlay(OverlayMenu);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->x, info.rcWork.right - 10 - o->width);
    EXPECT_EQ(o->y, info.rcWork.bottom - 10 - o->height);
    // An empty item list opens nothing and leaves the menu already open.
    openMenu({}, 10, 10);  // no items: nothing opens
    EXPECT_EQ(topOverlay(OverlayMenu), o);
}

// ---- Files -----------------------------------------------------------------------------

TEST_F(Widgets, TheTextFileWriterStartsWithTheByteOrderMark) {
    // The file name includes the tick count so that concurrent or repeated runs do not collide.
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring path = std::wstring(dir) + L"parlenza-widgets-" + std::to_wstring(GetTickCount()) + L".txt";
    const std::string content = "Recovery codes\r\nabcd-efgh \xC3\xA9\r\n";
    ASSERT_TRUE(writeTextFileWithBom(path, content));
    std::string bytes;
    // The file is read back in binary mode, so CR LF pairs and the UTF-8 bytes compare exactly
    // against what was written.
    if (FILE* f = _wfopen(path.c_str(), L"rb")) {
        char chunk[256];
        for (size_t n; (n = fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
        fclose(f);
    }
    EXPECT_EQ(bytes, "\xEF\xBB\xBF" + content);
    DeleteFileW(path.c_str());
    // An empty text still creates the file, which holds the mark alone.
    EXPECT_TRUE(writeTextFileWithBom(path, ""));  // an empty text is the mark alone
    EXPECT_EQ(GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES, true);
    DeleteFileW(path.c_str());
    // Writing into a folder that does not exist must fail and return false.
    EXPECT_FALSE(writeTextFileWithBom(std::wstring(dir) + L"no-such-folder-pz\\x.txt", content));
}

// ---- Gallery ---------------------------------------------------------------------------

// One cell of the gallery painted in its own frame, with the mouse (and the button) where
// asked, then copied into the gallery.
void cell(BackBuffer& gallery, int x, int y, int w, int h, const std::function<void(const Rect&)>& paint,
          int mouseX = -1, int mouseY = -1, bool held = false) {
    // Each cell gets a fresh UiContext and buffer, so hover, press and regions from one cell
    // cannot reach the next.
    UiContext ui;
    BackBuffer b;
    if (mouseX >= 0) pointerMove(ui, mouseX, mouseY);
    // Setting buttonDown directly paints the held look without a pointerDown, so no press is sent
    // to the widget.
    ui.buttonDown = held;
    // gPaint refers to `paint` only while renderFrame runs below.
    gPaint = [&](const Rect& c) {
        fillRect(c, bgContent);
        paint(c);
    };
    renderFrame(ui, b, w, h, paintTrampoline);
    // The w by h frame is copied into the gallery at (x, y) and then freed.
    BitBlt(gallery.dc, x, y, w, h, b.dc, 0, 0, SRCCOPY);
    freeBackBuffer(b);
}

// Captions are 300 by 20 cells in the muted caption font.
void caption(BackBuffer& gallery, int x, int y, const char* text) {
    cell(gallery, x, y, 300, 20, [text](const Rect& c) {
        drawText(std::string_view(text), c, fontCaptionBold, textMuted, TextLine);
    });
}

void paintGallery(BackBuffer& g, int theme) {
    // The theme is applied before anything is painted, so every colour global used below belongs
    // to it.
    applyTheme(theme, 0, -1, -1);
    {
        TargetScope t(g);
        fillRect({0, 0, g.width, g.height}, bgContent);
    }
    // Five button kinds are laid out in columns 150 px apart. The rows at 34, 94, 154 and 214 show
    // resting, hovered at (70, 30), held, and disabled with the mouse over it.
    const int kinds[] = {BtnSecondary, BtnPrimary, BtnGhost, BtnDanger, BtnSuccess};
    const char* names[] = {"Secondary", "Primary", "Ghost", "Danger", "Success"};
    caption(g, 20, 12, "BUTTONS: RESTING, HOVERED, PRESSED, DISABLED");
    for (int k = 0; k < 5; ++k) {
        const int x = 20 + k * 150;
        const int kind = kinds[k];
        const char* name = names[k];
        const int icon = k == 3 ? IcTrash : k == 4 ? IcCheck : 0;
        // The label, kind and icon are captured by value. The returned painters are stored in
        // gPaint, which outlives this loop iteration.
        const auto paint = [kind, name, icon](bool enabled) {
            return [=](const Rect&) { button({6, 10, 136, 50}, name, kind, [] {}, icon, enabled); };
        };
        cell(g, x, 34, 142, 60, paint(true));
        cell(g, x, 94, 142, 60, paint(true), 70, 30);
        cell(g, x, 154, 142, 60, paint(true), 70, 30, true);
        cell(g, x, 214, 142, 60, paint(false), 70, 30);
    }
    caption(g, 790, 12, "ICON BUTTONS, SELECT BOX");
    cell(g, 790, 34, 200, 60, [](const Rect&) {
        iconButton({6, 14, 38, 46}, IcSettings, [] {});
        iconButton({46, 14, 78, 46}, IcMic, [] {}, false);
        iconButton({86, 14, 118, 46}, IcHeadphones, [] {}, true);
        iconButton({126, 14, 158, 46}, IcTrash, [] {}, false, colDanger);
    }, 62, 30);
    cell(g, 790, 94, 260, 60, [](const Rect&) { selectBox({6, 10, 250, 50}, "Germany (+49)", [] {}); });
    cell(g, 790, 154, 260, 60, [](const Rect&) { selectBox({6, 10, 250, 50}, "Hovered select box", [] {}); }, 100, 30);

    caption(g, 20, 284, "CHIPS, SEGMENTED, STATUS DOTS");
    cell(g, 20, 306, 420, 50, [](const Rect&) {
        chip({6, 10, 86, 40}, "Online", true, [] {});
        chip({94, 10, 154, 40}, "All", false, [] {});
        chip({162, 10, 242, 40}, "Pending", false, [] {});
        chip({250, 10, 330, 40}, "Blocked", false, [] {});
    }, 200, 25);
    cell(g, 20, 356, 420, 56, [](const Rect&) {
        segmented({6, 8, 330, 46}, {"Dark", "Midnight", "Light"}, 1, [](int) {});
    }, 280, 27);
    cell(g, 20, 412, 420, 40, [](const Rect&) {
        const char* st[] = {"online", "idle", "dnd", "offline", "invisible"};
        for (int i = 0; i < 5; ++i) {
            fillCircle(float(22 + i * 60), 20, 16, bgCard);
            statusDot(float(32 + i * 60), 30, 6, st[i], bgContent);
        }
    });

    caption(g, 460, 284, "CHECKBOXES, SWITCHES, SETTINGS ROW");
    cell(g, 460, 306, 330, 100, [](const Rect&) {
        checkbox({6, 6, 320, 30}, true, "Keep me signed in", [] {});
        checkbox({6, 36, 320, 96}, false,
                 "I am at least 16 years old and I agree to the Terms of Service, the Privacy Policy and the "
                 "Community Guidelines",
                 [] {});
    }, 14, 50);
    cell(g, 800, 306, 200, 100, [](const Rect&) {
        toggle({6, 6, 120, 40}, true, [] {});
        toggle({6, 50, 120, 84}, false, [] {});
    });
    cell(g, 460, 412, 560, 64, [](const Rect&) {
        settingRow(6, 2, 540, "Desktop notifications", "Show a toast for new messages while Parlenza is in the background",
                   true, [] {});
    });

    caption(g, 20, 462, "SLIDERS, COLOUR EDITOR");
    cell(g, 20, 484, 420, 50, [](const Rect&) {
        slider({16, 10, 200, 40}, 0.35f, [](float) {});
        slider({230, 10, 410, 40}, 0.8f, [](float) {}, colSuccess);
    }, 280, 25);
    cell(g, 20, 540, 420, 90, [](const Rect&) { colourEditor(10, 14, 400, 0x3BA55C, [](int) {}); });
    cell(g, 460, 540, 420, 90, [](const Rect&) { colourEditor(10, 14, 400, -1, [](int) {}); });
    cell(g, 460, 484, 560, 56, [](const Rect& c) {
        fillRoundRect({6, 2, 550, 54}, 12, bgSidebar);
        modalButtons({6, 2, 550, 54}, 8, "Delete server", BtnDanger, [] {}, "Cancel");
    });

    // An open menu and an open dropdown, copied from their popup windows.
    std::vector<MenuItem> menu;
    // The returned pointer is valid only until the next push_back, which may reallocate `menu`.
    // Each caller sets its flags before adding the next item.
    const auto add = [&](const char* label, int icon) {
        MenuItem m;
        m.label = label;
        m.icon = icon;
        m.action = [] {};
        menu.push_back(m);
        return &menu.back();
    };
    {
        MenuItem h;
        h.label = "Set status";
        h.header = true;
        menu.push_back(h);
        for (const char* s : {"Online", "Idle", "Do not disturb", "Invisible"}) {
            MenuItem m;
            m.label = s;
            m.presence = true;
            m.action = [] {};
            menu.push_back(m);
        }
        MenuItem sep;
        sep.separator = true;
        menu.push_back(sep);
        add("Copy user ID", IcCopy);
        MenuItem* mute = add("Mute server", IcBellOff);
        mute->checkbox = true;
        mute->checked = true;
        MenuItem* role = add("Moderator", 0);
        role->dotColour = colourFromHex(0xE67E22);
        role->checkbox = true;
        add("Leave server", IcLogOut)->danger = true;
    }
    // Menus take screen coordinates, so the gallery menus open near the main window's client
    // origin.
    POINT origin{0, 0};
    ClientToScreen(mainWindow, &origin);
    openMenu(menu, origin.x + 20, origin.y + 20);
    Overlay* m = topOverlay(OverlayMenu);
    for (int i = 0; i < 6; ++i) overlayKeyDown(VK_DOWN);  // "Copy user ID"
    repaintNow(m);
    caption(g, 1060, 12, "MENU AND DROPDOWN");
    // Popups render into their own buffers, so the open menu is copied from m->buffer. The null
    // check covers a menu that failed to open.
    if (m) BitBlt(g.dc, 1060, 34, m->width, m->height, m->buffer.dc, 0, 0, SRCCOPY);
    int picked = -1;
    std::vector<DdItem> items = twentyCountries(picked);
    // A flag of -1 lets these two rows show the dot and icon variants in place of a flag.
    items[3].flag = -1;
    items[3].dotColour = colourFromHex(0x5865F2);
    items[3].detail.clear();
    items[4].flag = -1;
    items[4].icon = IcGlobe;
    // Clearing anchorMemory lets this dropdown open whatever was closed before.
    anchorMemory = {};
    openDropdown(items, {300, 20, 560, 60}, 260, true, 5);
    Overlay* d = topOverlay(OverlayPanel);
    for (wchar_t ch : std::wstring(L"r")) overlayChar(ch);
    overlayKeyDown(VK_DOWN);
    overlayKeyDown(VK_DOWN);
    repaintNow(d);
    if (d) BitBlt(g.dc, 1060 + 290, 34, d->width, d->height, d->buffer.dc, 0, 0, SRCCOPY);

    // A menu with a scrolling group of roles, scrolled a little.
    std::vector<MenuItem> roles;
    // A header followed by twelve grouped checkbox roles, every third one checked, shows a
    // scrolled group in the gallery.
    MenuItem h;
    h.label = "Roles";
    h.header = true;
    roles.push_back(h);
    for (int i = 0; i < 12; ++i) {
        MenuItem r;
        r.label = "Role " + std::to_string(i + 1);
        r.dotColour = hslToRgb(float(i) / 12, 0.7f, 0.6f);
        r.checkbox = true;
        r.checked = i % 3 == 0;
        r.group = 1;
        r.action = [] {};
        roles.push_back(r);
    }
    openMenu(roles, origin.x + 20, origin.y + 20);
    Overlay* r = topOverlay(OverlayMenu);
    for (int i = 0; i < 7; ++i) overlayKeyDown(VK_DOWN);
    if (r) {
        repaintNow(r);
        BitBlt(g.dc, 1060, 400, r->width, r->height, r->buffer.dc, 0, 0, SRCCOPY);
    }
    // All three popups are closed before returning, so the next theme's pass, and the tests after
    // it, start with an empty overlay stack.
    closeOverlays(kOverlayAll);
}

// Renders the gallery for themes 0 and 2 into 1640 by 640 buffers and saves each as a PNG with
// GDI+. Theme 0 is restored afterwards for the tests that follow.
TEST_F(Widgets, Gallery) {
    CLSID png;
    ASSERT_TRUE(pngEncoder(png));
    CreateDirectoryW(PZ_ARTIFACTS_DIR, nullptr);
    for (int theme : {0, 2}) {
        BackBuffer g;
        ensureBackBuffer(g, 1640, 640);
        paintGallery(g, theme);
        // The GDI+ bitmap is built from the buffer's HBITMAP, so it shows what paintGallery drew.
        Gdiplus::Bitmap bitmap(g.bitmap, nullptr);
        const std::wstring path =
            std::wstring(PZ_ARTIFACTS_DIR) + (theme == 0 ? L"\\widgets-gallery.png" : L"\\widgets-gallery-light.png");
        EXPECT_EQ(bitmap.Save(path.c_str(), &png, nullptr), Gdiplus::Ok);
        freeBackBuffer(g);
    }
    applyTheme(0, 0, -1, -1);
}

}  // namespace

int main(int argc, char** argv) { return runGdiplusTests(argc, argv); }
