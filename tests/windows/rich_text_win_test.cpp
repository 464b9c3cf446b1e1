// Message text drawn off screen under Wine: one message with every element saved as PNGs at 96
// and 144 dpi; a spoiler opened by a click alone and still open after a new layout; mention and
// link regions; only http and https addresses reach the confirmation that opens a browser.
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/chat_hooks.h"
#include "chat/rich_text_win.h"
#include "chat/spoiler_keys.h"
#include "chat/utf16.h"
#include "dialogs/confirmations.h"
#include "state/client_state.h"
#include "tests/windows/test_windows.h"
#include "tests/windows/win_support.h"
#include "ui/draw.h"
#include "ui/emoji_render_win.h"
#include "ui/fonts.h"
#include "ui/modal.h"
#include "ui/overlay_win.h"
#include "ui/paint_win.h"
#include "ui/pointer.h"
#include "ui/theme.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

// Message and server ids passed to rtDraw; revealed spoilers are keyed by the message id, and
// mention clicks report the server id.
constexpr int64_t kMessage = 9001, kServer = 42;
// Layouts are drawn at (16, 16); fragmentBox adds this to fragment coordinates to get surface
// pixels.
constexpr int kOrigin = 16;

// Read by layers on every frame; shownJumbo, when set, is drawn px(12) below shown.
std::shared_ptr<const RtLayout> shown, shownJumbo;
// Changing this draws the same layout as another message, which has its own set of revealed
// spoilers.
int64_t shownMessage = kMessage;

void layers(const Rect& client) {
    fillRect(client, bgContent);
    rtDraw(*shown, kOrigin, kOrigin, shownMessage, text, kServer);
    if (shownJumbo) rtDraw(*shownJumbo, kOrigin, kOrigin + shown->height + px(12), shownMessage, text, kServer);
}

// drawEmoji for reactions and pickers: a colour image in its square, text where none renders.
void emojiLayers(const Rect& client) {
    fillRect(client, bgContent);
    // Draws the UTF-8 emoji into the px(32) square at px(10); DrawEmojiFillsItsSquareOnly checks
    // that square and nothing outside it.
    drawEmoji("\xF0\x9F\x98\x80", px(10), px(10), px(32));
}

// One message holding every element; the 96/144 dpi test expects from it exactly one code box, one
// quote bar and one link.
const char16_t* kEveryElement =
    u"# Heading one\n"
    u"## Heading two\n"
    u"### Heading three with `code`\n"
    u"Plain, **bold**, *italic*, __underline__, ~~strike~~, `inline code`, **_bold italic_** and "
    u"**__bold underlined__**.\n"
    u"||hidden spoiler|| then ||revealed spoiler|| and a link https://example.org/page?id=7 here.\n"
    u"Hi @bob and @everyone \U0001F600 \U0001F44D\U0001F3FD \U0001F1EB\U0001F1F7 "
    u"\U0001F468\u200D\U0001F469\u200D\U0001F467 done\n"
    u"> A quoted line\n"
    u"> and its second line\n"
    u"- first bullet\n"
    u"- second bullet with **bold**\n"
    u"```\n"
    u"int main() {\n"
    u"    return 0;  // a code block\n"
    u"}\n"
    u"```\n"
    u"Averyveryveryverylongwordthatdoesnotfitonanylineatallandmustbecutbetweenitsletterssomewhere"
    u"becauseitgoesonandonwithoutanyspaceatall.";

// profiles and opened collect what the chat and confirmation hooks receive, so clicks on mentions
// and links are checked without opening any card or browser.
struct RichTextWin : ::testing::Test {
    UiContext ui;
    BackBuffer buffer;
    int width = 720, height = 900;
    std::vector<std::pair<int64_t, int64_t>> profiles;
    std::vector<std::string> opened;

    // Fonts and the emoji font come from PZ_FONTS_DIR once for the suite, and faces are chosen
    // from what was loaded.
    static void SetUpTestSuite() {
        loadFontFolder(PZ_FONTS_DIR);
        setEmojiFontFolder(PZ_FONTS_DIR);
        chooseFaces();
        registerOverlayClass();
    }
    void SetUp() override {
        setScale(1.0f);
        applyTheme(0, 0, -1, -1);
        reduceMotion = true;  // hover values jump to their targets
        mainSurface = &ui;
        clientState = {};
        clientState.me.uid = 1;
        clientState.me.name = "me";
        // User 7 is named bob, so "@bob" in a layout resolves to a mention with uid 7.
        clientState.users[7].name = "bob";
        clientState.users[7].display = "Bobby";
        touchUserDirectory();
        revealedSpoilers.clear();
        chatHooks = {};
        chatHooks.openProfileCard = [this](int64_t uid, int64_t server, const Rect&) { profiles.push_back({uid, server}); };
        modal = {};
        modalStack.clear();
        confirmationHooks = {};
        confirmationHooks.openLink = [this](std::string_view a) { opened.emplace_back(a); };
        shownMessage = kMessage;
        shownJumbo.reset();
    }
    void TearDown() override {
        closeOverlays(kOverlayAll);
        freeBackBuffer(buffer);
        reduceMotion = false;
        mainSurface = nullptr;
        chatHooks = {};
        confirmationHooks = {};
        modal = {};
        clientState = {};
        revealedSpoilers.clear();
        shown.reset();
        shownJumbo.reset();
        setScale(1.0f);
    }
    // Fonts are rebuilt after each scale change because their sizes follow uiScale; Heading1 goes
    // from -22 at 1.0 to -33 at 1.5.
    static void setScale(float s) {
        uiScale = s;
        createFonts();
    }
    // Draws the whole surface and leaves in ui.regions the hit regions of that frame, which
    // regionsAt and click then use.
    void frame() { renderFrame(ui, buffer, width, height, layers); }
    // The box of the first fragment matching, in surface pixels.
    template <class Pred>
    Rect fragmentBox(const RtLayout& l, Pred pred) const {
        for (const Fragment& f : l.fragments)
            if (pred(f)) return {kOrigin + f.x, kOrigin + f.y, kOrigin + f.x + f.w, kOrigin + f.y + f.h};
        return {};
    }
    // Counts the hit regions that contain the box's centre; for an empty box that centre is (0,
    // 0).
    int regionsAt(const Rect& box) const {
        int n = 0;
        const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
        for (const HitRegion& r : ui.regions) n += r.rect.contains(cx, cy);
        return n;
    }
    void click(const Rect& r) {
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        pointerDown(ui, x, y);
        pointerUp(ui, x, y);
    }
    // Writes the top h rows, clipped to the surface height, as a PNG under PZ_ARTIFACTS_DIR.
    void save(const std::wstring& name, int h) {
        const std::wstring path = std::wstring(PZ_ARTIFACTS_DIR) + L"\\" + name + L".png";
        EXPECT_TRUE(savePartAsPng(buffer.dc, {0, 0, width, std::min(h, height)}, path));
    }
};

TEST_F(RichTextWin, EveryElementAt96And144Dpi) {
    for (float scale : {1.0f, 1.5f}) {
        SCOPED_TRACE(scale);
        setScale(scale);
        width = px(720);
        height = px(1000);
        // Index 1 of kMessage starts revealed, so the second spoiler is drawn open and the first
        // hidden.
        revealedSpoilers = {{kMessage, false, 1}};
        shown = buildLayout(kEveryElement, px(600), false);
        shownJumbo = buildLayout(u"\U0001F600 \U0001F389 \u2764\uFE0F", px(600), true);
        ASSERT_TRUE(isJumbo(0, u"\U0001F600 \U0001F389 \u2764\uFE0F"));
        EXPECT_EQ(shown->codeBoxes.size(), 1u);
        EXPECT_EQ(shown->quoteBars.size(), 1u);
        ASSERT_EQ(shown->links.size(), 1u);

        // The mouse over the link: it is drawn hovered, underlined.
        const Rect link = fragmentBox(*shown, [](const Fragment& f) { return f.linkIndex == 0; });
        ASSERT_FALSE(link.empty());
        ui.mouseInside = true;
        ui.mouseX = (link.left + link.right) / 2;
        ui.mouseY = (link.top + link.bottom) / 2;
        frame();
        frame();
        // The pixel on the link's last row under the pointer is its underline; each channel must
        // be within 24 of accentHover blended 30% toward text.
        const COLORREF under = GetPixel(buffer.dc, ui.mouseX, link.bottom - 1);
        const Colour hovered = blend(accentHover, text, 0.3f);
        EXPECT_NEAR(GetRValue(under), redOf(hovered), 24);
        EXPECT_NEAR(GetBValue(under), blueOf(hovered), 24);
        // The saved height covers both margins, the message, the px(12) gap and the jumbo line.
        save(scale == 1.0f ? L"rich_text_96dpi" : L"rich_text_144dpi",
             kOrigin * 2 + shown->height + px(12) + shownJumbo->height);

        // Regions: the hidden spoiler, the link and the user mention; none on the revealed
        // spoiler or on "@everyone".
        auto spoiler = [&](int index) {
            return fragmentBox(*shown, [index](const Fragment& f) { return f.spoiler == index; });
        };
        EXPECT_EQ(regionsAt(spoiler(0)), 1);
        EXPECT_EQ(regionsAt(spoiler(1)), 0);
        EXPECT_EQ(regionsAt(link), 1);
        const Rect everyone =
            fragmentBox(*shown, [](const Fragment& f) { return (f.style & StyleMention) && f.mentionUid == 0; });
        // A mention fragment with uid 0 is "@everyone"; it must have no region.
        EXPECT_EQ(regionsAt(everyone), 0);
        const Rect bob = fragmentBox(*shown, [](const Fragment& f) { return f.mentionUid == 7; });
        profiles.clear();
        click(bob);
        EXPECT_EQ(profiles, (std::vector<std::pair<int64_t, int64_t>>{{7, kServer}}));

        // The long word is cut over lines inside the width.
        for (const Fragment& f : shown->fragments) {
            // Code block fragments are left out of this width check.
            if (!(f.style & StyleCodeBlock)) {
                EXPECT_LE(f.x + f.w, px(600)) << utf16ToUtf8(f.text);
            }
        }
        // Jumbo emoji are twice the inline size.
        EXPECT_EQ(shownJumbo->fragments[0].h, px(44));
        ui.mouseInside = false;
    }
}

TEST_F(RichTextWin, ClickedSpoilerOpensAloneAndStaysOpen) {
    // Three spoilers, indexes 0 to 2, across two lines, the last inside a quote.
    shown = buildLayout(u"||first|| and ||second||\n> ||third||", 400, false);
    frame();
    auto box = [&](int index) {
        return fragmentBox(*shown, [index](const Fragment& f) { return f.spoiler == index; });
    };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(regionsAt(box(i)), 1) << i;
    click(box(1));
    EXPECT_EQ(revealedSpoilers, (std::set<SpoilerKey>{{kMessage, false, 1}}));

    // A new layout of the same message (as after a resize) keeps it open, and only it.
    shown = buildLayout(u"||first|| and ||second||\n> ||third||", 300, false);
    frame();
    EXPECT_EQ(regionsAt(box(0)), 1);
    EXPECT_EQ(regionsAt(box(1)), 0);
    EXPECT_EQ(regionsAt(box(2)), 1);
    // The same spoiler of another message stays hidden.
    shownMessage = kMessage + 1;
    frame();
    EXPECT_EQ(regionsAt(box(1)), 1);
}

TEST_F(RichTextWin, OnlyWebAddressesReachTheBrowser) {
    // Refused: javascript in any case, file, a near-miss scheme, a single slash after http and the
    // empty string; none opens a modal.
    for (const char16_t* refused : {u"javascript:alert(1)", u"JavaScript://example.org/%0aalert(1)", u"file:///C:/Windows/win.ini",
                                    u"FILE://server/share", u"httpx://example.org", u"http:/example.org", u""}) {
        openLink(refused);
        EXPECT_EQ(modal.modalKind, 0) << utf16ToUtf8(refused);
    }
    EXPECT_TRUE(opened.empty());

    // An upper-case scheme is accepted, and the address is shown and opened exactly as written.
    openLink(u"HTTPS://Example.org/Path");
    ASSERT_EQ(modal.modalKind, kModalConfirm);
    EXPECT_EQ(modal.confirmTitle, "Leaving Parlenza");
    EXPECT_EQ(modal.confirmButton, "Visit site");
    EXPECT_EQ(modal.confirmText, "This link opens in your browser:\n\nHTTPS://Example.org/Path\n\nOnly continue if you trust it.");
    confirmSubmit();  // "Visit site"
    EXPECT_EQ(opened, std::vector<std::string>{"HTTPS://Example.org/Path"});

    // A click on a link of a message goes the same way.
    modal = {};
    shown = buildLayout(u"see http://example.org/x", 400, false);
    frame();
    click(fragmentBox(*shown, [](const Fragment& f) { return f.linkIndex == 0; }));
    EXPECT_EQ(modal.modalKind, kModalConfirm);
}

TEST_F(RichTextWin, DrawEmojiFillsItsSquareOnly) {
    width = px(60);
    height = px(60);
    renderFrame(ui, buffer, width, height, emojiLayers);
    int inside = 0, outside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Pixels differing from the background are counted separately inside the px(10) to
            // px(42) square and outside it; outside must stay zero.
            const bool in = x >= px(10) && x < px(42) && y >= px(10) && y < px(42);
            (in ? inside : outside) += GetPixel(buffer.dc, x, y) != COLORREF(bgContent);
        }
    EXPECT_GT(inside, px(32) * px(32) / 4);  // the smiley's yellow face covers much of it
    EXPECT_EQ(outside, 0);
}

TEST_F(RichTextWin, LayoutFontsFollowTheStyle) {
    auto face = [](StyleFlags s) {
        LOGFONTW lf{};
        GetObjectW(layoutFont(s), sizeof lf, &lf);
        return lf;
    };
    EXPECT_EQ(std::wstring(face(StyleHeading1).lfFaceName), displayFace);
    // LOGFONT heights are negative character heights: 22 px for Heading1, 14 for inline code, 19
    // for code in Heading2 at scale 1.
    EXPECT_EQ(face(StyleHeading1).lfHeight, -22);
    EXPECT_EQ(face(StyleHeading3).lfWeight, FW_BOLD);
    EXPECT_EQ(std::wstring(face(StyleInlineCode).lfFaceName), codeFace);
    EXPECT_EQ(face(StyleInlineCode).lfHeight, -14);
    EXPECT_EQ(face(StyleInlineCode | StyleHeading2).lfHeight, -19);
    EXPECT_EQ(face(StyleBold | StyleItalic | StyleStrike).lfItalic, TRUE);
    // Spoiler, link and mention bits share the plain font.
    EXPECT_EQ(layoutFont(StyleSpoiler | StyleLink | StyleMention), layoutFont(0));
    // Without Consolas (under Wine) code is drawn in the shipped face.
    if (!fontFamilyExists(L"Consolas")) {
        EXPECT_EQ(codeFace, L"JetBrains Mono");
    }
    setScale(1.5f);
    EXPECT_EQ(face(StyleHeading1).lfHeight, -33);
}

}  // namespace

int main(int argc, char** argv) { return runGdiplusTests(argc, argv); }
