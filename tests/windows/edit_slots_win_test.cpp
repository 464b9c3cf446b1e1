// The native text fields in a real window: their limits and password characters, placement
// after a frame, the texts mirrored both ways with the slot store, Tab and Enter, revealing
// passwords, and fields beneath a dialog drawn instead of shown.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

#include "tests/windows/win_support.h"
#include "ui/edit_slots.h"
#include "ui/emoji_render_win.h"
#include "ui/fonts.h"
#include "ui/modal.h"
#include "ui/paint_win.h"
#include "base/slot_text.h"
#include "ui/theme.h"
#include "ui/units.h"

namespace {

// Each EN_CHANGE a child edit sends carries that control's handle in lParam. It is handed to
// editSlotChanged so typed text reaches the slot store, and the typed-text check in the mirroring
// test depends on this path. Every other message gets default handling.
LRESULT CALLBACK parentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND && HIWORD(wp) == EN_CHANGE) {
        editSlotChanged(reinterpret_cast<HWND>(lp));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// The field's font has a glyph for the character (so a password shows dots, not boxes).
bool fontDraws(int font, wchar_t c) {
    // The screen DC is only borrowed to select the field's font; the old font is put back before
    // the DC is released.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, fontHandle(font));
    // With GGI_MARK_NONEXISTING_GLYPHS a missing glyph comes back as 0xFFFF, so the character
    // counts as drawn only if one index is returned and it is not that marker.
    WORD glyph = 0xFFFF;
    const bool ok = GetGlyphIndicesW(dc, &c, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 && glyph != 0xFFFF;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return ok;
}

// Accepts any of three mask characters, so the tests do not depend on which one a password field
// uses.
bool isMask(LRESULT c) { return c == 0x25CF || c == 0x2022 || c == L'*'; }

std::wstring windowText(HWND hwnd) {
    // Text past 511 characters would be cut off; the texts read here are much shorter.
    wchar_t buf[512] = {};
    GetWindowTextW(hwnd, buf, 512);
    return buf;
}

// Drains queued messages without blocking, so notifications and focus changes caused by a frame or
// a call are handled before the assertions read them.
void pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// The parent window and the fields it holds live for the whole suite, while each test gets its own
// UiContext and BackBuffer.
struct Fields : ::testing::Test {
    static HWND parent;
    UiContext ui;
    BackBuffer buffer;

    // The parent is created and published as mainWindow, then the theme and fonts are set up, and
    // only then are the edit slots created under the parent.
    static void SetUpTestSuite() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = parentProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"EditSlotTestParent";
        RegisterClassW(&wc);
        parent = CreateWindowExW(0, wc.lpszClassName, L"fields", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 600,
                                 500, nullptr, nullptr, wc.hInstance, nullptr);
        mainWindow = parent;
        applyTheme(0, 0, -1, -1);
        loadFontFolder(PZ_FONTS_DIR);  // the faces shipped beside the executable
        setEmojiFontFolder(PZ_FONTS_DIR);
        chooseFaces();
        createFonts();
        createEditSlots(parent);
        // The window is shown without activation, and the pump handles the messages that showing
        // it queues.
        ShowWindow(parent, SW_SHOWNOACTIVATE);
        pump();
    }
    static void TearDownTestSuite() { DestroyWindow(parent); }

    void SetUp() override {
        // The fields outlive each test, so every slot text, the modal state and any pending focus
        // request (-1 meaning none) are reset.
        for (int i = 0; i < kSlotCount; ++i) setSlotText(i, "");
        modal = {};
        focusRequest = -1;
    }
    void TearDown() override { freeBackBuffer(buffer); }

    // One frame of the painter, then the fields follow it as after WM_PAINT.
    void frame(const std::function<void()>& paint) {
        // The painter is kept in a static so that the captureless lambda handed to renderFrame can
        // call it.
        static std::function<void()> current;
        current = paint;
        renderFrame(ui, buffer, 600, 500, [](const Rect&) {
            beginEditFrame();
            current();
        });
        // Runs after the painter has placed fields: fields placed this frame are shown and moved,
        // and fields not placed are hidden (see the placement test).
        syncEditSlots();
        pump();
    }
};
HWND Fields::parent = nullptr;

// Rects are left, top, right, bottom. Both are 280 wide and 42 tall, and the second starts 18
// below the first.
const Rect kFirst{20, 20, 300, 62};
const Rect kSecond{20, 80, 300, 122};

// Each case gives a slot, its text limit, and whether it masks and is multiline. For example, slot
// 4 is limited to 14 characters and also takes digits only.
TEST_F(Fields, LimitsStylesAndCueBannersFollowTheTable) {
    struct Case {
        int slot, limit;
        bool password, multiline;
    } cases[] = {{0, 256, false, false}, {1, 256, true, false}, {4, 14, false, false}, {7, 12, false, false},
                 {8, 4000, false, true}, {11, 256, true, false}, {27, 100000, false, true}, {34, 8, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        HWND h = ensureField(c.slot);
        ASSERT_NE(h, nullptr);
        // The control ID is the slot offset from kEditIdBase, so slot 8 has ID kEditIdBase + 8.
        EXPECT_EQ(GetDlgCtrlID(h), kEditIdBase + c.slot);
        EXPECT_EQ(int(SendMessageW(h, EM_GETLIMITTEXT, 0, 0)), c.limit);
        const LRESULT mask = SendMessageW(h, EM_GETPASSWORDCHAR, 0, 0);
        if (c.password) {
            EXPECT_TRUE(isMask(mask)) << mask;
            // The mask must have a glyph in the field's own font, or it would show as boxes.
            EXPECT_TRUE(fontDraws(editSlots[c.slot].font, wchar_t(mask))) << mask;
        } else {
            EXPECT_EQ(mask, 0);
        }
        EXPECT_EQ(editSlots[c.slot].multiline, c.multiline);
        EXPECT_FALSE(IsWindowVisible(h));  // hidden until a painter places it
    }
    EXPECT_NE(GetWindowLongW(editSlots[4].hwnd, GWL_STYLE) & ES_NUMBER, 0);
    struct Cue {
        int slot;
        const wchar_t* text;
    } cues[] = {{4, L"777 123 456"}, {7, L"123456"}, {28, L"6-digit code"}, {34, L"Characters in the picture"},
                {38, L"Search settings"}, {0, L""}};
    // Slot 0 has no hint, so its cue is the empty string.
    for (const Cue& c : cues) EXPECT_STREQ(fieldCue(c.slot), c.text) << c.slot;
    EXPECT_NE(GetWindowLongW(editSlots[27].hwnd, GWL_STYLE) & ES_READONLY, 0);
}

TEST_F(Fields, AFieldsWindowIsMadeTheFirstTimeAFrameShowsItWithWhatWasSetBefore) {
    // Slots no other test touches: no window until a frame places them.
    constexpr int kText = SlotResetEmail, kPassword = SlotResetPassword;
    // These slots are chosen because no other test creates their windows.
    ASSERT_EQ(editSlots[kText].hwnd, nullptr);
    ASSERT_EQ(editSlots[kPassword].hwnd, nullptr);
    setFieldText(kText, "before the window");
    EXPECT_EQ(fieldText(kText), "before the window");  // the store answers meanwhile
    setRevealed(kPassword, true);
    // A focus request for a field with no window is only recorded, so the field does not report
    // focus yet.
    focusSlot(kPassword);
    EXPECT_FALSE(slotHasFocus(kPassword));

    frame([] { field(kText, kFirst, {}); });
    ASSERT_NE(editSlots[kText].hwnd, nullptr);
    EXPECT_TRUE(IsWindowVisible(editSlots[kText].hwnd));
    EXPECT_EQ(windowText(editSlots[kText].hwnd), L"before the window");
    // The password slot was not placed in this frame, so it is still not created and its focus
    // request stays pending.
    EXPECT_EQ(editSlots[kPassword].hwnd, nullptr);
    EXPECT_EQ(focusRequest, kPassword);  // kept for a field not made yet

    // Made, shown and focused after the same frame; revealed as asked before it existed.
    frame([] {
        field(kText, kFirst, {});
        field(kPassword, kSecond, {});
    });
    HWND p = editSlots[kPassword].hwnd;
    ASSERT_NE(p, nullptr);
    // Created, shown and focused within the same syncEditSlots pass, which then clears the
    // request.
    EXPECT_EQ(GetFocus(), p);
    EXPECT_EQ(focusRequest, -1);
    EXPECT_EQ(editSlotOf(p), kPassword);
    // The mask character is 0 because the reveal requested before creation was applied when the
    // window was made.
    EXPECT_EQ(SendMessageW(p, EM_GETPASSWORDCHAR, 0, 0), 0);
    setRevealed(kPassword, false);
    EXPECT_TRUE(isMask(SendMessageW(p, EM_GETPASSWORDCHAR, 0, 0)));
    EXPECT_EQ(ensureField(kPassword), p);  // made once
    // kEditSlotCount is one past the last slot, so it yields no window.
    EXPECT_EQ(ensureField(kEditSlotCount), nullptr);
}

TEST_F(Fields, PlacedFieldsShowInsideTheirRectAndHideWhenNoLongerPainted) {
    frame([] {
        field(0, kFirst, {});
        // The extra arguments narrow the window from the right: with px(30), the right edge is
        // outer.right - px(12) - px(30).
        field(1, kSecond, {}, 0, px(30));
    });
    for (int slot : {0, 1}) {
        HWND h = editSlots[slot].hwnd;
        ASSERT_TRUE(IsWindowVisible(h)) << slot;
        RECT r;
        GetWindowRect(h, &r);
        // Converts the screen rect into parent client coordinates, treating the RECT as two
        // POINTs.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        const Rect& outer = slot == 0 ? kFirst : kSecond;
        EXPECT_EQ(r.left, outer.left + px(12));
        EXPECT_GT(r.top, outer.top);
        EXPECT_LT(r.bottom, outer.bottom);
        EXPECT_EQ(r.right, outer.right - px(12) - (slot == 1 ? px(30) : 0));
    }
    // tabOrder holds the placed slots in the order the painter placed them.
    EXPECT_EQ(tabOrder, (std::vector<int>{0, 1}));

    SetFocus(editSlots[1].hwnd);
    // Slot 1 is not painted this frame, so it is hidden while it still holds focus.
    frame([] { field(0, kFirst, {}); });
    EXPECT_TRUE(IsWindowVisible(editSlots[0].hwnd));
    EXPECT_FALSE(IsWindowVisible(editSlots[1].hwnd));
    EXPECT_EQ(GetFocus(), parent);  // a hidden field gives the focus back to the window
}

TEST_F(Fields, TextsAreMirroredBothWaysAndLineBreaksBecomeCrLf) {
    setSlotText(0, "set by the logic");
    frame([] { field(0, kFirst, {}); });
    EXPECT_EQ(windowText(editSlots[0].hwnd), L"set by the logic");

    // Setting the text raises EN_CHANGE, which parentProc forwards to the store once pumped.
    SetWindowTextW(editSlots[0].hwnd, L"typed \u00e9");
    pump();
    // The store holds UTF-8, so é arrives as the two bytes C3 A9.
    EXPECT_EQ(slotText(0), "typed \xc3\xa9");
    EXPECT_EQ(fieldText(0), "typed \xc3\xa9");

    // Slot 21 is multiline: the lone \n becomes \r\n, while the existing \r\n is kept rather than
    // doubled.
    setFieldText(21, "one\ntwo\r\nthree");
    EXPECT_EQ(fieldText(21), "one\r\ntwo\r\nthree");
    EXPECT_EQ(slotText(21), "one\r\ntwo\r\nthree");
    clearFields({0, 21});
    EXPECT_EQ(fieldText(0), "");
    EXPECT_EQ(slotText(21), "");
}

TEST_F(Fields, TabWrapsThroughThePlacedFieldsAndEnterRunsTheFieldsAction) {
    int entered = 0;
    frame([&] {
        field(0, kFirst, [&] { ++entered; });
        field(1, kSecond, {});
    });
    SetFocus(editSlots[0].hwnd);
    // The key is sent straight to the field, and the field's own key handling moves the focus.
    SendMessageW(editSlots[0].hwnd, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), editSlots[1].hwnd);
    SendMessageW(editSlots[1].hwnd, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), editSlots[0].hwnd);  // wraps around

    // Shift is held in the thread's keyboard state for this one message only, and released right
    // after so later keys are unshifted.
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(editSlots[0].hwnd, WM_KEYDOWN, VK_TAB, 0);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    EXPECT_EQ(GetFocus(), editSlots[1].hwnd);  // Shift+Tab goes back, wrapping too

    SendMessageW(editSlots[0].hwnd, WM_KEYDOWN, VK_RETURN, 0);
    // Slot 1 was placed with an empty action, so Enter there leaves the count at one.
    SendMessageW(editSlots[1].hwnd, WM_KEYDOWN, VK_RETURN, 0);  // no action: nothing happens
    EXPECT_EQ(entered, 1);
}

TEST_F(Fields, RevealingAPasswordShowsItsCharacters) {
    // Windows are created directly, without a frame, so the reveal acts on existing controls.
    ensureField(5);
    ensureField(6);
    setRevealed(5, true);
    setRevealed(6, true);
    EXPECT_EQ(SendMessageW(editSlots[5].hwnd, EM_GETPASSWORDCHAR, 0, 0), 0);
    EXPECT_EQ(SendMessageW(editSlots[6].hwnd, EM_GETPASSWORDCHAR, 0, 0), 0);
    setRevealed(5, false);
    setRevealed(6, false);
    EXPECT_TRUE(isMask(SendMessageW(editSlots[5].hwnd, EM_GETPASSWORDCHAR, 0, 0)));
}

TEST_F(Fields, BeneathADialogTheFieldIsDrawnNotShown) {
    setSlotText(1, "secret");
    frame([] {
        // modalUnder is set only around this field call, so only this field counts as beneath a
        // dialog.
        modalUnder = true;
        field(1, kFirst, {});
        modalUnder = false;
    });
    EXPECT_FALSE(IsWindowVisible(editSlots[1].hwnd));
    // A field drawn beneath a dialog takes no place in the Tab order.
    EXPECT_TRUE(tabOrder.empty());
    // The masked text is drawn where the window would be, as dots the font has: some pixels
    // carry the text colour.
    int inked = 0;
    // The scan covers the text area, inset px(12) from the left and 10 pixels from the top and
    // bottom, and counts exact text-colour pixels.
    for (int x = kFirst.left + px(12); x < kFirst.left + px(120); ++x)
        for (int y = kFirst.top + 10; y < kFirst.bottom - 10; ++y)
            if (GetPixel(buffer.dc, x, y) == text) ++inked;
    EXPECT_GT(inked, 10);
}

// Pixels of the field's window as drawn on screen that pass the test.
template <typename Test>
int countPixels(HWND h, Test test) {
    // The client area is copied from the window's DC into a memory bitmap and each pixel is
    // tested. The GDI objects are then restored and freed in the reverse order of their creation.
    RECT r;
    GetClientRect(h, &r);
    HDC src = GetDC(h);
    HDC mem = CreateCompatibleDC(src);
    HBITMAP bmp = CreateCompatibleBitmap(src, r.right, r.bottom);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, r.right, r.bottom, src, 0, 0, SRCCOPY);
    int n = 0;
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x) n += test(GetPixel(mem, x, y)) ? 1 : 0;
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(h, src);
    return n;
}

// A pixel counts as coloured when its channel spread exceeds 120. For example, (200, 60, 40) has a
// spread of 160 and counts, while any grey has 0.
int colouredPixels(HWND h) {
    return countPixels(h, [](COLORREF c) {
        const int hi = std::max({GetRValue(c), GetGValue(c), GetBValue(c)});
        const int lo = std::min({GetRValue(c), GetGValue(c), GetBValue(c)});
        return hi - lo > 120;
    });
}

// Forces an immediate repaint, so the pixels read afterwards are current.
void redraw(HWND h) { RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

TEST_F(Fields, AnEmptyFieldShowsItsHintInGreyFocusedOrNotAndNotOnceItHasText) {
    constexpr int kCode = SlotCaptcha;  // "Characters in the picture"
    // Hint pixels must match the system grey-text colour exactly; antialiased edges are not
    // counted.
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    const auto hintPixels = [&] { return countPixels(editSlots[kCode].hwnd, [&](COLORREF c) { return c == grey; }); };
    frame([] { field(kCode, kFirst, {}); });
    redraw(editSlots[kCode].hwnd);
    const int unfocused = hintPixels();
    EXPECT_GT(unfocused, 20);
    SetFocus(editSlots[kCode].hwnd);
    redraw(editSlots[kCode].hwnd);
    EXPECT_EQ(hintPixels(), unfocused);  // the caret sits beside the hint, not over it

    setSlotText(kCode, "AB12");
    frame([] { field(kCode, kFirst, {}); });
    redraw(editSlots[kCode].hwnd);
    EXPECT_EQ(hintPixels(), 0);
    // Light means every channel is above 180, as in the white text on the dark field.
    const auto light = [](COLORREF c) { return GetRValue(c) > 180 && GetGValue(c) > 180 && GetBValue(c) > 180; };
    EXPECT_GT(countPixels(editSlots[kCode].hwnd, light), 5);  // the text itself
    // Focus goes back to the window, so later tests start with no field focused.
    SetFocus(parent);
}

TEST_F(Fields, EmojiInAFieldAreDrawnInColour) {
    setSlotText(0, "plain text");
    frame([] { field(0, kFirst, {}); });
    UpdateWindow(editSlots[0].hwnd);
    EXPECT_EQ(colouredPixels(editSlots[0].hwnd), 0);  // white text on the dark field

    setSlotText(0, "sunny \xF0\x9F\x98\x80 day");  // a grinning face
    frame([] { field(0, kFirst, {}); });
    RedrawWindow(editSlots[0].hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_GT(colouredPixels(editSlots[0].hwnd), 40);
}

TEST_F(Fields, AFocusRequestIsHonouredOnceTheFieldIsShown) {
    focusSlot(1);
    frame([] { field(0, kFirst, {}); });
    // Only slot 0 was shown, so the request for slot 1 stays pending.
    EXPECT_EQ(focusRequest, 1);  // not shown yet: kept
    frame([] { field(1, kSecond, {}); });
    EXPECT_EQ(GetFocus(), editSlots[1].hwnd);
    EXPECT_EQ(focusRequest, -1);
}

}  // namespace

// runGdiplusTests runs the suite.
int main(int argc, char** argv) { return runGdiplusTests(argc, argv); }
