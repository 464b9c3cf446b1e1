// The chat area under Wine: its header and member list painted off screen from a fixture
// server (hoisted roles, mixed presence, a long topic), driven through the frame's regions;
// the read mark of an opened or re-activated channel; the chat area at 96 and 144 dpi and the
// server card saved as PNGs.
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <string>
#include <vector>

#include "chat/chat_hooks.h"
#include "chat/member_groups.h"
#include "chat/nav_paint.h"
#include "chat/nav_state.h"
#include "chat/server_card_win.h"
#include "state/client_state.h"
#include "state/navigation.h"
#include "state/state_hooks.h"
#include "tests/windows/test_windows.h"
#include "tests/windows/win_support.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/modal.h"
#include "ui/overlay_win.h"
#include "ui/paint_win.h"
#include "ui/pointer.h"
#include "ui/scroll.h"
#include "ui/text_win.h"
#include "ui/theme.h"
#include "ui/units.h"

namespace {

constexpr int64_t kMe = 1, kHall = 10, kOther = 11;
constexpr int64_t kGeneral = 20, kLounge = 21, kDm = 22, kPlaza = 30;
constexpr int64_t kMods = 101, kArtists = 102, kHelpers = 103;
constexpr uint32_t kModColour = 0xE67E22, kArtistColour = 0x9B59B6;
// The chat area starts right of the rail and the sidebar.
constexpr int kContentLeft = 312;

std::string longTopic() {
    std::string t = "Welcome to the hall, read the pins first\n";
    while (t.size() < 300) t += char('a' + t.size() % 26);
    return t;
}

void addUser(int64_t id, const char* name, const char* status, const char* custom = "") {
    User u;
    u.name = u.display = name;
    u.status = status;
    u.custom = custom;
    clientState.users[id] = u;
}

void addMember(int64_t guild, int64_t uid, std::vector<int64_t> roles = {}) {
    Member m;
    m.roles = std::move(roles);
    clientState.members[guild][uid] = m;
}

void addRole(int64_t id, int64_t guild, const char* name, int64_t pos, bool hoist, uint32_t colour, int64_t icon,
             bool isDefault = false, int64_t perms = 0) {
    Role r;
    r.guild = guild;
    r.name = name;
    r.pos = pos;
    r.hoist = hoist;
    r.color = colour;
    r.icon = icon;
    r.isDefault = isDefault;
    r.perms = perms;
    clientState.roles[id] = r;
}

// The hall: two hoisted roles (the higher with an icon), a plain role, members online, idle,
// busy, offline and invisible; the signed-in user owns it. The plaza belongs to someone else.
void buildFixture() {
    clientState = {};
    clientState.me.uid = kMe;
    clientState.me.name = clientState.me.display = "Ann";
    clientState.me.status = "online";
    clientState.me.founder = true;
    addUser(kMe, "Ann", "online");
    addUser(2, "bob", "online");
    addUser(3, "Cara", "idle");
    addUser(4, "dave", "dnd");
    addUser(5, "Eve", "offline", "gone fishing");
    addUser(6, "fay", "invisible");
    addUser(7, "Gus", "online", "Painting the walls");
    addUser(8, "Ivy", "online");

    Guild hall;
    hall.name = "Lantern Hall";
    hall.owner = kMe;
    hall.desc = "A quiet place for people who like to build small things and talk about them.";
    hall.badge = 1;
    hall.official = true;
    hall.created = 1700000000;
    clientState.guilds[kHall] = hall;
    addRole(100, kHall, "@everyone", 0, false, 0, 0, true, 0x400);
    addRole(kMods, kHall, "Moderators", 5, true, kModColour, 1);
    addRole(kArtists, kHall, "Artists", 3, true, kArtistColour, 0);
    addRole(kHelpers, kHall, "Helpers", 4, false, 0x2ECC71, 0);
    addMember(kHall, kMe);
    addMember(kHall, 2, {kMods});
    addMember(kHall, 3, {kArtists, kMods});
    addMember(kHall, 4);
    addMember(kHall, 5, {kMods});
    addMember(kHall, 6);
    addMember(kHall, 7, {kHelpers});
    addMember(kHall, 8, {kArtists});

    Channel general;
    general.guild = kHall;
    general.name = "general";
    general.topic = longTopic();
    general.last = 50;
    general.ack = 40;
    clientState.channels[kGeneral] = general;
    Channel lounge;
    lounge.guild = kHall;
    lounge.name = "Lounge";
    lounge.type = ChannelVoice;
    lounge.pos = 1;
    clientState.channels[kLounge] = lounge;
    Channel dm;
    dm.type = ChannelDm;
    dm.peer = 2;
    dm.last = 9;
    dm.ack = 3;
    clientState.channels[kDm] = dm;
    clientState.voiceStates[4].channel = kLounge;
    clientState.voiceStates[8].channel = kLounge;
    clientState.voiceStates[8].streaming = true;

    Guild plaza;
    plaza.name = "Plaza";
    plaza.owner = 2;
    clientState.guilds[kOther] = plaza;
    addRole(200, kOther, "@everyone", 0, false, 0, 0, true, 0x400);
    addMember(kOther, kMe);
    addMember(kOther, 2);
    Channel square;
    square.guild = kOther;
    square.name = "square";
    clientState.channels[kPlaza] = square;

    clientState.currentGuild = kHall;
    clientState.currentChannel = kGeneral;
}

// The frame of the signed-in window as far as this area goes.
void chatLayers(const Rect& client) {
    fillRect(client, bgRail);
    const Rect content{client.left + px(kContentLeft), client.top, client.right, client.bottom};
    fillRect(content, bgContent);
    paintChat(content);
}

// The card as its popup paints it, on the popup's background.
void cardLayers(const Rect& client) {
    fillRect(client, bgContent);
    paintServerCard(kHall, client, nullptr);
}

struct ChatArea : ::testing::Test {
    UiContext ui;
    BackBuffer buffer;
    int width = 1280, height = 720;
    std::vector<int64_t> profileOpened;

    static void SetUpTestSuite() {
        loadFontFolder(PZ_FONTS_DIR);
        chooseFaces();
        registerOverlayClass();
    }
    void SetUp() override {
        setScale(1.0f);
        applyTheme(0, 0, -1, -1);
        reduceMotion = true;
        mainSurface = &ui;
        navState = {};
        for (int s = 0; s < kScrollSlotCount; ++s) resetScroll(s);
        buildFixture();
        chatHooks = {};
        chatHooks.openProfileCard = [this](int64_t uid, int64_t, const Rect&) { profileOpened.push_back(uid); };
    }
    void TearDown() override {
        closeOverlays(kOverlayAll);
        freeBackBuffer(buffer);
        reduceMotion = false;
        mainSurface = nullptr;
        chatHooks = {};
        stateHooks = {};
        setScale(1.0f);
    }
    static void setScale(float s) {
        uiScale = s;
        createFonts();
    }
    void frame(LayerPainter layers = chatLayers) { renderFrame(ui, buffer, width, height, layers); }
    // The header's 34 px buttons (the composer below has buttons of that size too).
    std::vector<Rect> headerButtons() const {
        std::vector<Rect> found;
        for (const Rect& r : regionsSized(px(34), px(34)))
            if (r.bottom <= px(54)) found.push_back(r);
        return found;
    }
    std::vector<Rect> regionsSized(int w, int h) const {
        std::vector<Rect> found;
        for (const HitRegion& r : ui.regions)
            if (r.rect.width() == w && r.rect.height() == h) found.push_back(r.rect);
        return found;
    }
    // The member rows' hover boxes: 42 high, as wide as the list less its margins.
    std::vector<Rect> memberRows() const { return regionsSized(px(240) - std::max(px(1), 1) - px(16), px(42)); }
    void click(const Rect& r) {
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        pointerDown(ui, x, y);
        pointerUp(ui, x, y);
    }
    // Header buttons, rightmost first (34 x 34, 40 apart from 16 short of the right edge).
    Rect headerButton(int index) const {
        const int right = width - px(16) - index * px(40), cy = px(27);
        return {right - px(34), cy - px(17), right, cy + px(17)};
    }
    int pixelsNear(Colour c, const Rect& area, int tolerance = 20) const {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const COLORREF p = GetPixel(buffer.dc, x, y);
                n += std::abs(GetRValue(p) - redOf(c)) < tolerance && std::abs(GetGValue(p) - greenOf(c)) < tolerance &&
                     std::abs(GetBValue(p) - blueOf(c)) < tolerance;
            }
        return n;
    }
    void save(const std::wstring& name) {
        CLSID png;
        ASSERT_TRUE(pngEncoder(png));
        Gdiplus::Bitmap bitmap(buffer.bitmap, nullptr);
        const std::wstring path = std::wstring(PZ_ARTIFACTS_DIR) + L"\\" + name + L".png";
        EXPECT_EQ(bitmap.Save(path.c_str(), &png, nullptr), Gdiplus::Ok);
    }
};

TEST_F(ChatArea, MemberListGroupsRowsInOrderWithRoleColours) {
    // The portable grouping: hoisted roles by position, then online, then offline.
    const std::vector<MemberGroup> groups = memberGroups(kHall);
    ASSERT_EQ(groups.size(), 4u);
    const std::vector<std::pair<std::string, size_t>> expected{
        {"Moderators", 2}, {"Artists", 1}, {"Online", 3}, {"Offline", 2}};
    for (size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].name, expected[i].first);
        EXPECT_EQ(groups[i].members.size(), expected[i].second);
    }

    frame();
    const std::vector<Rect> rows = memberRows();
    ASSERT_EQ(rows.size(), 8u);
    // A 40 header before each group, 46 per row, from 8 below the header line.
    const int listTop = px(54) + px(8);
    const std::vector<int> groupIndex{0, 0, 1, 2, 2, 2, 3, 3};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].top, listTop + px(40) * (groupIndex[i] + 1) + px(46) * int(i) + px(2)) << i;
        EXPECT_EQ(rows[i].left, width - px(240) + std::max(px(1), 1) + px(8));
    }
    // Clicking each row opens the card of the member drawn there, by name within a group.
    for (const Rect& r : rows) click(r);
    EXPECT_EQ(profileOpened, (std::vector<int64_t>{2, 3, 8, kMe, 4, 7, 5, 6}));

    // Names in their role colours; the offline group's at half strength; the role icon only in
    // the group header whose role has one.
    auto nameArea = [&](const Rect& row) { return Rect{row.left + px(48), row.top, row.left + px(130), row.bottom}; };
    EXPECT_GT(pixelsNear(colourFromHex(kModColour), nameArea(rows[0])), 8);
    EXPECT_GT(pixelsNear(colourFromHex(kArtistColour), nameArea(rows[2])), 8);
    EXPECT_EQ(pixelsNear(colourFromHex(kModColour), nameArea(rows[6])), 0);
    EXPECT_GT(pixelsNear(blend(colourFromHex(kModColour), bgContent, 0.5f), nameArea(rows[6])), 8);
    const int headerLeft = width - px(240) + std::max(px(1), 1) + px(16);
    const Rect modHeader{headerLeft, rows[0].top - px(42), headerLeft + px(18), rows[0].top - px(2)};
    const Rect artHeader{headerLeft, rows[2].top - px(42), headerLeft + px(18), rows[2].top - px(2)};
    EXPECT_GT(pixelsNear(colourFromHex(kModColour), modHeader), 4);
    EXPECT_EQ(pixelsNear(colourFromHex(kArtistColour), artHeader), 0);
}

TEST_F(ChatArea, MemberListNeedsTheToggleAndAWideEnoughWindow) {
    struct Case {
        float scale;
        int width;
        bool shown;
    };
    // The rule speaks of design units: 1080 at 100 % is 1620 pixels at 150 %.
    for (const Case& c : {Case{1.0f, 1079, false}, Case{1.0f, 1080, true}, Case{1.5f, 1619, false},
                          Case{1.5f, 1620, true}}) {
        setScale(c.scale);
        width = c.width;
        height = px(720);
        frame();
        EXPECT_EQ(memberRows().size(), c.shown ? 8u : 0u) << c.scale << " " << c.width;
    }
    setScale(1.0f);
    width = 1280;
    height = 720;
    frame();
    ASSERT_EQ(memberRows().size(), 8u);
    click(headerButton(0));  // "Hide members"
    EXPECT_FALSE(navState.showMembers);
    frame();
    EXPECT_TRUE(memberRows().empty());
    click(headerButton(0));  // "Show members"
    frame();
    EXPECT_EQ(memberRows().size(), 8u);

    // Neither in a voice channel nor in a conversation.
    for (int64_t channel : {kLounge, kDm}) {
        clientState.currentChannel = channel;
        frame();
        EXPECT_TRUE(memberRows().empty()) << channel;
    }
}

TEST_F(ChatArea, LongTopicShowsItsFirst200CharactersAsTooltip) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PzChatAreaMain";
    RegisterClassW(&wc);
    mainWindow = CreateWindowExW(0, wc.lpszClassName, L"Parlenza", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                 wc.hInstance, nullptr);
    ASSERT_TRUE(mainWindow);
    // The topic's line starts after the name, a divider and its gap.
    const int nameRight = px(kContentLeft) + px(46) + measureText(fontHeading, std::string_view("general")).width + 1;
    pointerMove(ui, nameRight + px(29) + px(20), px(27));
    frame();
    tooltipAfterFrame();
    showTooltip();
    const std::wstring tip = tooltipOnScreen();
    EXPECT_EQ(tip.size(), 203u);
    EXPECT_EQ(tip, wideText(longTopic().substr(0, 200)) + L"...");

    // Without a topic there is nothing to explain.
    hideTooltip();
    clientState.channels[kGeneral].topic.clear();
    frame();
    tooltipAfterFrame();
    showTooltip();
    EXPECT_EQ(tooltipOnScreen(), L"");
    DestroyWindow(mainWindow);
    mainWindow = nullptr;
}

TEST_F(ChatArea, ServerWithoutChannelsOffersCreateChannelOnlyToManagers) {
    clientState.currentChannel = 0;
    frame();
    const std::vector<Rect> create = regionsSized(px(160), px(40));
    ASSERT_EQ(create.size(), 1u);  // the owner may
    EXPECT_TRUE(memberRows().empty());
    click(create[0]);
    EXPECT_EQ(modal.modalKind, 2);  // create a channel: a text channel of this server, no category
    EXPECT_EQ(modal.guildId, kHall);
    EXPECT_EQ(modal.channelType, int(ChannelText));
    EXPECT_EQ(modal.parentId, 0);
    modal = {};
    // Text is drawn around the middle of the area.
    const int midX = (px(kContentLeft) + width) / 2, midY = height / 2;
    EXPECT_GT(pixelsNear(text, {midX - px(100), midY - px(46), midX + px(100), midY - px(16)}, 40), 20);

    clientState.currentGuild = kOther;
    frame();
    EXPECT_TRUE(regionsSized(px(160), px(40)).empty());

    // The home view without a conversation is someone else's page.
    clientState.currentGuild = 0;
    frame();
    EXPECT_TRUE(ui.regions.empty());
}

TEST_F(ChatArea, HeaderButtonsFollowPermissionsAndReachTheirHooks) {
    std::vector<int64_t> pins, joined;
    chatHooks.openPins = [&](int64_t c) { pins.push_back(c); };
    stateHooks.joinVoice = [&](int64_t c) { joined.push_back(c); };
    // The owner: members toggle, pins, invite, channel settings.
    frame();
    EXPECT_EQ(headerButtons().size(), 4u);
    click(headerButton(1));
    EXPECT_EQ(pins, std::vector<int64_t>{kGeneral});
    // A plain member of another server: members toggle and pins only.
    clientState.currentGuild = kOther;
    clientState.currentChannel = kPlaza;
    frame();
    EXPECT_EQ(headerButtons().size(), 2u);

    // A conversation: call, profile, pins; the avatar opens the peer's card too.
    clientState.currentGuild = 0;
    clientState.currentChannel = kDm;
    frame();
    ASSERT_EQ(headerButtons().size(), 3u);
    click(headerButton(0));
    EXPECT_EQ(joined, std::vector<int64_t>{kDm});
    click(headerButton(1));
    click(regionsSized(px(28), px(28)).at(0));
    EXPECT_EQ(profileOpened, (std::vector<int64_t>{2, 2}));
    click(headerButton(2));
    EXPECT_EQ(pins, (std::vector<int64_t>{kGeneral, kDm}));
}

TEST_F(ChatArea, OpeningOrComingBackToAChannelAcknowledgesIt) {
    std::vector<std::string> calls;
    chatHooks.requestHistory = [&](int64_t c) {
        calls.push_back("history " + std::to_string(c) + " ack " + std::to_string(clientState.channels[c].ack));
    };
    stateHooks.joinVoice = [&](int64_t c) { calls.push_back("join " + std::to_string(c)); };
    installNavHooks();

    openChannel(kDm);
    EXPECT_EQ(clientState.channels[kDm].ack, 9);  // acknowledged up to its newest message
    openChannel(kLounge);
    openChannel(kGeneral);
    EXPECT_EQ(calls, (std::vector<std::string>{"history 22 ack 3", "join 21", "history 20 ack 40"}));
    EXPECT_EQ(clientState.channels[kGeneral].ack, 50);

    // New messages arrived while the window was in the background; activation reads them.
    clientState.channels[kGeneral].last = 64;
    clientState.unreadChannels.insert(kGeneral);
    clientState.mentionCounts[kGeneral] = 2;
    ackCurrentChannel();
    EXPECT_EQ(clientState.channels[kGeneral].ack, 64);
    EXPECT_FALSE(clientState.unreadChannels.count(kGeneral));
    EXPECT_FALSE(clientState.mentionCounts.count(kGeneral));
    // The friends page has nothing to read.
    clientState.currentChannel = 0;
    clientState.unreadChannels.insert(kDm);
    ackCurrentChannel();
    EXPECT_TRUE(clientState.unreadChannels.count(kDm));
}

TEST_F(ChatArea, SavesTheChatAreaAndTheServerCard) {
    for (float scale : {1.0f, 1.5f}) {
        setScale(scale);
        width = px(1280);
        height = px(720);
        frame();
        save(scale == 1.0f ? L"chat-area-96dpi" : L"chat-area-144dpi");
        clientState.currentChannel = kDm;
        frame();
        save(scale == 1.0f ? L"chat-dm-96dpi" : L"chat-dm-144dpi");
        clientState.currentChannel = 0;
        frame();
        save(scale == 1.0f ? L"chat-empty-96dpi" : L"chat-empty-144dpi");
        clientState.currentChannel = kGeneral;

        width = px(kServerCardWidth);
        height = serverCardHeight(kHall);
        frame(cardLayers);
        save(scale == 1.0f ? L"server-card-96dpi" : L"server-card-144dpi");
    }
    EXPECT_EQ(serverCardHeight(999), px(100));
}

}  // namespace

int main(int argc, char** argv) { return runGdiplusTests(argc, argv); }
