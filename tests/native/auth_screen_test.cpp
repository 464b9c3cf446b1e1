// The sign-in screen's layout and choices that need no drawing: the card's place and scroll
// range, its entrance movement, remembered heights, the status line, the strength checklist,
// and what a step change does to the screen.
#include <gtest/gtest.h>

#include <string>

#include "session/auth.h"
#include "session/auth_screen_layout.h"
#include "ui/scroll.h"
#include "ui/theme.h"
#include "ui/ui_context.h"
#include "ui/units.h"

namespace {

struct AuthScreenLayout : ::testing::Test {
    void SetUp() override {
        uiScale = 1.0f;
        applyTheme(0, 0, -1, -1);
        resetAuthCardHeights();
    }
    void TearDown() override { uiScale = 1.0f; }
};

TEST_F(AuthScreenLayout, CardIsAtMost440WideAnd16ClearOfEachSide) {
    struct Case {
        float scale;
        int w, h, cardH;
        Rect card;
        float scrollMax;
    };
    const Case cases[] = {
        // Wide and tall: 440 centred; the top centred over the room the status line leaves.
        {1.0f, 1000, 900, 610, {280, 130, 720, 740}, 610 + 80 - 900},
        // 472 is the narrowest window where the card keeps 440.
        {1.0f, 472, 900, 610, {16, 130, 456, 740}, -210},
        // Narrower: the card is 32 less than the window and still centred.
        {1.0f, 400, 900, 610, {16, 130, 384, 740}, -210},
        // Shorter than the card: the top stays 16 down and the card scrolls 80 past its end.
        {1.0f, 800, 500, 920, {180, 16, 620, 936}, 920 + 80 - 500},
        // At 144 dpi every length is 1.5 times longer: 660 wide, 24 top margin.
        {1.5f, 800, 600, 1380, {70, 24, 730, 1404}, 1380 + 120 - 600},
    };
    for (const Case& c : cases) {
        uiScale = c.scale;
        const AuthCardLayout l = authCardLayout(c.w, c.h, c.cardH, 0, 0);
        EXPECT_EQ(l.card, c.card) << c.w << "x" << c.h << " at " << c.scale;
        EXPECT_FLOAT_EQ(l.scrollMax, c.scrollMax) << c.w << "x" << c.h;
    }
    // The entrance offset pushes the card down; scrolling lifts it.
    uiScale = 1.0f;
    EXPECT_EQ(authCardLayout(800, 500, 920, 8, 100.4f).card.top, 16 + 8 - 100);
}

TEST_F(AuthScreenLayout, EntranceEasesFromEightUnitsToRestIn240Ms) {
    bool moving = false;
    EXPECT_EQ(authEntranceOffset(0, false, moving), 8);
    EXPECT_TRUE(moving);
    const int early = authEntranceOffset(40, false, moving);
    const int late = authEntranceOffset(160, false, moving);
    EXPECT_LT(early, 8);
    EXPECT_LE(late, early);
    EXPECT_EQ(authEntranceOffset(240, false, moving), 0);
    EXPECT_FALSE(moving);
    EXPECT_EQ(authEntranceOffset(1000000, false, moving), 0);
    EXPECT_FALSE(moving);
    // A tick from before the change (clock adjustments) counts as the start.
    EXPECT_EQ(authEntranceOffset(-50, false, moving), 8);
    // Animations off: no movement at all, and nothing keeps the frame timer running.
    EXPECT_EQ(authEntranceOffset(0, true, moving), 0);
    EXPECT_FALSE(moving);
    uiScale = 1.5f;
    EXPECT_EQ(authEntranceOffset(0, false, moving), 12);
}

TEST_F(AuthScreenLayout, CardHeightsStartScaledAndFollowTheLastFrame) {
    uiScale = 1.5f;
    EXPECT_EQ(authCardHeight(AuthStep::Resuming), 390);
    EXPECT_EQ(authCardHeight(AuthStep::SignIn), 915);
    EXPECT_EQ(authCardHeight(AuthStep::Register), 1380);
    EXPECT_EQ(authCardHeight(AuthStep::TwoFactor), 600);
    EXPECT_EQ(authCardHeight(AuthStep::VerifyEmail), 645);
    EXPECT_EQ(authCardHeight(AuthStep::ResetPassword), 630);
    // Set once: a later scale change leaves a height already in use alone.
    uiScale = 1.0f;
    EXPECT_EQ(authCardHeight(AuthStep::SignIn), 915);
    EXPECT_TRUE(rememberAuthCardHeight(AuthStep::SignIn, 580));
    EXPECT_FALSE(rememberAuthCardHeight(AuthStep::SignIn, 580));
    EXPECT_EQ(authCardHeight(AuthStep::SignIn), 580);
    EXPECT_EQ(authCardHeight(AuthStep::Register), 1380);  // each step keeps its own
}

TEST_F(AuthScreenLayout, StatusLineIsCentredAndNeverWiderThanTheWindowLess40) {
    StatusLineLayout s = authStatusLayout(800, 700, 120);
    EXPECT_EQ(s.width, 136);
    EXPECT_EQ(s.left, 332);
    EXPECT_FLOAT_EQ(s.discX, 336);
    EXPECT_FLOAT_EQ(s.discY, 709);
    EXPECT_EQ(s.text, (Rect{346, 700, 468, 718}));
    s = authStatusLayout(300, 10, 900);  // a long status text in a small window
    EXPECT_EQ(s.width, 260);
    EXPECT_EQ(s.left, 20);
    EXPECT_EQ(s.text.right, 280);
}

TEST_F(AuthScreenLayout, TextsAndStatesOfTheSteps) {
    EXPECT_EQ(resumingText(Connected, "whatever"), "Signing you in...");
    EXPECT_EQ(resumingText(Connecting, "Can't reach the server. Retrying..."), "Can't reach the server. Retrying...");
    EXPECT_EQ(resumingText(Offline, ""), "Connecting to the server...");

    EXPECT_TRUE(authButtonEnabled(Connected, false));
    EXPECT_FALSE(authButtonEnabled(Connected, true));
    EXPECT_FALSE(authButtonEnabled(Connecting, false));
    EXPECT_FALSE(authButtonEnabled(Offline, false));

    const std::string error = "Passwords don't match.", info = "We sent a new code to a@b.c.", none;
    EXPECT_EQ(authMessage(error, info).text, &error);  // the error wins
    EXPECT_EQ(authMessage(error, info).colour, colDanger);
    EXPECT_EQ(authMessage(none, info).text, &info);
    EXPECT_EQ(authMessage(none, info).colour, colSuccess);
    EXPECT_EQ(authMessage(none, none).text, nullptr);

    EXPECT_EQ(ageCheckboxLabel(), "I am at least 16 years old, or older if my country requires it.");
    EXPECT_FALSE(captchaDue(14000, 10000));
    EXPECT_TRUE(captchaDue(14001, 10000));
}

TEST_F(AuthScreenLayout, StrengthChecklistAndSegments) {
    // Nothing typed: no segment, every item a muted dot (even those whose rule holds).
    for (const ChecklistItem& item : strengthChecklist(passwordStrength("", "", ""), 0)) {
        EXPECT_FALSE(item.checked) << item.text;
        EXPECT_EQ(item.colour, textMuted) << item.text;
    }
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(strengthSegmentOn(i, 4, 0));

    // Eight ascending letters: long enough but one class; the unmet rules are dim, the
    // extra-safety hint stays muted.
    const std::string run = "abcdefgh";
    const auto items = strengthChecklist(passwordStrength(run, "", ""), run.size());
    EXPECT_STREQ(items[0].text, "8+ characters");
    EXPECT_TRUE(items[0].checked);
    EXPECT_EQ(items[0].colour, colSuccess);
    EXPECT_STREQ(items[1].text, "3 of: a-z, A-Z, 0-9, symbol");
    EXPECT_FALSE(items[1].checked);
    EXPECT_EQ(items[1].colour, textDim);
    EXPECT_STREQ(items[2].text, "Not common or your name");
    EXPECT_TRUE(items[2].checked);
    EXPECT_STREQ(items[3].text, "12+ for extra safety");
    EXPECT_FALSE(items[3].checked);
    EXPECT_EQ(items[3].colour, textMuted);

    // Twelve bytes with the user's name inside: long, three classes, but common.
    const std::string named = "Xy9#annabel!";
    const auto withName = strengthChecklist(passwordStrength(named, "annabel", ""), named.size());
    EXPECT_FALSE(withName[2].checked);
    EXPECT_EQ(withName[2].colour, textDim);
    EXPECT_TRUE(withName[3].checked);

    EXPECT_TRUE(strengthSegmentOn(0, 1, 3));
    EXPECT_FALSE(strengthSegmentOn(1, 1, 3));
    EXPECT_TRUE(strengthSegmentOn(3, 4, 12));
    EXPECT_EQ(strengthColour(0), colDanger);
    EXPECT_EQ(strengthColour(1), colDanger);
    EXPECT_EQ(strengthColour(2), colWarning);
    EXPECT_EQ(strengthColour(3), accent);
    EXPECT_EQ(strengthColour(4), colSuccess);
    EXPECT_EQ(strengthSegmentWidth(376), 62);  // (376 - 110 - 18) / 4
}

TEST_F(AuthScreenLayout, DotsBounceOneAfterAnother) {
    // Dot 0 is at the top of its jump a sixth of the way through the 1100 ms cycle, and rests
    // for the last two thirds; each later dot follows 0.35 of a jump behind.
    EXPECT_NEAR(bouncingDotLift(183, 0), 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(bouncingDotLift(800, 0), 0.0f);
    EXPECT_NEAR(bouncingDotLift(183 + 128, 1), 1.0f, 0.01f);
    EXPECT_NEAR(bouncingDotLift(183 + 257, 2), 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(bouncingDotLift(0, 1), 0.0f);  // not started yet
    for (uint32_t t = 0; t < 2200; t += 37)
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(bouncingDotLift(t, i), 0.0f);
            EXPECT_LE(bouncingDotLift(t, i), 1.0f);
        }
}

TEST(AuthStepChange, RestartsTheEntranceAndScrollsBackToTheTop) {
    resetAuthState();
    EXPECT_EQ(authStepChangedAt, 0);
    scrollSlots[ScrollSignIn] = {120, 90};
    setAuthStep(AuthStep::SignIn);
    const int64_t changed = authStepChangedAt;
    EXPECT_GT(changed, 0);
    EXPECT_FLOAT_EQ(scrollSlots[ScrollSignIn].scrollTarget, 0);
    EXPECT_FLOAT_EQ(scrollSlots[ScrollSignIn].scrollPos, 0);

    // Asking for the step already shown moves nothing.
    scrollSlots[ScrollSignIn] = {120, 90};
    setAuthStep(AuthStep::SignIn);
    EXPECT_EQ(authStepChangedAt, changed);
    EXPECT_FLOAT_EQ(scrollSlots[ScrollSignIn].scrollTarget, 120);
    resetScroll(ScrollSignIn);
    resetAuthState();
}

}  // namespace
