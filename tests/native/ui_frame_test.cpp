// The painter's portable logic: regions and mouse routing, scroll slots, keyed animation,
// frame timing and design-unit scaling.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui/animation.h"
#include "ui/pointer.h"
#include "ui/scroll.h"
#include "ui/ui_context.h"
#include "ui/units.h"

namespace {

// A fresh context made current, with a log of the callbacks that fired.
struct Surface : ::testing::Test {
    // A new fixture is built for each test, so every test gets an empty context with no regions,
    // hover or animation values.
    UiContext ui;
    // The free functions such as addRegion and hitTest take no context and act on the current one,
    // which is ui while this scope lives.
    UiScope scope{ui};
    std::vector<std::string> fired;

    // These globals outlive the fixture, so each is reset here or it would leak from one test into
    // the next.
    void SetUp() override {
        reduceMotion = false;
        modalUnder = false;
        dragGesture = {};
        dropGesture = nullptr;
        for (int s = 0; s < kScrollSlotCount; ++s) resetScroll(s);
        // The context's first frame, which gives frameDt 16; the 0.16 expected in the animation
        // test rests on it.
        beginFrame(ui, 1000);
    }
    // name is captured by value, so the callback stays valid after the argument's temporary is
    // gone.
    std::function<void()> log(std::string name) {
        return [this, name] { fired.push_back(name); };
    }
};

using Regions = Surface;
using Pointer = Surface;
using Scrolling = Surface;
using Animation = Surface;

// Regions are tested in the order they were added, and the later one wins where they overlap, so
// hitTest reports the badge, not the button, at 25,25. The left and top edges lie inside a rect
// and the right and bottom edges outside: 30,15 is on the button's right edge and falls through to
// the background, and 100,50 is on the background's right edge and hits nothing, which is -1.
TEST_F(Regions, TopmostContainingRegionWinsAndEdgesFollowRects) {
    addRegion({0, 0, 100, 100}, log("back"));
    addRegion({10, 10, 30, 30}, log("button"));
    addRegion({20, 20, 40, 40}, log("badge"));
    struct Case {
        int x, y, want;
    } cases[] = {
        {5, 5, 0}, {15, 15, 1}, {25, 25, 2}, {35, 35, 2}, {30, 15, 0},  // right edge is outside
        {10, 10, 1}, {100, 50, -1}, {-1, 0, -1},
    };
    // Streaming the coordinates names the failing case, since every case shares one assertion.
    for (const Case& c : cases) EXPECT_EQ(hitTest(c.x, c.y), c.want) << c.x << "," << c.y;
}

// clipRegionsFrom intersects only the regions from the given index on with the viewport. Row 1
// (10..40) is cut to 20..40, row 2 (40..70) lies wholly inside 20..80 and keeps its rect, and row
// 3 (90..120) lies wholly outside and becomes empty.
TEST_F(Regions, ClippingToAViewportEmptiesRowsOutsideIt) {
    addRegion({0, 0, 200, 20}, log("header"));
    // The index of the first row region; the header added before it must stay out of the clipping.
    const size_t first = ui.regions.size();
    addRegion({0, 10, 200, 40}, log("row 1"));  // half under the header
    addRegion({0, 40, 200, 70}, log("row 2"));
    addRegion({0, 90, 200, 120}, log("row 3"));  // scrolled out below
    clipRegionsFrom(first, {0, 20, 200, 80});
    EXPECT_EQ(ui.regions[0].rect, (Rect{0, 0, 200, 20}));
    EXPECT_EQ(ui.regions[1].rect, (Rect{0, 20, 200, 40}));
    EXPECT_EQ(ui.regions[2].rect, (Rect{0, 40, 200, 70}));
    EXPECT_TRUE(ui.regions[3].rect.empty());
    // At y 15 the clipped row 1 no longer reaches, so only the unclipped header can answer here.
    EXPECT_EQ(hitTest(100, 15), 0);  // the header keeps its own area
    // The emptied row 3 catches no point, even one inside its old rect.
    EXPECT_EQ(hitTest(100, 100), -1);
}

// ui.hover takes three kinds of value here: kHoverOut before any move and after the pointer
// leaves, a region index while over one, and kHoverNone while inside the surface but over no
// region. pointerMove returns whether that value changed.
TEST_F(Regions, HoverFollowsTheMouseAndLeaving) {
    addRegion({0, 0, 50, 50}, log("a"));
    EXPECT_EQ(ui.hover, kHoverOut);
    EXPECT_TRUE(pointerMove(ui, 10, 10));
    EXPECT_EQ(ui.hover, 0);
    EXPECT_FALSE(pointerMove(ui, 20, 20));  // same region: nothing to repaint
    EXPECT_TRUE(pointerMove(ui, 80, 80));
    EXPECT_EQ(ui.hover, kHoverNone);
    pointerLeave(ui);
    EXPECT_EQ(ui.hover, kHoverOut);
    // Leaving also resets the stored mouse position, here to -1.
    EXPECT_EQ(ui.mouseX, -1);
}

// The four cases share one context, so each must leave pressed at -1 and buttonDown false for the
// next case to start clean; fired is cleared per case.
TEST_F(Pointer, ClickNeedsPressAndReleaseOnTheSameRegion) {
    addRegion({0, 0, 50, 50}, log("ok"));
    addRegion({60, 0, 110, 50}, log("cancel"));
    struct Case {
        const char* what;
        int downX, upX;
        std::vector<std::string> want;
    } cases[] = {
        {"press and release on it", 10, 20, {"ok"}},
        {"release outside", 10, 200, {}},
        {"press outside, release on it", 200, 10, {}},
        {"press on one, release on another", 10, 70, {}},
    };
    for (const Case& c : cases) {
        fired.clear();
        pointerDown(ui, c.downX, 10);
        EXPECT_TRUE(ui.buttonDown);
        pointerUp(ui, c.upX, 10);
        EXPECT_EQ(fired, c.want) << c.what;
        EXPECT_EQ(ui.pressed, -1);
        EXPECT_FALSE(ui.buttonDown);
    }
}

// A region with onDrag gets a drag call at the press itself, with the press position, so the thumb
// jumps to 40 before any move.
TEST_F(Pointer, SliderJumpsAtThePressFollowsTheDragAndNeverClicks) {
    std::vector<int> thumb;
    HitRegion& track = addRegion({0, 0, 100, 10}, log("click"));
    track.onDrag = [&](int x, int) { thumb.push_back(x); };
    EXPECT_EQ(pointerDown(ui, 40, 5), 0);
    EXPECT_EQ(thumb, (std::vector<int>{40}));
    // The drag keeps going to the pressed region even though 300,50 is outside the track, and the
    // move still counts as something to repaint.
    EXPECT_TRUE(pointerMove(ui, 300, 50));  // dragging goes on outside the track
    pointerUp(ui, 300, 50);
    // Between the move to 300 and the release, exactly one more drag call arrives.
    EXPECT_EQ(thumb, (std::vector<int>{40, 300}));
    pointerDown(ui, 60, 5);
    pointerUp(ui, 60, 5);
    // A press and release on the drag region, with no move, still runs no click callback.
    EXPECT_TRUE(fired.empty());
}

// The row's onDrag feeds trackDragGesture with kind 2, source id 77 and a 6-pixel threshold. A
// 5-pixel move stays below it and the release counts as a click; a 70-pixel move turns the release
// into a drop, and the click is dropped.
TEST_F(Pointer, ReorderGestureClicksBelowTheThresholdAndDropsBeyondIt) {
    std::vector<DragGesture> drops;
    // dropGesture is a global hook and SetUp clears it, so this capture lives for this test only.
    dropGesture = [&](const DragGesture& g) { drops.push_back(g); };
    HitRegion& row = addRegion({0, 100, 200, 130}, log("open channel"));
    row.onDrag = [](int x, int y) { trackDragGesture(2, 77, x, y, 6); };

    pointerDown(ui, 10, 110);
    pointerMove(ui, 10, 115);  // 5 pixels: still a click
    pointerUp(ui, 10, 115);
    EXPECT_EQ(fired, (std::vector<std::string>{"open channel"}));
    EXPECT_TRUE(drops.empty());

    fired.clear();
    pointerDown(ui, 10, 110);
    pointerMove(ui, 10, 180);
    pointerUp(ui, 10, 180);  // released far away: dropped, not clicked
    EXPECT_TRUE(fired.empty());
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].kind, 2);
    EXPECT_EQ(drops[0].sourceId, 77);
    EXPECT_EQ(drops[0].startY, 110);
    EXPECT_EQ(drops[0].y, 180);
    // After the drop the shared dragGesture is reset, with kind 0, so the next press starts with
    // no gesture.
    EXPECT_EQ(dragGesture.kind, 0);  // the gesture is over
}

// Clearing ui.regions from inside the click callback checks that pointerUp still runs that
// callback exactly once while the region vector it came from is emptied under it.
TEST_F(Pointer, CallbackMayRebuildTheRegionsWhileRunning) {
    addRegion({0, 0, 50, 50}, [&] {
        ui.regions.clear();  // what a callback that opens a dialog effectively does
        fired.push_back("ran");
    });
    pointerDown(ui, 5, 5);
    pointerUp(ui, 5, 5);
    EXPECT_EQ(fired, (std::vector<std::string>{"ran"}));
}

// The third addRegion argument is the right-click callback. Only the first region has one, so
// right releases over the plain region or over nothing run no callback at all.
TEST_F(Pointer, RightClickRunsOnlyWhereOneIsRegistered) {
    addRegion({0, 0, 50, 50}, log("left"), log("menu"));
    addRegion({60, 0, 110, 50}, log("plain"));
    pointerRightUp(ui, 10, 10);
    pointerRightUp(ui, 70, 10);
    pointerRightUp(ui, 300, 10);
    EXPECT_EQ(fired, (std::vector<std::string>{"menu"}));
}

// scrollArea clamps both the target and the position into 0..max, here 0..120.
TEST_F(Scrolling, AreaClampsTargetAndPositionToItsMaximum) {
    scrollSlots[ScrollFriends] = {500, 450};
    scrollArea({0, 0, 300, 200}, ScrollFriends, 120);
    EXPECT_EQ(scrollSlots[ScrollFriends].scrollTarget, 120);
    EXPECT_EQ(scrollSlots[ScrollFriends].scrollPos, 120);
    scrollSlots[ScrollSidebar] = {-30, 40};
    // A negative maximum acts as 0, so the -30 and the 40 both end at 0.
    scrollArea({0, 0, 300, 200}, ScrollSidebar, -50);  // content shorter than the viewport
    EXPECT_EQ(scrollSlots[ScrollSidebar].scrollTarget, 0);
    EXPECT_EQ(scrollSlots[ScrollSidebar].scrollPos, 0);
}

// The viewport registered later is checked first, so the message list wins inside 100..300 even
// though the settings area also contains the point.
TEST_F(Scrolling, WheelMovesTheInnermostViewportWithinItsRange) {
    scrollArea({0, 0, 800, 600}, ScrollSettings, 1000);
    scrollArea({100, 100, 300, 300}, ScrollMessages, 250);  // registered later: on top
    // Rolling down (negative delta) moves a top-anchored list down.
    EXPECT_TRUE(scrollWheel(50, 50, -120, 90));
    EXPECT_EQ(scrollSlots[ScrollSettings].scrollTarget, 90);
    // From 90, rolling up by 240 would pass the top, so the target stops at 0.
    EXPECT_TRUE(scrollWheel(50, 50, 240, 90));
    EXPECT_EQ(scrollSlots[ScrollSettings].scrollTarget, 0);  // not above the top
    // The message list is anchored at the bottom: rolling up goes to older messages.
    EXPECT_TRUE(scrollWheel(150, 150, 120, 90));
    EXPECT_EQ(scrollSlots[ScrollMessages].scrollTarget, 90);
    EXPECT_EQ(scrollSlots[ScrollSettings].scrollTarget, 0);  // one viewport only
    // Rolling 600 up would carry the target past the list's maximum of 250, and it stops there.
    EXPECT_TRUE(scrollWheel(150, 150, 600, 90));
    EXPECT_EQ(scrollSlots[ScrollMessages].scrollTarget, 250);
    // A point outside every registered viewport moves nothing and returns false.
    EXPECT_FALSE(scrollWheel(900, 900, 120, 90));
}

// Each call moves the position by the fraction 1 - exp(-dt/70) of the remaining distance. From 0
// towards 300 at 16 ms that is 300 × (1 - 0.7957), about 61.3, on the first frame.
TEST_F(Scrolling, PositionEasesTowardsTheTargetAndSettles) {
    scrollSlots[ScrollFriends].scrollTarget = 300;
    easeScrollSlots(16);
    const float first = scrollSlots[ScrollFriends].scrollPos;
    EXPECT_NEAR(first, 300 * (1 - std::exp(-16.0f / 70)), 0.01);
    EXPECT_TRUE(animating);
    int frames = 1;
    // animating is a global that easeScrollSlots sets while a slot still moves, so it is cleared
    // before each frame to show only that frame. The 200-frame cap stops a loop that never
    // settles.
    while (animating && frames < 200) {
        animating = false;
        easeScrollSlots(16);
        ++frames;
    }
    EXPECT_EQ(scrollSlots[ScrollFriends].scrollPos, 300);  // snapped once within half a pixel
    EXPECT_LT(frames, 60);
    EXPECT_FALSE(animating);

    // With reduceMotion the position jumps to the target in one call, and nothing is left
    // animating.
    reduceMotion = true;
    scrollSlots[ScrollFriends].scrollTarget = 0;
    easeScrollSlots(16);
    EXPECT_EQ(scrollSlots[ScrollFriends].scrollPos, 0);
    EXPECT_FALSE(animating);
}

// animate(key, target, ms) moves the keyed value by frameDt/ms of the full range each frame. The
// fixture's first frame counts 16 ms, hence 0.16 here.
TEST_F(Animation, ValuesMoveLinearlyWithoutOvershootAndStopAnimating) {
    // 100 ms for a full change at 16 ms frames.
    EXPECT_FLOAT_EQ(animate(7, 1, 100), 0.16f);
    EXPECT_TRUE(animating);
    float v = 0;
    // Twelve more frames (1016..1192) would add 1.92 in all, far past 1, so the value must clamp
    // at exactly 1 rather than overshoot.
    for (uint32_t t = 1016; t < 1200; t += 16) {
        beginFrame(ui, t);
        v = animate(7, 1, 100);
        // Keys not used since the last prune are dropped, so pruning each frame keeps key 7 alive
        // only because it is used each frame.
        pruneAnimations();
    }
    EXPECT_EQ(v, 1.0f);
    EXPECT_FALSE(animating);
    beginFrame(ui, 1208);
    // 1208 is 16 ms after the last loop frame, so a turn towards 0 takes one step: 1 - 0.16 =
    // 0.84.
    EXPECT_FLOAT_EQ(animate(7, 0, 100), 0.84f);  // and back down
}

// With reduceMotion, animate returns the target at once. Key 2 is used in the first frame and not
// in the second, so only the second prune removes it from ui.anim while key 1 stays.
TEST_F(Animation, ReducedMotionJumpsAndUnusedKeysAreDropped) {
    reduceMotion = true;
    EXPECT_EQ(animate(1, 1, 300), 1.0f);
    EXPECT_FALSE(animating);
    animate(2, 1, 300);
    pruneAnimations();
    beginFrame(ui, 1016);
    animate(1, 1, 300);  // key 2 is not used this frame
    pruneAnimations();
    EXPECT_EQ(ui.anim.count(1), 1u);
    EXPECT_EQ(ui.anim.count(2), 0u);
}

// hoverAmount grows from 0 only for a rect that contains the mouse. Once modalUnder is set it
// stays 0. The check under the dialog uses a rect one pixel taller, a new key with no earlier
// value, because the button's own key already holds a positive value from the first frame.
TEST_F(Animation, HoverGrowsOnlyUnderTheMouseAndNotUnderADialog) {
    const Rect button{10, 10, 60, 40};
    pointerMove(ui, 20, 20);
    EXPECT_GT(hoverAmount(button), 0.0f);
    EXPECT_EQ(hoverAmount({100, 100, 120, 120}), 0.0f);
    modalUnder = true;
    beginFrame(ui, 1016);
    EXPECT_EQ(hoverAmount({10, 10, 60, 41}), 0.0f);
    // Rectangles that differ in any edge keep apart values.
    EXPECT_NE(rectKey(button), rectKey({10, 10, 60, 41}));
    EXPECT_NE(rectIdKey(button, 1), rectIdKey(button, 2));
}

// frameDt starts at 16 on a context's first frame and is then the time since the last frame,
// bounded to 1..60. A repeat of 5030 gives 1, the 970 ms gap to 6000 gives 60, and 6007 gives 7.
TEST(FrameTiming, DeltaIsBoundedAndFirstFrameCountsSixteen) {
    // A fresh local context, so 5000 is its first frame; the fixture's context has already had
    // one.
    UiContext ui;
    struct Case {
        uint32_t now;
        float want;
    } cases[] = {{5000, 16}, {5030, 30}, {5030, 1}, {6000, 60}, {6007, 7}};
    for (const Case& c : cases) {
        beginFrame(ui, c.now);
        EXPECT_EQ(frameDt, c.want) << c.now;
    }
}

// easeOutQuart(t) is 1 - (1 - t)^4 with t clamped to 0..1, so 0.5 gives 1 - 0.0625 = 0.9375, and
// inputs outside 0..1 give the end values.
TEST(FrameTiming, EaseOutQuartIsClampedAndEasesOut) {
    EXPECT_EQ(easeOutQuart(-1), 0.0f);
    EXPECT_EQ(easeOutQuart(0), 0.0f);
    EXPECT_FLOAT_EQ(easeOutQuart(0.5f), 0.9375f);
    EXPECT_EQ(easeOutQuart(1), 1.0f);
    EXPECT_EQ(easeOutQuart(3), 1.0f);
}

TEST(Units, PxRoundsHalvesAwayFromZero) {
    // uiScale is global, so it is restored after the cases for the tests that follow.
    const float saved = uiScale;
    struct Case {
        float scale, v;
        int want;
    } cases[] = {{1, 13.5f, 14}, {1, -13.5f, -14}, {1.25f, 2, 3}, {1.25f, 6, 8},
                 {1.5f, 5, 8},   {1.5f, 1, 2},     {1.75f, 940, 1645}, {2, 0.4f, 1}};
    for (const Case& c : cases) {
        uiScale = c.scale;
        EXPECT_EQ(px(c.v), c.want) << c.scale << " x " << c.v;
    }
    uiScale = saved;
}

}  // namespace
