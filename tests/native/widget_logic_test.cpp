// The widgets' portable rules: what a dropdown shows for a search and how its highlight and
// scroll move, how a menu's highlight wraps and how its rows and groups are laid out, where
// popups go, the colour editor's arithmetic, and the confirmation dialog's state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/colour_edit.h"
#include "ui/dropdown_logic.h"
#include "ui/menu_logic.h"
#include "ui/modal.h"
#include "base/slot_text.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

// Tests that expect pixel sizes set the global scale to 1 and put it back afterwards.
struct Scale1 : ::testing::Test {
    void SetUp() override { uiScale = 1; }
    void TearDown() override { uiScale = 1; }
};

// Twenty items, each given its own position as the third field. Algeria's detail "DZ" is the only
// one not made of digits, so a search can match a detail alone.
std::vector<DdItem> countries() {
    const char* names[][2] = {{"Austria", "+43"},     {"Belgium", "+32"},   {"Bulgaria", "+359"},
                              {"Croatia", "+385"},    {"Cyprus", "+357"},   {"Czechia", "+420"},
                              {"Denmark", "+45"},     {"Estonia", "+372"},  {"Finland", "+358"},
                              {"France", "+33"},      {"Georgia", "+995"},  {"Germany", "+49"},
                              {"Greece", "+30"},      {"Hungary", "+36"},   {"Niger", "+227"},
                              {"Nigeria", "+234"},    {"Norway", "+47"},    {"Poland", "+48"},
                              {"Portugal", "+351"},   {"Algeria", "DZ"}};
    std::vector<DdItem> items;
    for (auto& n : names) items.push_back({n[0], n[1], int(items.size()), 0, 0, {}});
    return items;
}

// Turns the row indices that filterDropdown returns back into labels, so the expectations can be
// read.
std::vector<std::string> labelsOf(const std::vector<DdItem>& items, const std::vector<int>& rows) {
    std::vector<std::string> out;
    for (int i : rows) out.push_back(items[size_t(i)].label);
    return out;
}

TEST(DropdownFilter, EmptySearchShowsEverything) {
    const auto items = countries();
    EXPECT_EQ(filterDropdown(items, L"").size(), items.size());
}

// Matches keep the items' own order, which is why Algeria, last in the list, comes last. For
// "+35", Croatia's "+385" has no "+35" inside it and is left out.
TEST(DropdownFilter, LabelOrDetailContainsTheSearchInAnyCase) {
    const auto items = countries();
    EXPECT_EQ(labelsOf(items, filterDropdown(items, L"ger")),
              (std::vector<std::string>{"Germany", "Niger", "Nigeria", "Algeria"}));
    EXPECT_EQ(labelsOf(items, filterDropdown(items, L"GER")), labelsOf(items, filterDropdown(items, L"ger")));
    // The detail is searched too, and so is a label-less match in the detail only.
    EXPECT_EQ(labelsOf(items, filterDropdown(items, L"+35")),
              (std::vector<std::string>{"Bulgaria", "Cyprus", "Finland", "Portugal"}));
    EXPECT_EQ(labelsOf(items, filterDropdown(items, L"dz")), (std::vector<std::string>{"Algeria"}));
    EXPECT_TRUE(filterDropdown(items, L"xyz").empty());
}

// Lower-casing covers accented Latin, Greek and Cyrillic letters, so a search in either case finds
// the item. A UTF-8 sequence cut short, here a lone 0xC3, becomes U+FFFD instead of taking in the
// bytes after it.
TEST(DropdownFilter, LowerCasingCoversAccentedLetters) {
    std::vector<DdItem> items{{"Österreich", "", -1, 0, 0, {}}, {"ČESKO", "", -1, 0, 0, {}},
                              {"Ελλάδα", "", -1, 0, 0, {}},     {"РОССИЯ", "", -1, 0, 0, {}}};
    EXPECT_EQ(filterDropdown(items, L"öst"), std::vector<int>{0});
    EXPECT_EQ(filterDropdown(items, L"česko"), std::vector<int>{1});
    EXPECT_EQ(filterDropdown(items, L"ΕΛΛ"), std::vector<int>{2});
    EXPECT_EQ(filterDropdown(items, L"россия"), std::vector<int>{3});
    EXPECT_EQ(lowerText(std::string_view("A\xC3")), U"a\uFFFD");  // a cut sequence stays harmless
}

// dropdownTypes accepts printable characters, the space among them, and rejects backspace,
// carriage return and DEL. dropdownBackspace removes the last character and returns false once the
// text is empty.
TEST(DropdownSearch, TypingAndBackspace) {
    EXPECT_TRUE(dropdownTypes(L'g'));
    EXPECT_TRUE(dropdownTypes(L' '));
    EXPECT_FALSE(dropdownTypes(L'\b'));
    EXPECT_FALSE(dropdownTypes(L'\r'));
    EXPECT_FALSE(dropdownTypes(wchar_t(0x7F)));
    std::wstring s = L"ge";
    EXPECT_TRUE(dropdownBackspace(s));
    EXPECT_EQ(s, L"g");
    EXPECT_TRUE(dropdownBackspace(s));
    EXPECT_FALSE(dropdownBackspace(s));
    EXPECT_EQ(s, L"");
}

// With nothing highlighted, either key goes to the first row. Up and Down stop at the ends instead
// of wrapping, and with no rows the result stays -1.
TEST(DropdownKeys, UpAndDownStopAtTheEnds) {
    EXPECT_EQ(dropdownStep(-1, 5, +1), 0);  // nothing highlighted: the first row either way
    EXPECT_EQ(dropdownStep(-1, 5, -1), 0);
    EXPECT_EQ(dropdownStep(0, 5, -1), 0);   // Up on the first stays
    EXPECT_EQ(dropdownStep(3, 5, +1), 4);
    EXPECT_EQ(dropdownStep(4, 5, +1), 4);   // Down past the last stays
    EXPECT_EQ(dropdownStep(2, 5, -1), 1);
    EXPECT_EQ(dropdownStep(-1, 0, +1), -1);  // no rows
}

TEST(DropdownKeys, EnterTakesTheHighlightedOrTheFirstRow) {
    EXPECT_EQ(dropdownEnterRow(3, 5), 3);
    EXPECT_EQ(dropdownEnterRow(-1, 5), 0);
    EXPECT_EQ(dropdownEnterRow(-1, 0), -1);
}

// Rows are 36 tall with 12 of padding, at most 8 rows show at once, and the true flag adds 44.
// Opening on index 14 puts index 11 at the top, 11 × 36, so the chosen row is fourth; an offset
// that would be negative becomes 0. In dropdownKeepInView, row 10's top at 360 lies above 396 and
// pulls the offset up to it, while row 7's top at 252 lies past 0 + 238 and pushes the offset to
// 14. dropdownClampScroll allows at most rows × 36 minus the viewport, 720 - 288 = 432, and 0 when
// the rows fit.
TEST_F(Scale1, DropdownSizeAndScroll) {
    EXPECT_EQ(dropdownRowHeight(), 36);
    EXPECT_EQ(dropdownHeight(3, false), 12 + 3 * 36);
    EXPECT_EQ(dropdownHeight(20, false), 12 + 8 * 36);
    EXPECT_EQ(dropdownHeight(20, true), 12 + 8 * 36 + 44);
    // Opened on the 15th: it is the fourth row shown.
    EXPECT_FLOAT_EQ(dropdownInitialScroll(14), 11 * 36);
    EXPECT_FLOAT_EQ(dropdownInitialScroll(2), 0);
    EXPECT_FLOAT_EQ(dropdownInitialScroll(-1), 0);
    // The offset keeps the row's top within offset .. offset + 238.
    EXPECT_FLOAT_EQ(dropdownKeepInView(396, 14), 396);
    EXPECT_FLOAT_EQ(dropdownKeepInView(396, 10), 360);
    EXPECT_FLOAT_EQ(dropdownKeepInView(0, 7), 7 * 36 - 238);
    EXPECT_FLOAT_EQ(dropdownKeepInView(0, 6), 0);
    // Clamped to the rows below the viewport.
    EXPECT_FLOAT_EQ(dropdownClampScroll(900, 20, 288), 20 * 36 - 288);
    EXPECT_FLOAT_EQ(dropdownClampScroll(-5, 20, 288), 0);
    EXPECT_FLOAT_EQ(dropdownClampScroll(100, 3, 288), 0);
}

// At scale 1.5 each length grows: 36 to 54, 12 to 18, 44 to 66. This test is not in the Scale1
// fixture, so it restores the scale itself.
TEST(DropdownScale, LengthsFollowTheScale) {
    uiScale = 1.5f;
    EXPECT_EQ(dropdownRowHeight(), 54);
    EXPECT_EQ(dropdownHeight(2, true), 18 + 2 * 54 + 66);
    uiScale = 1;
}

MenuItem item(std::string label) {
    MenuItem m;
    m.label = std::move(label);
    return m;
}
MenuItem header(const char* label) {
    MenuItem m = item(label);
    m.header = true;
    return m;
}
MenuItem separator() {
    MenuItem m;
    m.separator = true;
    return m;
}

// menuStep wraps at both ends and skips headers and separators. With nothing highlighted, Down
// goes to the first selectable item and Up to the last; with no selectable item the result is -1,
// and a lone item steps to itself.
TEST(MenuKeys, DownWrapsSkippingHeadersAndSeparators) {
    const std::vector<MenuItem> items{header("Server"), item("Invite"), item("Settings"), separator(),
                                      item("Leave")};
    EXPECT_EQ(menuStep(items, -1, +1), 1);  // the first selectable item
    EXPECT_EQ(menuStep(items, -1, -1), 4);  // Up with nothing highlighted: the last
    EXPECT_EQ(menuStep(items, 2, +1), 4);   // over the separator
    EXPECT_EQ(menuStep(items, 4, +1), 1);   // wraps, over the header
    EXPECT_EQ(menuStep(items, 1, -1), 4);   // and back up
    EXPECT_EQ(menuStep(items, 4, -1), 2);
    EXPECT_EQ(menuStep({header("Only"), separator()}, -1, +1), -1);
    EXPECT_EQ(menuStep({}, -1, +1), -1);
    EXPECT_EQ(menuStep({item("Alone")}, 0, +1), 0);
}

// Rows start 6 from the top, with 26 for a header, 34 for an item and 9 for a separator, hence
// tops 6, 32, 66 and 75 and a height of the rows plus 12. menuWidth adds 84 to the text width
// within 220..320, so 180 gives 264.
TEST_F(Scale1, MenuRowsAndHeight) {
    const std::vector<MenuItem> items{header("Server"), item("Invite"), separator(), item("Leave")};
    const MenuLayout l = layoutMenu(items);
    EXPECT_EQ(l.top, (std::vector<int>{6, 32, 66, 75}));
    EXPECT_EQ(l.height, 12 + 26 + 34 + 9 + 34);
    EXPECT_TRUE(l.groups.empty());
    EXPECT_EQ(menuWidth(50), 220);
    EXPECT_EQ(menuWidth(180), 264);
    EXPECT_EQ(menuWidth(400), 320);
}

// Consecutive items with the same group id form one group that shows at most 5 rows and scrolls
// the rest. Twelve rows of 34 leave 7 × 34 = 238 to scroll. Only the 5 shown rows count towards
// the menu's height and the tops of the items after the group. l.group gives each item's group
// index, or -1 when it is in none.
TEST_F(Scale1, AGroupOfTwelveShowsFiveRowsAndScrolls) {
    std::vector<MenuItem> items{header("Roles")};
    for (int i = 0; i < 12; ++i) {
        MenuItem m = item("Role " + std::to_string(i));
        m.group = 7;
        items.push_back(m);
    }
    items.push_back(item("Manage roles"));
    const MenuLayout l = layoutMenu(items);
    ASSERT_EQ(l.groups.size(), 1u);
    const MenuGroupView& g = l.groups[0];
    EXPECT_EQ(g.first, 1);
    EXPECT_EQ(g.count, 12);
    EXPECT_EQ(g.shown, 5);
    EXPECT_EQ(g.top, 6 + 26);
    EXPECT_EQ(g.height(), 5 * 34);
    EXPECT_FLOAT_EQ(g.maxScroll(), 7 * 34);
    EXPECT_EQ(l.height, 12 + 26 + 5 * 34 + 34);
    EXPECT_EQ(l.top[13], 6 + 26 + 5 * 34);  // the item after the group
    EXPECT_EQ(l.group[0], -1);
    EXPECT_EQ(l.group[5], 0);
    // Moving inside the group scrolls the row into view.
    EXPECT_FLOAT_EQ(menuScrollToRow(g, 0, 4), 0);
    EXPECT_FLOAT_EQ(menuScrollToRow(g, 0, 5), 34);
    EXPECT_FLOAT_EQ(menuScrollToRow(g, 0, 11), 7 * 34);
    EXPECT_FLOAT_EQ(menuScrollToRow(g, 7 * 34, 0), 0);
    // The thumb: at least 18 long, 5/12 of the viewport, moving with the offset.
    const MenuThumb top = menuThumb(g, 0), bottom = menuThumb(g, g.maxScroll());
    EXPECT_FLOAT_EQ(top.length, 170.0f * 5 / 12);
    EXPECT_FLOAT_EQ(top.top, float(g.top));
    EXPECT_FLOAT_EQ(bottom.top + bottom.length, float(g.top + g.height()));
    // Two separate groups, and a small group that does not scroll.
    std::vector<MenuItem> two{item("a"), item("b"), item("c")};
    two[0].group = 1;
    two[1].group = 2;
    two[2].group = 2;
    const MenuLayout l2 = layoutMenu(two);
    ASSERT_EQ(l2.groups.size(), 2u);
    EXPECT_EQ(l2.groups[1].count, 2);
    EXPECT_FLOAT_EQ(l2.groups[1].maxScroll(), 0);
    EXPECT_EQ(menuThumb(l2.groups[1], 0).length, 0);
}

// menuPosition places the menu at the point when it fits. It flips to the left when it would pass
// the right edge (1500 - 220 = 1280) and upwards when it would pass the bottom (900 - 200 = 700).
// A menu larger than the work area ends 4 from its top-left corner.
TEST(MenuPlacement, FlipsAtTheRightAndBottomAndKeepsOffTheTopLeft) {
    const Rect work{0, 0, 1600, 1000};
    EXPECT_EQ(menuPosition(work, 100, 100, 220, 200).x, 100);
    EXPECT_EQ(menuPosition(work, 100, 100, 220, 200).y, 100);
    const Point right = menuPosition(work, 1500, 100, 220, 200);
    EXPECT_EQ(right.x, 1280);
    const Point bottom = menuPosition(work, 100, 900, 220, 200);
    EXPECT_EQ(bottom.y, 700);
    const Point tiny = menuPosition({0, 0, 300, 150}, 200, 100, 220, 200);
    EXPECT_EQ(tiny.x, 4);
    EXPECT_EQ(tiny.y, 4);
}

// Below the anchor the popup aligns with its left edge and sits 6 under it, at 140 + 6 = 146.
// Without room below it goes 6 above, and it is kept 4 inside the right edge.
TEST(PlaceBeside, BelowOrAboveTheAnchor) {
    const Rect work{0, 0, 1600, 1000};
    Point p = placeBesideIn(work, {100, 100, 300, 140}, 240, 300, false);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 146);
    p = placeBesideIn(work, {100, 800, 300, 840}, 240, 300, false);  // no room below
    EXPECT_EQ(p.y, 800 - 300 - 6);
    p = placeBesideIn(work, {1500, 100, 1580, 140}, 240, 300, false);  // kept inside at the right
    EXPECT_EQ(p.x, 1600 - 240 - 4);
}

// Sideways, the popup goes 8 right of the anchor and aligns with its top. Without room on the
// right it goes 8 to its left, and it is kept 4 above the bottom.
TEST(PlaceBeside, SidewaysRightOrLeft) {
    const Rect work{0, 0, 1600, 1000};
    Point p = placeBesideIn(work, {100, 200, 160, 260}, 300, 400, true);
    EXPECT_EQ(p.x, 168);
    EXPECT_EQ(p.y, 200);
    p = placeBesideIn(work, {1400, 200, 1460, 260}, 300, 400, true);
    EXPECT_EQ(p.x, 1400 - 300 - 8);
    p = placeBesideIn(work, {1400, 800, 1460, 860}, 300, 400, true);  // kept above the bottom
    EXPECT_EQ(p.y, 1000 - 400 - 4);
}

// A popup wider and taller than the work area cannot meet both limits, and the left and top ones
// win: x = -1920 + 4 and y = 0 + 4, not the right-edge value of -3004.
TEST(PlaceBeside, TheLeftAndTopLimitsWin) {
    const Rect work{-1920, 0, 0, 500};  // a monitor left of the primary one
    const Point p = placeBesideIn(work, {-1900, 10, -1800, 40}, 3000, 900, false);
    EXPECT_EQ(p.x, -1916);
    EXPECT_EQ(p.y, 4);
}

// The value is the pointer's offset from the left as a fraction of the width, clamped to 0..1:
// (150 - 100) / 200 = 0.25. A width of 0 gives 0.
TEST(Slider, ValueFollowsThePointerClamped) {
    EXPECT_FLOAT_EQ(sliderValueAt(150, 100, 200), 0.25f);
    EXPECT_FLOAT_EQ(sliderValueAt(50, 100, 200), 0);
    EXPECT_FLOAT_EQ(sliderValueAt(400, 100, 200), 1);
    EXPECT_FLOAT_EQ(sliderValueAt(100, 100, 0), 0);  // no width: no division by zero
}

// A negative colour means none is set, and the editor starts from the HSL default 0.6, 0.7, 0.55.
// Otherwise it converts the hex RGB value, with hue on a 0..1 scale, so pure red is 0, 1, 0.5.
TEST(ColourEditor, StartsFromTheColourOrADefault) {
    const Hsl off = colourEditorHsl(-1);
    EXPECT_FLOAT_EQ(off.h, 0.6f);
    EXPECT_FLOAT_EQ(off.s, 0.7f);
    EXPECT_FLOAT_EQ(off.l, 0.55f);
    const Hsl red = colourEditorHsl(0xFF0000);
    EXPECT_FLOAT_EQ(red.h, 0);
    EXPECT_FLOAT_EQ(red.s, 1);
    EXPECT_FLOAT_EQ(red.l, 0.5f);
}

// The lightness slider's 0..1 maps to lightness 0.08..0.92, so it never reaches black or white.
// The 0.004 tolerance allows for the round trip through 8-bit channels.
TEST(ColourEditor, LightnessStaysWithinItsRange) {
    const Hsl c = colourEditorHsl(0x3366CC);
    for (float v = 0; v <= 1.0f; v += 0.01f) {
        const Hsl out = rgbToHsl(colourFromHex(uint32_t(colourForLightness(c, v))));
        EXPECT_GE(out.l, 0.08f - 0.004f) << v;
        EXPECT_LE(out.l, 0.92f + 0.004f) << v;
    }
    EXPECT_EQ(colourForLightness(c, 0), int(colourToHex(hslToRgb(c.h, c.s, 0.08f))));
    EXPECT_EQ(colourForLightness(c, 1), int(colourToHex(hslToRgb(c.h, c.s, 0.92f))));
}

// A grey has no saturation, so a hue change alone would leave it unchanged. colourForHue therefore
// gives it at least about 0.05 saturation, and the result moves off 0x808080 with roughly the
// asked hue.
TEST(ColourEditor, AHueDragOnAGreyGivesItSomeSaturation) {
    const Hsl grey = colourEditorHsl(0x808080);
    EXPECT_FLOAT_EQ(grey.s, 0);
    const Hsl out = rgbToHsl(colourFromHex(uint32_t(colourForHue(grey, 0.33f))));
    EXPECT_GE(out.s, 0.05f - 0.01f);
    EXPECT_NEAR(out.h, 0.33f, 0.05f);
    EXPECT_NE(colourForHue(grey, 0.33f), 0x808080);
    // Saturation moves on its own and keeps hue and lightness.
    const Hsl blue = colourEditorHsl(0x3366CC);
    const Hsl less = rgbToHsl(colourFromHex(uint32_t(colourForSaturation(blue, 0.2f))));
    EXPECT_NEAR(less.s, 0.2f, 0.01f);
    EXPECT_NEAR(less.h, blue.h, 0.01f);
    EXPECT_NEAR(less.l, blue.l, 0.01f);
    const int flat = colourForSaturation(blue, 0);  // no saturation: a grey
    // Shifts bind tighter than &, so this compares the red byte with the blue one; with the next
    // check all three channels are equal.
    EXPECT_EQ(flat >> 16 & 0xFF, flat & 0xFF);
    EXPECT_EQ(flat >> 8 & 0xFF, flat & 0xFF);
}

// The confirmation keeps its state in globals and text slots, so every one of them is reset before
// each test and again after it, which keeps these tests from affecting the ones that run next.
struct ConfirmDialog : ::testing::Test {
    void SetUp() override {
        modalHooks = {};
        modal = {};
        modalStack.clear();
        focusRequest = -1;
        for (int s = 0; s < kSlotCount; ++s) clearSlot(s);
    }
    void TearDown() override { SetUp(); }
};

// confirm stores its three texts and two flags. When a password is needed it asks for focus on
// slot 11, and opening it never runs the action.
TEST_F(ConfirmDialog, OpensWithItsTextsAndFocusesThePassword) {
    int ran = 0;
    confirm("Delete server", "This cannot be undone.", "Delete", true, true, [&] { ++ran; });
    EXPECT_EQ(modal.modalKind, kModalConfirm);
    EXPECT_EQ(modal.confirmTitle, "Delete server");
    EXPECT_EQ(modal.confirmText, "This cannot be undone.");
    EXPECT_EQ(modal.confirmButton, "Delete");
    EXPECT_TRUE(modal.confirmDanger);
    EXPECT_TRUE(modal.confirmNeedsPassword);
    EXPECT_EQ(focusRequest, 11);
    EXPECT_EQ(ran, 0);

    // A confirmation with no password asks for no focus.
    confirm("Leave", "Sure?", "Leave", false, false, [] {});
    EXPECT_EQ(focusRequest, -1);
    EXPECT_FALSE(modal.confirmNeedsPassword);
}

// Submitting with slot 11 empty sets an error and runs nothing. Once the slot has text, the next
// submit clears the error and runs the action once.
TEST_F(ConfirmDialog, AnEmptyPasswordAsksForItAndRunsNothing) {
    int ran = 0;
    confirm("Delete account", "Really?", "Delete", true, true, [&] { ++ran; });
    confirmSubmit();
    EXPECT_EQ(modal.error, "Enter your password.");
    EXPECT_EQ(ran, 0);
    setSlotText(11, "hunter2");
    confirmSubmit();
    EXPECT_EQ(modal.error, "");
    EXPECT_EQ(ran, 1);
}

// The action closes the dialog itself, and it still runs exactly once; a submit with no dialog
// open then does nothing.
TEST_F(ConfirmDialog, WithoutAPasswordTheActionRunsAndMayCloseTheDialog) {
    int ran = 0;
    confirm("Kick", "Kick them?", "Kick", true, false, [&] {
        ++ran;
        closeModal();  // resets the record holding this callback
    });
    modal.error = "an old error";
    confirmSubmit();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(modal.modalKind, 0);
    confirmSubmit();  // no dialog any more: nothing
    EXPECT_EQ(ran, 1);
}

// A confirmation opened over a dialog pushes that dialog onto modalStack with its state, error
// included, and closing the confirmation restores it.
TEST_F(ConfirmDialog, CoversTheOpenDialogAndCancelReturnsToIt) {
    openModal(kModalUserSettings);
    modal.error = "settings error";
    confirm("Sign out", "Sign out now?", "Sign out", false, false, [] {});
    EXPECT_EQ(modal.modalKind, kModalConfirm);
    ASSERT_EQ(modalStack.size(), 1u);
    EXPECT_EQ(modalStack[0].modalKind, kModalUserSettings);
    closeModal();
    EXPECT_EQ(modal.modalKind, kModalUserSettings);
    EXPECT_EQ(modal.error, "settings error");
}

// Over the server identity dialog, confirm does nothing: the dialog stays, no texts or focus are
// set, and a submit runs no action.
TEST_F(ConfirmDialog, ADialogThatMustBeAnsweredIsNotCovered) {
    openModal(kModalServerIdentity);
    int ran = 0;
    confirm("Leave", "Sure?", "Leave", false, true, [&] { ++ran; });
    EXPECT_EQ(modal.modalKind, kModalServerIdentity);
    EXPECT_EQ(modal.confirmTitle, "");
    EXPECT_EQ(focusRequest, -1);
    confirmSubmit();
    EXPECT_EQ(ran, 0);
}

}  // namespace
