// Dialog sizes per kind, the place and rise of a dialog, fingerprint line breaking and the
// terms document's fit in its field.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/dialog_size.h"
#include "dialogs/terms_text.h"
#include "dialogs/wrap_groups.h"
#include "ui/units.h"

namespace {

struct DialogSizes : ::testing::Test {
    void SetUp() override { uiScale = 1; }
    void TearDown() override { uiScale = 1; }
};

TEST_F(DialogSizes, NarrowWindowMakesEveryStandardDialogThirtyTwoNarrower) {
    for (int kind : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 18}) {
        EXPECT_EQ(dialogSize(kind, 511, 900, {}).width, 479) << kind;
        EXPECT_EQ(dialogSize(kind, 300, 900, {}).width, 268) << kind;
    }
    EXPECT_EQ(dialogSize(13, 511, 900, {}).width, 431);
    // Wide enough, each kind keeps its own width.
    struct Case {
        int kind, width;
    } wide[] = {{1, 480}, {5, 480}, {8, 480}, {9, 640}, {14, 640}, {12, 760}, {4, 860}, {11, 860}, {16, 620}};
    for (const Case& c : wide) EXPECT_EQ(dialogSize(c.kind, 1400, 900, {}).width, c.width) << c.kind;
    EXPECT_EQ(dialogSize(8, 512, 900, {}).width, 480);
}

TEST_F(DialogSizes, ConfirmationGrowsWithItsTextPreviewFieldsAndError) {
    struct Case {
        const char* what;
        DialogExtras x;
        int height;
    } cases[] = {
        {"plain", {}, 200},
        {"wrapped text", {.textHeight = 34}, 234},
        {"message preview", {.textHeight = 17, .preview = true}, 327},
        {"password", {.textHeight = 17, .password = true}, 293},
        {"password and code", {.textHeight = 17, .password = true, .twoFactor = true}, 369},
        {"two-factor alone asks for nothing", {.twoFactor = true}, 200},
        {"error line", {.error = true, .textHeight = 17, .password = true}, 323},
    };
    for (const Case& c : cases) EXPECT_EQ(dialogSize(5, 1000, 800, c.x).height, c.height) << c.what;
}

TEST_F(DialogSizes, HeightsCapsAndTheErrorLine) {
    EXPECT_EQ(dialogSize(8, 1000, 800, {}).height, 330);
    EXPECT_EQ(dialogSize(8, 1000, 800, {.error = true}).height, 360);
    EXPECT_EQ(dialogSize(9, 1000, 800, {}).height, 600);
    EXPECT_EQ(dialogSize(9, 1000, 500, {}).height, 468);
    EXPECT_EQ(dialogSize(4, 1000, 500, {}).height, 468);
    EXPECT_EQ(dialogSize(14, 1000, 300, {}).height, 470);  // fixed, whatever the window
    EXPECT_EQ(dialogSize(13, 1000, 700, {}).height, 620);
    EXPECT_EQ(dialogSize(2, 1000, 800, {}).height, 440);
    EXPECT_EQ(dialogSize(2, 1000, 800, {.error = true, .creatingCategory = true}).height, 280);
    // The channel settings keep their height and lay the error out inside.
    EXPECT_EQ(dialogSize(12, 1000, 800, {.error = true}).height, 600);
    // A full profile: 520 until measured, at least 420, at most the window minus 32.
    EXPECT_EQ(dialogSize(16, 1000, 800, {}).height, 520);
    EXPECT_EQ(dialogSize(16, 1000, 800, {.contentHeight = 300}).height, 420);
    EXPECT_EQ(dialogSize(16, 1000, 600, {.contentHeight = 900}).height, 568);
}

TEST_F(DialogSizes, LengthsFollowTheScale) {
    uiScale = 1.5f;
    const DialogSize s = dialogSize(5, 2000, 1200, {.textHeight = 30, .password = true});
    EXPECT_EQ(s.width, 720);
    EXPECT_EQ(s.height, 300 + 30 + 114);
    EXPECT_EQ(dialogSize(5, 700, 1200, {}).width, 652);
}

TEST_F(DialogSizes, DialogRisesFourteenIntoItsCentredPlace) {
    const Rect client{0, 0, 1000, 800};
    const DialogSize size{480, 330};
    EXPECT_EQ(placeDialog(client, size, 1), (Rect{260, 235, 740, 565}));
    EXPECT_EQ(placeDialog(client, size, 0), (Rect{260, 249, 740, 579}));
    // Never closer than 16 to the top, and relative to the client's corner.
    EXPECT_EQ(placeDialog({100, 50, 600, 350}, size, 1), (Rect{110, 66, 590, 396}));

    EXPECT_FLOAT_EQ(dialogRise(5000, 5000, false), 0);
    EXPECT_FLOAT_EQ(dialogRise(5160, 5000, false), 0.9375f);
    EXPECT_FLOAT_EQ(dialogRise(5320, 5000, false), 1);
    EXPECT_FLOAT_EQ(dialogRise(5000, 5000, true), 1);
    // Across the tick counter's wrap; an open tick in the future counts as long past.
    EXPECT_FLOAT_EQ(dialogRise(0x90, 0xFFFFFFF0u, false), 0.9375f);
    EXPECT_FLOAT_EQ(dialogRise(100, 0xFFFFFF00u, false), 1);
    EXPECT_FLOAT_EQ(dialogRise(5000, 6000, false), 1);
}

TEST(FingerprintLines, BreakAfterSeparatorsWithinTheWidth) {
    std::string fp;
    for (int i = 0; i < 32; ++i) {
        if (i) fp += ':';
        fp += 'A';
        fp += char('0' + i % 10);
    }
    ASSERT_EQ(fp.size(), 95u);
    auto within = [](size_t n) { return [n](std::string_view line) { return line.size() <= n; }; };

    auto lines = wrapGroups(fp, ':', within(48));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 48u);  // 16 groups with their colons
    EXPECT_EQ(lines[0].back(), ':');
    EXPECT_EQ(std::string(lines[0]) + std::string(lines[1]), fp);

    EXPECT_EQ(wrapGroups(fp, ':', within(200)).size(), 1u);
    // Too narrow even for one group: one group per line, nothing lost.
    lines = wrapGroups(fp, ':', within(1));
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines[31], "A1");
    EXPECT_TRUE(wrapGroups("", ':', within(10)).empty());
    EXPECT_EQ(wrapGroups("ABCDEF", ':', within(2)).size(), 1u);
}

TEST(TermsDocument, FitsItsReadOnlyFieldWithBareLineFeeds) {
    const std::string_view doc = termsDocument();
    EXPECT_GT(doc.size(), 500u);
    // The field holds 100 000 characters; its text gets CR LF line ends when it is set.
    EXPECT_LT(doc.size(), 100000u);
    EXPECT_EQ(doc.find('\r'), std::string_view::npos);
    EXPECT_NE(doc.find("16 years"), std::string_view::npos);
}

}  // namespace
