// The rail, the sidebar and the navigation menus under Wine. A fixture state (servers with
// unread, muted and mentioned channels, a collapsed category, conversations with mentions) is
// painted off screen as the main window paints it, then clicked and dragged through the regions
// of the frame; menus open as real popups. The rail with the sidebar is saved as PNGs at 96 and
// 144 dpi in the artifacts folder.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/settings.h"
#include "chat/nav_draw_win.h"
#include "chat/nav_menu_rows.h"
#include "chat/nav_paint.h"
#include "chat/nav_state.h"
#include "chat/sidebar_win.h"
#include "state/client_state.h"
#include "state/navigation.h"
#include "tests/windows/test_windows.h"
#include "tests/windows/win_support.h"
#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/overlay_win.h"
#include "ui/paint_win.h"
#include "ui/pointer.h"
#include "ui/scroll.h"
#include "ui/theme.h"
#include "ui/units.h"

namespace {

// Ids of the fixture.
constexpr int64_t kMe = 1, kRin = 2, kOskar = 3;
// Guild ids: in the fixture kOwls is muted but has an unread mention, and kQuiet has one unread
// channel with no mention, so the rail shows each case.
constexpr int64_t kLab = 10, kOwls = 20, kQuiet = 30;
// Lab channels: kGeneral sits outside any category, and kTextCat is a category holding kRandom,
// kMemes and the voice channel kLounge.
constexpr int64_t kGeneral = 101, kTextCat = 110, kRandom = 111, kMemes = 112, kLounge = 113;
// kArchive is a category that buildFixture leaves collapsed; it holds kOld and kOlder.
constexpr int64_t kArchive = 120, kOld = 121, kOlder = 122;
constexpr int64_t kOwlsChat = 2001, kQuietChat = 3001;
// Conversation channels: each has guild 0 and a peer user instead of a name.
constexpr int64_t kDmRin = 201, kDmOskar = 202;

// Sets only guild, name, type, parent and pos. Parent 0 puts the channel outside any category, and
// pos orders it among its siblings.
Channel channel(int64_t guild, const char* name, int type, int64_t parent, int64_t pos) {
    Channel c;
    c.guild = guild;
    c.name = name;
    c.type = type;
    c.parent = parent;
    c.pos = pos;
    return c;
}

// Resets the global client state, settings and navigation state to one known picture. SetUp calls
// it before each test, and PicturesAtTwoScales calls it again for each scale, so changes made by
// one test or pass never reach the next.
void buildFixture() {
    clearState();
    ClientState& s = clientState;
    s.me = {};
    s.me.uid = kMe;
    s.me.name = "maya";
    s.me.display = "Maya";
    s.me.custom = "Tuning the rail";
    s.users[kRin].name = "rin";
    s.users[kRin].display = "Rin";
    s.users[kRin].status = "online";
    s.users[kOskar].name = "oskar";
    s.users[kOskar].display = "Oskar";
    s.users[kOskar].status = "idle";
    s.users[kOskar].custom = "Away for lunch";

    s.guilds[kLab].name = "Parlenza Lab";
    // Maya owns the Lab only; DraggingRowsSendsTheNewChannelOrder later hands the Lab to Rin to
    // take away the right to reorder its channels.
    s.guilds[kLab].owner = kMe;
    s.guilds[kOwls].name = "Night Owls";
    s.guilds[kOwls].owner = kRin;
    s.guilds[kQuiet].name = "quiet place";
    s.guilds[kQuiet].owner = kRin;
    // Maya is a member of all three guilds, while Rin is a member of the Lab only.
    for (int64_t g : {kLab, kOwls, kQuiet}) s.members[g][kMe] = {};
    s.members[kLab][kRin] = {};

    s.channels[kGeneral] = channel(kLab, "general", ChannelText, 0, 0);
    s.channels[kTextCat] = channel(kLab, "Text rooms", ChannelCategory, 0, 1);
    s.channels[kRandom] = channel(kLab, "random", ChannelText, kTextCat, 0);
    s.channels[kMemes] = channel(kLab, "memes", ChannelText, kTextCat, 1);
    s.channels[kLounge] = channel(kLab, "Lounge", ChannelVoice, kTextCat, 2);
    s.channels[kArchive] = channel(kLab, "Archive", ChannelCategory, 0, 2);
    s.channels[kOld] = channel(kLab, "old-news", ChannelText, kArchive, 0);
    s.channels[kOlder] = channel(kLab, "older-news", ChannelText, kArchive, 1);
    s.channels[kOwlsChat] = channel(kOwls, "owls", ChannelText, 0, 0);
    s.channels[kQuietChat] = channel(kQuiet, "hush", ChannelText, 0, 0);
    s.channels[kDmRin] = channel(0, "", ChannelDm, 0, 0);
    s.channels[kDmRin].peer = kRin;
    s.channels[kDmOskar] = channel(0, "", ChannelDm, 0, 0);
    s.channels[kDmOskar].peer = kOskar;

    // Unread and mentions: a red badge of 150 in the Lab, a muted server with an unread
    // mention, an unmuted unread server, two conversations with mentions.
    s.unreadChannels = {kRandom, kMemes, kOwlsChat, kQuietChat, kDmOskar};
    // The mention count of 150 on random is over 99, so its sidebar badge reads "99+". kDmRin has
    // mentions without being unread.
    s.mentionCounts = {{kRandom, 150}, {kOwlsChat, 2}, {kDmRin, 3}, {kDmOskar, 1}};
    // The higher value counts as more recent: kDmRin (2000) comes before kDmOskar (1000) in the
    // rail bubbles and in the home sidebar.
    s.lastActivity = {{kDmRin, 2000}, {kDmOskar, 1000}};
    // Clearing settings drops mutes and the sound toggle left by an earlier test before this
    // fixture's mutes are applied.
    settings = {};
    settings.mguilds = {kOwls};
    settings.mchans = {kMemes};
    navState = {};
    navState.collapsedCategories = {kArchive};
    // With no current guild or channel, every test starts on the home view.
    s.currentGuild = 0;
    s.currentChannel = 0;
    s.lastChannelByGuild.clear();
    s.voiceChannel = 0;
}

// The signed-in layers as the main window lays them out: rail, sidebar, content.
void navLayers(const Rect& client) {
    // Fills the whole client first, so any area the layers leave unpainted shows the rail colour.
    fillRect(client, bgRail);
    // Rail 72 and sidebar 240 units wide, converted by px(). At uiScale 1 the sidebar spans x
    // 72..312, which the tests' hard-coded x values assume.
    const int railRight = client.left + px(72), sidebarRight = railRight + px(240);
    paintRail({client.left, client.top, railRight, client.bottom});
    paintSidebar({railRight, client.top, sidebarRight, client.bottom});
    fillRect({sidebarRight, client.top, client.right, client.bottom}, bgContent);
    // Runs after all three layers are filled, so the paints the layers deferred land on top of
    // them.
    runDeferredPaints();
}

// A global, because the capture-less lambdas handed to renderFrame in the avatar test read the id
// from here.
int64_t gAvatarId = 0;

// Each channel must differ by strictly less than tolerance. For example, tolerance 4 demands a
// near-exact match, as the "rest" checks against bgRail do.
bool closeTo(COLORREF p, Colour c, int tolerance = 24) {
    return std::abs(GetRValue(p) - redOf(c)) < tolerance && std::abs(GetGValue(p) - greenOf(c)) < tolerance &&
           std::abs(GetBValue(p) - blueOf(c)) < tolerance;
}

// Separators are skipped, so the expected lists name only real rows.
std::vector<std::string> labels(const std::vector<MenuItem>& rows) {
    std::vector<std::string> out;
    for (const MenuItem& r : rows)
        if (!r.separator) out.push_back(r.label);
    return out;
}

// Returns the first row whose label matches exactly, or nullptr when none does.
const MenuItem* row(const std::vector<MenuItem>& rows, const std::string& label) {
    for (const MenuItem& r : rows)
        if (r.label == label) return &r;
    return nullptr;
}

// Each test gets a fresh UI context, back buffer and temporary app data folder, and frames are 560
// x 640 unless a test says otherwise.
struct Nav : ::testing::Test {
    UiContext ui;
    BackBuffer buffer;
    TempAppData appData;
    int width = 560, height = 640;

    // Runs once per suite. It registers the overlay class, loads fonts and shows a real main
    // window without activating it, so menus opened as popups have a window to sit over. pump(100)
    // lets the window settle.
    static void SetUpTestSuite() {
        registerOverlayClass();
        loadFontFolder(PZ_FONTS_DIR);
        chooseFaces();
        mainWindow = createTestMainWindow(L"NavTestMain", quietMainProc, 40, 40, 900, 700);
        ShowWindow(mainWindow, SW_SHOWNOACTIVATE);
        pump(100);
    }
    // Popups are closed before the window they sit over is destroyed.
    static void TearDownTestSuite() {
        closeOverlays(kOverlayAll);
        DestroyWindow(mainWindow);
        mainWindow = nullptr;
    }
    // Fonts are created after uiScale is set to 1, and every scroll slot is reset, so the row
    // positions computed by serverTop and rowTop start from scroll 0.
    void SetUp() override {
        uiScale = 1;
        createFonts();
        applyTheme(0, 0, -1, -1);
        reduceMotion = true;
        for (int slot = 0; slot < kScrollSlotCount; ++slot) resetScroll(slot);
        buildFixture();
    }
    // Closing overlays and pumping removes popup windows before the next test. The drag gesture is
    // cleared so a gesture left by this test cannot reach the next one.
    void TearDown() override {
        closeOverlays(kOverlayAll);
        pump(30);
        freeBackBuffer(buffer);
        reduceMotion = false;
        dragGesture = {};
    }

    void frame() { renderFrame(ui, buffer, width, height, navLayers); }
    // Move, press and release at one point, then a repaint, so the following pixel checks and drop
    // targets see the new state.
    void click(int x, int y) {
        pointerMove(ui, x, y);
        pointerDown(ui, x, y);
        pointerUp(ui, x, y);
        frame();
    }
    // Does not render, because the menu opens as a popup overlay; callers pump messages instead.
    void rightClick(int x, int y) {
        pointerMove(ui, x, y);
        pointerRightUp(ui, x, y);
    }
    // Reads the back buffer, so it is only meaningful after a frame has been rendered into it.
    COLORREF pixel(int x, int y) const { return GetPixel(buffer.dc, x, y); }

    // The rail's server rows: below the home button, the DM bubbles and the separator.
    int serverTop(size_t index) const {
        // The rail shows a bubble for each conversation with mentions, and both fixture
        // conversations have one.
        const int bubbles = 2;  // both conversations have mentions
        // At scale 1: home 72, plus two bubbles 112, minus 2, plus a separator of 10 gives 192 for
        // server 0. Server 2 starts at 192 + 112 = 304, with its centre at 328.
        return px(72) + bubbles * px(56) - px(2) + px(10) + int(index) * px(56);
    }
    // The centre lies 24 below the top, the middle of a 48-pixel icon.
    int serverCentreY(size_t index) const { return serverTop(index) + px(24); }

    // The sidebar's rows, as their drop targets say (top + 6 .. top + 40).
    std::vector<int64_t> sidebarRows() const {
        std::vector<int64_t> ids;
        for (const DropTarget& t : sidebarDropTargets()) ids.push_back(t.channelId);
        return ids;
    }
    int rowTop(int64_t id) const {
        // A drop target's top lies 6 below its row's top, so 6 is taken back off.
        for (const DropTarget& t : sidebarDropTargets())
            if (t.channelId == id) return t.top - px(6);
        // ADD_FAILURE lets the test go on with 0 rather than stop here.
        ADD_FAILURE() << "no row for " << id;
        return 0;
    }
    // Adds the raw 72 without px(), so it matches the rail's right edge only at uiScale 1, which
    // every test using it runs at.
    static constexpr int sidebarX(int dx) { return 72 + dx; }

    // The reddest columns of a horizontal line: the span of the red badge on it.
    std::pair<int, int> redSpan(int y, int x1, int x2) const {
        int first = -1, last = -1;
        for (int x = x1; x < x2; ++x)
            if (closeTo(pixel(x, y), colDanger, 30)) {
                if (first < 0) first = x;
                last = x;
            }
        return {first, last};
    }

    // Encodes the back buffer's bitmap as a PNG in the artifacts folder. A failed ASSERT here
    // returns only from save, not from the test.
    void save(const wchar_t* name) {
        CLSID png;
        ASSERT_TRUE(pngEncoder(png));
        Gdiplus::Bitmap bitmap(buffer.bitmap, nullptr);
        const std::wstring path = std::wstring(PZ_ARTIFACTS_DIR) + L"\\" + name;
        EXPECT_EQ(bitmap.Save(path.c_str(), &png, nullptr), Gdiplus::Ok);
    }
};

// ---- The rail ---------------------------------------------------------------------------

TEST_F(Nav, ServersBubblesAndTheHomeButtonMoveTheUserAround) {
    frame();
    // x 36 is the middle of the 72-wide rail, and index 2 is the third server, "quiet place".
    click(36, serverCentreY(2));  // "quiet place": no channel remembered, its first text channel
    EXPECT_EQ(clientState.currentGuild, kQuiet);
    EXPECT_EQ(clientState.currentChannel, kQuietChat);
    // Opening the channel also clears its unread mark.
    EXPECT_EQ(clientState.unreadChannels.count(kQuietChat), 0u);

    // The remembered channel wins over the first one.
    clientState.lastChannelByGuild[kLab] = kRandom;
    click(36, serverCentreY(0));
    EXPECT_EQ(clientState.currentGuild, kLab);
    EXPECT_EQ(clientState.currentChannel, kRandom);

    // (36, 36) is the middle of the home button at the top of the rail.
    click(36, 36);  // home
    EXPECT_EQ(clientState.currentGuild, 0);
    EXPECT_EQ(clientState.currentChannel, 0);

    // The first bubble is the most recently active conversation.
    click(36, px(72) + px(24));
    EXPECT_EQ(clientState.currentGuild, 0);
    EXPECT_EQ(clientState.currentChannel, kDmRin);
}

TEST_F(Nav, TheUnreadPillShowsOnlyForAnUnmutedUnreadServerWhileTheBadgeCountsMutedMentions) {
    frame();
    const Colour rest = bgRail;
    // Column 1 is where the unread pill sits at the rail's left edge: text colour means the pill
    // is drawn, and the rail colour means it is not.
    EXPECT_TRUE(closeTo(pixel(1, serverCentreY(2)), text)) << "unread, not muted";
    EXPECT_TRUE(closeTo(pixel(1, serverCentreY(1)), rest, 4)) << "muted server";
    // Its mention still raises the red badge at the icon's lower right.
    const auto [left, right] = redSpan(serverTop(1) + px(48) - px(6) - px(9), 40, 72);
    EXPECT_GE(left, 0);
    EXPECT_EQ(right, 12 + 48 + 4 - 1);

    settings.mguilds.clear();
    frame();
    EXPECT_TRUE(closeTo(pixel(1, serverCentreY(1)), text)) << "unmuted again";

    // No unread channel left: no pill at rest.
    clientState.unreadChannels.erase(kQuietChat);
    frame();
    EXPECT_TRUE(closeTo(pixel(1, serverCentreY(2)), rest, 4));
}

TEST_F(Nav, ARightClickOnAServerOpensItsMenu) {
    frame();
    rightClick(36, serverCentreY(0));
    pump(30);
    // An opened menu is pushed onto overlayStack, so the top entry is the newest popup.
    ASSERT_FALSE(overlayStack.empty());
    EXPECT_EQ(overlayStack.back()->kind, unsigned(OverlayMenu));
}

// ---- The sidebar ------------------------------------------------------------------------

TEST_F(Nav, ACollapsedCategoryHidesItsRowsButKeepsTheCurrentChannel) {
    selectGuild(kLab);
    openChannel(kOld);
    frame();
    // Archive is collapsed, yet kOld is listed because it is the current channel; kOlder stays
    // hidden.
    EXPECT_EQ(sidebarRows(), (std::vector<int64_t>{kGeneral, kTextCat, kRandom, kMemes, kLounge, kArchive, kOld}));

    // Clicking a category row toggles it. The point is 60 into the sidebar and 20 into the row.
    click(sidebarX(60), rowTop(kArchive) + px(20));  // expands
    EXPECT_EQ(navState.collapsedCategories.count(kArchive), 0u);
    EXPECT_EQ(sidebarRows().back(), kOlder);

    // Collapsing Text rooms hides random, memes and Lounge; the current channel kOld is untouched.
    click(sidebarX(60), rowTop(kTextCat) + px(20));  // collapses the other one
    EXPECT_EQ(sidebarRows(), (std::vector<int64_t>{kGeneral, kTextCat, kArchive, kOld, kOlder}));
    EXPECT_EQ(clientState.currentChannel, kOld);

    click(sidebarX(60), rowTop(kOlder) + px(20));
    EXPECT_EQ(clientState.currentChannel, kOlder);
}

TEST_F(Nav, BadgesReadNinetyNinePlusAndConversationsAreOrderedByActivity) {
    selectGuild(kLab);
    openChannel(kGeneral);
    frame();
    // 19 into the row crosses the badge. Its width is the larger of 18 and the width of "99+" plus
    // 10.
    const int y = rowTop(kRandom) + px(19);
    const auto [left, right] = redSpan(y, sidebarX(100), sidebarX(240));
    const int expected = std::max(px(18), measureText(fontTiny, std::string_view("99+")).width + px(10));
    EXPECT_EQ(right - left + 1, expected);

    goHome();
    frame();
    // The conversation rows follow "Friends" and the section row; the newest activity first.
    const int firstDm = px(54) + px(10) + px(46) + px(36);
    click(sidebarX(100), firstDm + px(23));
    EXPECT_EQ(clientState.currentChannel, kDmRin);
    click(sidebarX(100), firstDm + px(46) + px(23));
    EXPECT_EQ(clientState.currentChannel, kDmOskar);
    click(sidebarX(100), px(54) + px(10) + px(23));  // Friends
    EXPECT_EQ(clientState.currentChannel, 0);
}

TEST_F(Nav, DraggingRowsSendsTheNewChannelOrder) {
    selectGuild(kLab);
    openChannel(kGeneral);
    navState.collapsedCategories.clear();
    frame();
    struct Case {
        const char* what;
        int64_t dragged;
        int dropY;  // 0: below the last row
        const char* order;
    };
    // 60 below the top of kOlder, the last visible row, lies below all rows.
    const int belowLast = rowTop(kOlder) + px(60);
    // Each order lists "id:parent" in the new sequence. In the first case, general goes last under
    // Archive (120). In the second, older-news moves ahead of memes under 110. In the third,
    // Archive and its children move ahead of Text rooms. Every case starts from the fixture order,
    // since a drop only builds a packet.
    const Case cases[] = {
        {"a loose channel below the last row takes the last category", kGeneral, belowLast,
         "110:0,111:110,112:110,113:110,120:0,121:120,122:120,101:120"},
        {"a channel dropped on the top half of another goes before it", kOlder, rowTop(kMemes) + px(8),
         "101:0,110:0,111:110,122:110,112:110,113:110,120:0,121:120"},
        {"a category moves among the categories only", kArchive, rowTop(kTextCat) + px(8),
         "101:0,120:0,121:120,122:120,110:0,111:110,112:110,113:110"},
    };
    for (const Case& c : cases) {
        frame();
        const int startY = rowTop(c.dragged) + px(20);
        pointerMove(ui, sidebarX(80), startY);
        pointerDown(ui, sidebarX(80), startY);
        // A 4-pixel move toward the drop stays within the drag threshold, so the gesture has not
        // started yet.
        pointerMove(ui, sidebarX(80), startY + (c.dropY > startY ? 4 : -4));
        EXPECT_FALSE(dragGesture.passed) << c.what;  // within the threshold
        pointerMove(ui, sidebarX(90), c.dropY);
        frame();  // the floating label is drawn while dragging
        // A copy of the gesture is taken before the release, and the packet is built from it.
        const DragGesture gesture = dragGesture;
        ASSERT_TRUE(gesture.passed) << c.what;
        const auto pkt = channelDropPacket(gesture);
        ASSERT_TRUE(pkt) << c.what;
        EXPECT_EQ(pkt->type, "channel_order");
        // gid is the Lab's id, 10, as text.
        EXPECT_EQ(pkt->get("gid"), "10");
        EXPECT_EQ(pkt->get("order"), c.order) << c.what;
        pointerUp(ui, sidebarX(90), c.dropY);
        // Releasing after a drag must not select the dragged channel.
        EXPECT_EQ(clientState.currentChannel, kGeneral) << "a drop is no click";
    }

    // A press and release without moving is a click.
    frame();
    click(sidebarX(80), rowTop(kRandom) + px(20));
    EXPECT_EQ(clientState.currentChannel, kRandom);

    // Without Manage channels nothing is draggable.
    clientState.guilds[kLab].owner = kRin;
    frame();
    const int startY = rowTop(kGeneral) + px(20);
    pointerDown(ui, sidebarX(80), startY);
    pointerMove(ui, sidebarX(80), startY + px(80));
    EXPECT_EQ(dragGesture.kind, 0);
    pointerUp(ui, sidebarX(80), startY + px(80));
}

// ---- Menus ------------------------------------------------------------------------------

TEST_F(Nav, MenusCarryTheirRowsAndActions) {
    EXPECT_EQ(labels(channelMenuRows(kTextCat)),
              (std::vector<std::string>{"Collapse category", "Create channel here", "Edit category", "Move up", "Move down",
                                        "Delete category"}));
    EXPECT_TRUE(row(channelMenuRows(kTextCat), "Delete category")->danger);
    EXPECT_EQ(labels(channelMenuRows(kDmRin)),
              (std::vector<std::string>{"Mark as read", "Mute channel", "Profile", "Call"}));
    // An unknown channel id gives no rows.
    EXPECT_TRUE(channelMenuRows(999).empty());
    // The owner's last row is "Delete server", and a member's is "Leave server".
    EXPECT_EQ(labels(guildMenuRows(kLab, {})).back(), "Delete server");
    EXPECT_EQ(labels(guildMenuRows(kOwls, {})).back(), "Leave server");

    // Actions run what they name.
    row(channelMenuRows(kRandom), "Mark as read")->action();
    EXPECT_EQ(clientState.unreadChannels.count(kRandom), 0u);
    EXPECT_EQ(clientState.mentionCounts.count(kRandom), 0u);
    // The collapse action flips the first row's label to "Expand category".
    row(channelMenuRows(kTextCat), "Collapse category")->action();
    EXPECT_EQ(navState.collapsedCategories.count(kTextCat), 1u);
    EXPECT_EQ(labels(channelMenuRows(kTextCat)).front(), "Expand category");
    row(channelMenuRows(kGeneral), "Mute channel")->action();
    EXPECT_EQ(settings.mchans.count(kGeneral), 1u);
    EXPECT_TRUE(row(channelMenuRows(kGeneral), "Mute channel")->checked);
    // The server's "Mark as read" clears the unread mark of its channels.
    row(guildMenuRows(kQuiet, {}), "Mark as read")->action();
    EXPECT_EQ(clientState.unreadChannels.count(kQuietChat), 0u);

    // The status menu: the four statuses with the current one ticked, then the rest.
    const std::vector<MenuItem> status = statusMenuRows();
    ASSERT_GE(status.size(), 4u);
    // The first row is a presence row and is ticked; the next is not.
    EXPECT_TRUE(status[0].presence && status[0].checked);
    EXPECT_FALSE(status[1].checked);
    // The fixture resets settings, so this toggle turns sound effects off.
    row(status, "Sound effects")->action();
    EXPECT_FALSE(settings.sounds);
    row(statusMenuRows(), "Idle")->action();
    EXPECT_EQ(clientState.me.status, "idle");

    // Maya owns the Lab, so Rin's member menu offers kicking and handing over ownership.
    const std::vector<std::string> member = labels(memberMenuRows(kLab, kRin));
    EXPECT_NE(std::find(member.begin(), member.end(), "Kick Rin"), member.end());
    EXPECT_NE(std::find(member.begin(), member.end(), "Transfer ownership"), member.end());
}

TEST_F(Nav, TheStatusAreaOpensItsMenuAboveThePanel) {
    frame();
    // The status area is the bottom panel of the sidebar, 58 high; 29 above the bottom is its
    // middle.
    click(sidebarX(40), height - px(29));
    pump(30);
    ASSERT_FALSE(overlayStack.empty());
    const Overlay* menu = overlayStack.back();
    EXPECT_EQ(menu->kind, unsigned(OverlayMenu));
    // The panel top is converted to screen coordinates, which is how the menu's y is compared; the
    // menu's bottom must not pass below it.
    POINT panelTop{0, height - px(58)};
    ClientToScreen(mainWindow, &panelTop);
    EXPECT_LE(menu->y + menu->height, panelTop.y);
}

// ---- Avatars ----------------------------------------------------------------------------

TEST_F(Nav, AFallbackAvatarTakesItsColourFromTheIdAndCarriesPresenceAndTheSpeakingRing) {
    struct Case {
        int64_t id;
        Colour disc;
    };
    // Negative ids land in the table too.
    const Case cases[] = {{0, colourFromHex(0x34C77B)}, {7, colourFromHex(0x16A6B6)}, {-1, colourFromHex(0x3D8BFF)}};
    for (const Case& c : cases) {
        // The buffer is cleared first so nothing left from the previous case shows through.
        renderFrame(ui, buffer, 100, 100, [](const Rect& client) { fillRect(client, bgContent); });
        gAvatarId = c.id;
        renderFrame(ui, buffer, 100, 100, [](const Rect& client) {
            fillRect(client, bgContent);
            // A 48-pixel avatar at (20, 20) with dnd presence; the final true turns on the
            // speaking ring the test name refers to.
            drawAvatar(20, 20, 48, gAvatarId, "rin", "dnd", bgContent, true);
        });
        // (26, 44) lies inside the disc, left of the letter. (44, 18) lies two pixels above the
        // disc's top edge, on the ring.
        EXPECT_TRUE(closeTo(pixel(26, 44), c.disc, 4)) << c.id;     // the disc, left of the letter
        EXPECT_TRUE(closeTo(pixel(44, 18), colSuccess, 30)) << c.id;  // the ring above it
        // 0.16 * 48 = 7.68 truncates to 7, so dot is 61 and the probe is (61, 57), inside the
        // presence dot.
        const int dot = 20 + 48 - int(0.16f * 48);
        EXPECT_TRUE(closeTo(pixel(dot, dot - 4), statusColour("dnd"), 30)) << c.id;
    }
}

// ---- Pictures ---------------------------------------------------------------------------

TEST_F(Nav, PicturesAtTwoScales) {
    // Scales 1.0 and 1.5 give the 96 and 144 dpi pictures.
    for (float scale : {1.0f, 1.5f}) {
        uiScale = scale;
        // Fonts are rebuilt for the new scale, and the fixture is reset to undo the previous
        // pass's goHome and voice channel.
        createFonts();
        const int w = px(560), h = px(760);
        buildFixture();
        selectGuild(kLab);
        openChannel(kGeneral);
        // A voice channel is set, so the saved picture shows the voice state too.
        clientState.voiceChannel = kLounge;
        renderFrame(ui, buffer, w, h, navLayers);
        // A hovered row shows its gear; the picture shows it on "random".
        pointerMove(ui, px(150), rowTop(kRandom) + px(20));
        renderFrame(ui, buffer, w, h, navLayers);
        renderFrame(ui, buffer, w, h, navLayers);
        save(scale == 1.0f ? L"nav-server-96.png" : L"nav-server-144.png");

        goHome();
        // Leaving the window drops the hover, so the home picture shows no hovered row.
        pointerLeave(ui);
        renderFrame(ui, buffer, w, h, navLayers);
        renderFrame(ui, buffer, w, h, navLayers);
        save(scale == 1.0f ? L"nav-home-96.png" : L"nav-home-144.png");
    }
}

}  // namespace

// Runs the tests through runGdiplusTests, the wrapper the file uses for GDI+, on which save's
// Bitmap and PNG encoder rely.
int main(int argc, char** argv) { return runGdiplusTests(argc, argv); }
