// Popups, toasts and the dialog slot: the toast queue and its layout, popup motion, tooltip
// placement, the anchor rule, and opening and closing dialogs.
#include <gtest/gtest.h>

#include "ui/modal.h"
#include "ui/popup_motion.h"
#include "ui/scroll.h"
#include "base/slot_text.h"
#include "ui/toasts.h"
#include "ui/units.h"

namespace {

// Turns a small number into a distinct non-null pointer value, so evicted and expired windows can
// be matched by identity.
void* handle(int n) { return reinterpret_cast<void*>(uintptr_t(n)); }

// By default the body is empty and the toast lasts 3000 ms.
QueuedToast toast(const char* title, const char* body = "", uint32_t duration = 3000) {
    QueuedToast t;
    t.title = title;
    t.body = body;
    t.duration = duration;
    return t;
}

struct Toasts : ::testing::Test {
    std::deque<QueuedToast> q;
    // The layout tests expect exact pixel values, which hold only at scale 1.
    void SetUp() override { uiScale = 1; }
};

// The queue holds four toasts. Pushing a fifth drops the oldest, titled "0", and hands back its
// window for closing; the newcomer has no window yet.
TEST_F(Toasts, FifthToastPushesOutTheOldestWithItsWindow) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(pushToast(q, toast(std::to_string(i).c_str()), 1000 + i).evicted.empty());
        // Each pushed toast gets a window, so an eviction has one to return.
        q.back().window = handle(i + 1);
    }
    const ToastPush p = pushToast(q, toast("4"), 1010);
    ASSERT_EQ(p.evicted.size(), 1u);
    EXPECT_EQ(p.evicted[0], handle(1));
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q.front().title, "1");
    EXPECT_EQ(q.back().title, "4");
    EXPECT_EQ(q.back().window, nullptr);
}

// An equal title and body pushed while the first toast still runs extends it instead of queueing a
// new one. created stays 1000 and duration becomes (2200 - 1000) + 1500 = 2700.
TEST_F(Toasts, SameToastWithinItsTimeRestartsTheCountdownOnce) {
    pushToast(q, toast("Copied", "", 1500), 1000);
    const ToastPush again = pushToast(q, toast("Copied", "", 1500), 2200);
    EXPECT_TRUE(again.extended);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].created, 1000u);
    EXPECT_EQ(q[0].duration, 2700u);  // ends 1500 ms after the second request
    // A different body, or the same toast after it has run out, is a new toast.
    EXPECT_FALSE(pushToast(q, toast("Copied", "again", 1500), 2300).extended);
    // The extended toast ended at 1000 + 2700 = 3700, so a push at 3701 adds a third entry.
    EXPECT_FALSE(pushToast(q, toast("Copied", "", 1500), 3701).extended);
    EXPECT_EQ(q.size(), 3u);
}

// created doubles as the toast's identity, so pushes in the same millisecond are bumped by one
// each, to 500, 501 and 502, and findToast finds them apart.
TEST_F(Toasts, ToastsMadeInTheSameMillisecondKeepApartIdentities) {
    pushToast(q, toast("a"), 500);
    pushToast(q, toast("b"), 500);
    pushToast(q, toast("c"), 500);
    EXPECT_EQ(q[0].created, 500u);
    EXPECT_EQ(q[1].created, 501u);
    EXPECT_EQ(q[2].created, 502u);
    EXPECT_EQ(findToast(q, 501)->title, "b");
    // A created value no toast has gives nullptr.
    EXPECT_EQ(findToast(q, 503), nullptr);
}

// A toast is removed only once now passes created + duration + 240, the end of its fade. For the
// short toast that is 0 + 1000 + 240 = 1240, so 1240 keeps it and 1241 removes it and returns its
// window.
TEST_F(Toasts, ExpiryRemovesOnlyTheOldestThatHaveFadedOut) {
    pushToast(q, toast("short", "", 1000), 0);
    q.back().window = handle(7);
    pushToast(q, toast("long", "", 9000), 10);
    EXPECT_TRUE(expireToasts(q, 1240).empty());  // 1000 + 240: still fading
    const auto gone = expireToasts(q, 1241);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0], handle(7));
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].title, "long");
}

// toastRemaining is the fraction of the duration still to run: 1000 ms into 4000 leaves 0.75.
// endToast cuts the duration to the time already passed, 1000, so it starts fading now.
TEST_F(Toasts, EndingAToastMakesItFadeFromNow) {
    pushToast(q, toast("x", "", 4000), 100);
    EXPECT_FLOAT_EQ(toastRemaining(q[0], 1100), 0.75f);
    endToast(q[0], 1100);
    EXPECT_EQ(q[0].duration, 1000u);
    EXPECT_FLOAT_EQ(toastRemaining(q[0], 1100), 0.0f);
}

// Spots follow the queue's order, and the newest, at index 1, sits lowest. A toast is 340 wide and
// 20 from the right edge, 58 tall without a body and 76 with one, and the toasts are 10 apart.
// With the third argument true the stack sits 96 above the bottom; with it false it sits 24 above.
TEST_F(Toasts, LayoutStacksNewestLowestAtTheBottomRight) {
    pushToast(q, toast("old", "with a body"), 0);
    pushToast(q, toast("new"), 1000);
    const Rect client{100, 50, 1100, 850};
    const auto spots = layoutToasts(q, client, true, false, 2000);
    ASSERT_EQ(spots.size(), 2u);
    EXPECT_EQ(spots[1].x, 1100 - 20 - 340);
    EXPECT_EQ(spots[1].y, 850 - 96 - 58);
    EXPECT_EQ(spots[1].height, 58);
    EXPECT_EQ(spots[0].height, 76);
    EXPECT_EQ(spots[0].y + spots[0].height, spots[1].y - 10);
    EXPECT_EQ(spots[0].alpha, 255);
    // On the sign-in screen they sit lower.
    EXPECT_EQ(layoutToasts(q, client, false, false, 2000)[1].y, 850 - 24 - 58);
}

// A new toast starts 24 pixels right of its place and slides in, done by 321 ms; with the fourth
// argument true it sits in place at once. After its 1000 ms duration it fades: 110 ms in it is 20
// pixels right with alpha 128, and by 1220 its alpha is 0.
TEST_F(Toasts, LayoutSlidesInAndFadesOut) {
    pushToast(q, toast("t", "", 1000), 0);
    const Rect client{0, 0, 1000, 800};
    const int rest = 1000 - 20 - 340;
    EXPECT_EQ(layoutToasts(q, client, true, false, 0)[0].x, rest + 24);  // just made: off to the right
    EXPECT_GT(layoutToasts(q, client, true, false, 100)[0].x, rest);
    EXPECT_EQ(layoutToasts(q, client, true, true, 0)[0].x, rest);  // no motion: in place at once
    EXPECT_EQ(layoutToasts(q, client, true, false, 321)[0].x, rest);
    const ToastSpot half = layoutToasts(q, client, true, false, 1110)[0];
    EXPECT_EQ(half.x, rest + 20);
    EXPECT_EQ(half.alpha, 128);
    EXPECT_EQ(layoutToasts(q, client, true, false, 1220)[0].alpha, 0);
}

// Each overlayOpenStep tick raises the opacity, and the loop ends only because the step reaches
// exactly 1, after 10 ticks. overlayOpenY starts the overlay one offset away from its resting y
// and brings it home as the opacity reaches 1; a negative offset starts it above.
TEST(PopupMotion, OpenAndCloseRunTheirCourse) {
    uiScale = 1;
    float opacity = 0;
    int ticks = 0;
    while (opacity < 1) {
        opacity = overlayOpenStep(opacity);
        ++ticks;
    }
    EXPECT_EQ(ticks, 10);  // about 150 ms at 16 ms a tick
    EXPECT_EQ(overlayOpenAlpha(0), 0);
    EXPECT_EQ(overlayOpenAlpha(1), 255);
    EXPECT_EQ(overlayOpenY(200, 0, 8), 208);
    EXPECT_EQ(overlayOpenY(200, 0, -8), 192);  // opened above the anchor: comes from above
    EXPECT_EQ(overlayOpenY(200, 1, 8), 200);

    // Closing runs in at most 8 ticks. overlayCloseAlpha scales by the opacity reached before
    // closing, so an overlay closed at 0.5 opacity starts its close at 128. By the end of the
    // close it has moved half its offset, 4 pixels, in the offset's direction.
    float progress = 0;
    ticks = 0;
    while (progress < 1) {
        progress = overlayCloseStep(progress);
        ++ticks;
    }
    EXPECT_LE(ticks, 8);
    EXPECT_EQ(overlayCloseAlpha(0, 0.5f), 128);  // closed half-way through opening
    EXPECT_EQ(overlayCloseAlpha(1, 1), 0);
    EXPECT_EQ(overlayCloseY(200, 1, 8), 204);
    EXPECT_EQ(overlayCloseY(200, 1, -8), 196);
}

// The bubble is the text width plus 20 wide and 30 tall, centred on the anchor: an anchor centred
// at 320 gives 280..360. It sits 6 above the anchor, or 6 below when there is no room above, and
// is kept 4 from the client's left and right edges. When neither side fits, as with an anchor
// 10..590, it lands at top 2.
TEST(TooltipPlacement, AboveCentredThenBelowThenKeptInside) {
    uiScale = 1;
    const Rect client{0, 0, 800, 600};
    struct Case {
        Rect anchor;
        int textWidth;
        Rect bubble;
    } cases[] = {
        {{300, 200, 340, 240}, 60, {280, 164, 360, 194}},  // room above
        {{300, 20, 340, 40}, 60, {280, 46, 360, 76}},      // no room above: below
        {{0, 200, 20, 240}, 60, {4, 164, 84, 194}},        // near the left edge
        {{780, 200, 800, 240}, 60, {716, 164, 796, 194}},  // near the right edge
        {{300, 10, 340, 590}, 60, {280, 2, 360, 32}},      // room neither side: top of the client
    };
    for (const Case& c : cases) EXPECT_EQ(tooltipBubble(c.anchor, client, c.textWidth), c.bubble) << c.anchor.top;
}

// anchorMayOpen records the anchor as pending. After rememberClosedAnchor, a press on the same
// anchor 399 ms later is refused once, and that refusal clears the memory. A press 400 ms or more
// after the close opens again, and an anchor with a different rect is never held back by the
// memory.
TEST(AnchorRule, ThePressThatClosedAMenuDoesNotReopenIt) {
    AnchorMemory m;
    const Rect button{10, 10, 40, 40};
    EXPECT_TRUE(anchorMayOpen(m, button, 1000));
    EXPECT_EQ(m.pending, button);
    rememberClosedAnchor(m, button, 2000);
    EXPECT_FALSE(anchorMayOpen(m, button, 2399));
    EXPECT_TRUE(anchorMayOpen(m, button, 2450));  // memory cleared: the next press opens
    rememberClosedAnchor(m, button, 3000);
    EXPECT_TRUE(anchorMayOpen(m, button, 3400));  // 400 ms later it opens again
    rememberClosedAnchor(m, button, 4000);
    EXPECT_TRUE(anchorMayOpen(m, {50, 10, 80, 40}, 4010));  // another anchor is not held back
}

// modal, modalStack and focusRequest are globals shared by every dialog test, so each test starts
// from no dialog, an empty stack and no focus request.
struct Dialogs : ::testing::Test {
    void SetUp() override {
        modal = {};
        modalStack.clear();
        focusRequest = -1;
    }
};

// Opening a dialog records its kind and tick, clears the fields it uses (slots 10 and 38 here),
// resets the modal scroll slot, and asks for focus on the first field. The field depends on the
// kind: 38 for user settings, 10 for kinds 1, 2 and 10, 12 for kind 6, and none (-1) for kind 3.
TEST_F(Dialogs, OpeningResetsFieldsScrollAndAsksForTheFirstField) {
    setSlotText(10, "old");
    setSlotText(38, "search");
    scrollSlots[ScrollModal] = {50, 40};
    openModalState(kModalUserSettings, 1234);
    EXPECT_EQ(modal.modalKind, kModalUserSettings);
    EXPECT_EQ(modal.openTick, 1234u);
    EXPECT_EQ(slotText(10), "");
    EXPECT_EQ(slotText(38), "");
    EXPECT_EQ(focusRequest, 38);
    EXPECT_EQ(scrollSlots[ScrollModal].scrollTarget, 0);
    for (auto [kind, focus] : {std::pair{1, 10}, {2, 10}, {10, 10}, {6, 12}, {3, -1}}) {
        openModalState(kind, 0);
        EXPECT_EQ(focusRequest, focus) << kind;
    }
}

// Opening the confirmation pushes the open dialog onto modalStack. Closing it pops the dialog back
// with openTick set to the confirmation's own opening tick, 5000, and asks for no focus. Closing
// that dialog, with the stack empty, leaves no dialog, clears slot 15 and asks for focus on slot
// 8.
TEST_F(Dialogs, ConfirmationOverADialogReturnsToItWithoutItsOpening) {
    openModalState(kModalUserSettings, 1000);
    openConfirmState(5000);
    EXPECT_EQ(modal.modalKind, kModalConfirm);
    ASSERT_EQ(modalStack.size(), 1u);
    closeModalState(6000, true);
    EXPECT_EQ(modal.modalKind, kModalUserSettings);
    EXPECT_EQ(modal.openTick, 5000u);
    EXPECT_TRUE(modalStack.empty());
    EXPECT_EQ(focusRequest, -1);
    setSlotText(15, "x");
    closeModalState(7000, true);
    EXPECT_EQ(modal.modalKind, 0);
    EXPECT_EQ(slotText(15), "");
    EXPECT_EQ(focusRequest, 8);  // back to the composer
}

// With no dialog open, Escape closes nothing; kind 3 lets Escape close it and the server identity
// dialog does not.
TEST_F(Dialogs, EscapeSparesOnlyTheServerIdentityQuestion) {
    EXPECT_FALSE(escapeClosesModal());
    openModalState(3, 0);
    EXPECT_TRUE(escapeClosesModal());
    openModalState(kModalServerIdentity, 0);
    EXPECT_FALSE(escapeClosesModal());
}

}  // namespace
