// The message list under Wine, painted off screen from a fixture channel: a join and a leave
// notice, a group and its continuation, a reply to a deleted message, a mention, a reply to a
// stored message (the composer answering it), invite cards waiting, invalid, joined and open;
// checked through pixels and regions at 96 and 144 dpi, driven through the hover toolbar, the
// row's right-click and the "Jump to present" pill, and saved as PNGs with the pins popup.
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <string>
#include <vector>

#include "chat/chat_hooks.h"
#include "chat/composer_state.h"
#include "chat/message_paint_win.h"
#include "chat/msg_list.h"
#include "chat/msg_store.h"
#include "chat/nav_paint.h"
#include "chat/nav_state.h"
#include "chat/rich_text_win.h"
#include "chat/utf16.h"
#include "chat/chat_body.h"
#include "state/client_state.h"
#include "state/typing.h"
#include "tests/windows/test_windows.h"
#include "tests/windows/win_support.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/modal.h"
#include "ui/overlay_win.h"
#include "ui/paint_win.h"
#include "ui/pointer.h"
#include "ui/scroll.h"
#include "ui/text_win.h"
#include "ui/theme.h"
#include "ui/units.h"

namespace {

constexpr int64_t kMe = 1, kBob = 2, kCara = 3, kDave = 4, kEve = 5;
constexpr int64_t kHall = 10, kGeneral = 20, kDm = 22, kMods = 101;
constexpr uint32_t kModColour = 0xE67E22;
constexpr int64_t kT0 = 1700000000000, kMinute = 60000;

// Message ids of the fixture, in list order.
enum : int64_t {
    kJoin = 1, kBobFirst, kBobSecond, kOrphanReply, kMention, kMyReply, kLeave, kInviteWaiting, kInviteBad,
    kInviteJoined, kInviteOpen
};

Msg message(int64_t id, int64_t author, int64_t minutes, const std::string& content, int64_t kind = 0) {
    Msg m;
    m.id = id;
    m.author = author;
    m.ts = kT0 + minutes * kMinute;
    m.kind = kind;
    m.content = content;
    return m;
}

void addUser(int64_t id, const char* name) {
    User u;
    u.name = u.display = name;
    u.status = "online";
    clientState.users[id] = u;
}

InviteCacheEntry answered(Pkt::Record r) {
    InviteCacheEntry e;
    e.state = 2;
    e.answeredAt = tickMs();
    e.info = std::move(r);
    return e;
}

void buildFixture() {
    clientState = {};
    clearMsgStores();
    clearListMemory();
    inviteCache.clear();
    composerState = {};
    clientState.me.uid = kMe;
    clientState.me.name = clientState.me.display = "Ann";
    for (auto [id, name] : std::vector<std::pair<int64_t, const char*>>{
             {kMe, "Ann"}, {kBob, "bob"}, {kCara, "Cara"}, {kDave, "dave"}, {kEve, "Eve"}})
        addUser(id, name);
    Guild hall;
    hall.name = "Lantern Hall";
    hall.owner = kBob;
    clientState.guilds[kHall] = hall;
    Role everyone;
    everyone.guild = kHall;
    everyone.name = "@everyone";
    everyone.isDefault = true;
    everyone.perms = 0x400 | 0x1000;
    clientState.roles[100] = everyone;
    Role mods;
    mods.guild = kHall;
    mods.name = "Moderators";
    mods.pos = 5;
    mods.color = kModColour;
    mods.icon = 1;
    clientState.roles[kMods] = mods;
    for (int64_t uid : {kMe, kBob, kCara, kDave, kEve}) clientState.members[kHall][uid] = Member{};
    clientState.members[kHall][kBob].roles = {kMods};
    Channel general;
    general.guild = kHall;
    general.name = "general";
    general.perms = 0x400 | 0x1000;  // send, add reactions
    clientState.channels[kGeneral] = general;
    Channel dm;
    dm.type = ChannelDm;
    dm.peer = kBob;
    clientState.channels[kDm] = dm;
    clientState.currentGuild = kHall;
    clientState.currentChannel = kGeneral;

    MsgStore& s = msgStore(kGeneral);
    s.loaded = true;
    s.messages.push_back(message(kJoin, kCara, 0, "Cara joined the server.", 1));
    s.messages.push_back(message(kBobFirst, kBob, 1, "Hello everyone, welcome to the **hall**!"));
    s.messages.push_back(message(kBobSecond, kBob, 3, "Pins are in the header."));
    Msg orphan = message(kOrphanReply, kEve, 4, "Answering something that is gone now");
    orphan.reply = 99;
    orphan.replyDeleted = true;
    s.messages.push_back(orphan);
    Msg mention = message(kMention, kDave, 5, "@Ann could you look at this?");
    mention.mentionsMe = true;
    s.messages.push_back(mention);
    Msg mine = message(kMyReply, kMe, 6, "Sure, on it");
    mine.reply = kBobFirst;
    mine.replyAuthor = kBob;
    mine.replyPreview = u"Hello everyone, welcome to the hall!";
    mine.edited = true;
    s.messages.push_back(mine);
    s.messages.push_back(message(kLeave, kDave, 7, "dave left the server.", 2));
    s.messages.push_back(message(kInviteWaiting, kBob, 8, "Come in: /invite waiting1"));
    s.messages.push_back(message(kInviteBad, kBob, 8, "Old one /invite badcode1"));
    s.messages.push_back(message(kInviteJoined, kBob, 8, "Ours /invite joined01"));
    s.messages.push_back(message(kInviteOpen, kBob, 8, "Theirs /invite opencode"));

    InviteCacheEntry waiting;
    waiting.state = 1;
    waiting.asking = true;
    inviteCache["waiting1"] = waiting;
    inviteCache["badcode1"] = answered({{"code", "badcode1"}, {"bad", "1"}});
    inviteCache["joined01"] = answered({{"code", "joined01"}, {"name", "Lantern Hall"}, {"online", "4"}, {"members", "5"},
                                        {"gid", std::to_string(kHall)}});
    inviteCache["opencode"] = answered({{"code", "opencode"}, {"name", "Night Market"}, {"online", "12"}, {"members", "1"},
                                        {"gid", "77"}, {"badge", "1"}});
}

Rect gList;

// The chat area right of the rail and sidebar: header, list, composer, member list.
void chatAreaLayers(const Rect& client) {
    fillRect(client, bgRail);
    const Rect content{client.left + px(312), client.top, client.right, client.bottom};
    fillRect(content, bgContent);
    paintChat(content);
}

void listLayers(const Rect& client) {
    fillRect(client, bgContent);
    paintMessages(gList, clientState.currentChannel);
}

struct Messages : ::testing::Test {
    UiContext ui;
    BackBuffer buffer;
    int width = 1000, height = 1500;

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
        for (int s = 0; s < kScrollSlotCount; ++s) resetScroll(s);
        buildFixture();
        chatHooks = {};
        gList = {0, 0, width, height};
    }
    void TearDown() override {
        closeOverlays(kOverlayAll);
        freeBackBuffer(buffer);
        reduceMotion = false;
        mainSurface = nullptr;
        chatHooks = {};
        modal = {};
        composerState = {};
        clearMsgStores();
        setScale(1.0f);
    }
    static void setScale(float s) {
        uiScale = s;
        createFonts();
    }
    void frame() {
        gList = {0, 0, width, height};
        renderFrame(ui, buffer, width, height, listLayers);
    }
    // Rows where the last frame put them (the layouts are cached: measuring builds nothing).
    Rect row(int64_t id) {
        GdiMeasurer measurer;
        MsgStore& s = msgStore(kGeneral);
        const ListView v = measureList(s, gList, measurer, true);
        const int top = gList.top + contentTop(v, gList.height(), scrollSlots[ScrollMessages].scrollPos);
        for (size_t i = 0; i < s.messages.size(); ++i)
            if (s.messages[i].id == id) return {gList.left, top + v.tops[i], gList.right, top + v.tops[i] + v.heights[i]};
        return {};
    }
    std::vector<const HitRegion*> regionsSized(int w, int h) const {
        std::vector<const HitRegion*> found;
        for (const HitRegion& r : ui.regions)
            if (r.rect.width() == w && r.rect.height() == h) found.push_back(&r);
        return found;
    }
    const HitRegion* regionAt(const Rect& r) const {
        for (const HitRegion& each : ui.regions)
            if (each.rect == r) return &each;
        return nullptr;
    }
    void click(const Rect& r) {
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        pointerDown(ui, x, y);
        pointerUp(ui, x, y);
    }
    int pixelsNear(Colour c, const Rect& area, int tolerance = 24) const {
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
        EXPECT_TRUE(savePartAsPng(buffer.dc, {0, 0, width, height}, std::wstring(PZ_ARTIFACTS_DIR) + L"\\" + name + L".png"));
    }
};

TEST_F(Messages, RowsShowMentionsNoticesRepliesAndRegionsAtBothScales) {
    for (float scale : {1.0f, 1.5f}) {
        setScale(scale);
        width = px(1000);
        height = px(1500);
        frame();
        const int textX = gList.left + px(72);

        // The mention: an amber bar at the left edge and the amber tint; nothing amber elsewhere.
        const Rect mention = row(kMention);
        ASSERT_FALSE(mention.empty());
        EXPECT_EQ(pixelsNear(colWarning, {mention.left, mention.top, mention.left + px(2), mention.bottom}, 4),
                  px(2) * mention.height());
        EXPECT_EQ(pixelsNear(colWarning, {mention.left + px(2), mention.top, mention.left + px(4), mention.bottom}, 4), 0);
        EXPECT_GT(pixelsNear(blend(bgContent, colWarning, 0.08f), {mention.right - px(60), mention.top, mention.right, mention.bottom}, 3),
                  px(50) * mention.height());
        const Rect bobRow = row(kBobFirst);
        EXPECT_EQ(pixelsNear(colWarning, {bobRow.left, bobRow.top, bobRow.left + px(2), bobRow.bottom}, 4), 0);

        // Notices: a green arrow for the join, a red one for the leave, 32 left of the text.
        const Rect join = row(kJoin), leave = row(kLeave);
        const Rect joinIcon{textX - px(32), join.top + px(8), textX - px(12), join.top + px(30)};
        const Rect leaveIcon{textX - px(32), leave.top + px(8), textX - px(12), leave.top + px(30)};
        EXPECT_GT(pixelsNear(colSuccess, joinIcon, 40), px(6));
        EXPECT_EQ(pixelsNear(colDanger, joinIcon, 40), 0);
        EXPECT_GT(pixelsNear(colDanger, leaveIcon, 40), px(6));
        EXPECT_EQ(pixelsNear(colSuccess, leaveIcon, 40), 0);

        // The continuation sits right under its group start; a reply starts a group of its own
        // with the band: the deleted original in muted text, the stored one with its author's
        // role colour.
        EXPECT_EQ(row(kBobSecond).top, bobRow.bottom);
        const Rect orphan = row(kOrphanReply), mine = row(kMyReply);
        const Rect orphanBand{textX, orphan.top + px(16), textX + px(220), orphan.top + px(38)};
        const Rect mineBand{textX, mine.top + px(16), textX + px(220), mine.top + px(38)};
        EXPECT_GT(pixelsNear(textMuted, orphanBand, 30), px(20));
        EXPECT_EQ(pixelsNear(colourFromHex(kModColour), orphanBand, 30), 0);
        EXPECT_GT(pixelsNear(colourFromHex(kModColour), mineBand, 30), px(10));
        EXPECT_EQ(orphan.height(), mine.height());  // both carry the 22 px band
        EXPECT_EQ(orphan.height(), row(kBobFirst).height() + px(22));

        // Every visible row can be right-clicked for the message menu.
        for (int64_t id : {kJoin, kBobFirst, kBobSecond, kMention, kLeave}) {
            const HitRegion* r = regionAt(row(id));
            ASSERT_TRUE(r) << id;
            EXPECT_TRUE(bool(r->onRightClick)) << id;
            EXPECT_FALSE(bool(r->onClick)) << id;
        }

        // Invite cards: placeholders, the invalid line, "Joined" (disabled), and one "Join".
        const std::vector<const HitRegion*> join96 = regionsSized(px(96), px(36));
        ASSERT_EQ(join96.size(), 1u);
        const Rect open = row(kInviteOpen);
        EXPECT_TRUE(join96[0]->rect.top > open.top && join96[0]->rect.bottom < open.bottom);
        const Rect waitingRow = row(kInviteWaiting);
        EXPECT_EQ(row(kInviteBad).height(), row(kInviteJoined).height());  // 104 reserved whatever the state
        const int card = waitingRow.bottom - px(4) - px(104) + px(6);      // the group's last 4 under it
        const Rect waitingIcon{textX + px(14), card + px(34), textX + px(60), card + px(80)};
        EXPECT_GT(pixelsNear(bgCard, waitingIcon, 12) + pixelsNear(bgHover, waitingIcon, 12), waitingIcon.width() * 20);

        save(scale == 1.0f ? L"messages-96dpi" : L"messages-144dpi");
    }
}

TEST_F(Messages, ToolbarFollowsRightsAndReachesReplyAndDelete) {
    frame();
    // Over someone else's message: Reply, Add reaction, More.
    const Rect bob = row(kBobSecond);
    pointerMove(ui, bob.left + px(300), (bob.top + bob.bottom) / 2);
    ui.mouseInside = true;
    frame();
    EXPECT_EQ(regionsSized(px(32), px(32)).size(), 3u);
    // Over the user's own: Edit and Delete as well.
    const Rect mine = row(kMyReply);
    pointerMove(ui, mine.left + px(300), mine.bottom - px(8));
    frame();
    const std::vector<const HitRegion*> buttons = regionsSized(px(32), px(32));
    ASSERT_EQ(buttons.size(), 5u);
    save(L"messages-hover");
    // The bar sits 14 above the row at the list's right.
    EXPECT_EQ(buttons[0]->rect.top, mine.top - px(14) + px(2));
    EXPECT_EQ(buttons[4]->rect.right, width - px(16) - px(4));
    const Rect reply = buttons[0]->rect, del = buttons[4]->rect, edit = buttons[3]->rect;
    // Delete (red) asks first, with the message's plain text.
    EXPECT_GT(pixelsNear(colDanger, del, 40), 4);
    click(del);
    EXPECT_EQ(modal.modalKind, kModalConfirm);
    EXPECT_EQ(modal.previewContent, "Sure, on it");
    modal = {};
    // Edit and Reply reach the composer.
    click(edit);
    EXPECT_EQ(composerState.editingMessage, kMyReply);
    click(reply);
    EXPECT_EQ(composerState.replyTarget, kMyReply);
    EXPECT_EQ(composerState.editingMessage, 0);
    // The reply target is marked like a mention, in the accent colour.
    pointerMove(ui, -1, -1);
    ui.mouseInside = false;
    frame();
    const Rect target = row(kMyReply);
    EXPECT_EQ(pixelsNear(accent, {target.left, target.top, target.left + px(2), target.bottom}, 4), px(2) * target.height());
}

TEST_F(Messages, RightClickOpensTheMessageMenu) {
    frame();
    const HitRegion* r = regionAt(row(kBobFirst));
    ASSERT_TRUE(r && r->onRightClick);
    const size_t before = overlayStack.size();
    auto rightClick = r->onRightClick;
    rightClick();
    EXPECT_EQ(overlayStack.size(), before + 1);
    EXPECT_EQ(overlayStack.back()->kind, unsigned(OverlayMenu));
}

TEST_F(Messages, ScrollingAnchorsAsksForOlderPagesAndJumpsToPresent) {
    height = 400;
    frame();
    MsgStore& s = msgStore(kGeneral);
    ScrollSlot& slot = scrollSlots[ScrollMessages];
    EXPECT_TRUE(regionsSized(160, 32).empty());

    // Scrolled up: a live message keeps the view where it was.
    slot.scrollTarget = slot.scrollPos = 500;
    frame();
    const int mentionTop = row(kMention).top;
    ASSERT_FALSE(regionsSized(160, 32).empty());  // "Jump to present"
    s.messages.push_back(message(50, kEve, 30, "a live one"));
    s.anchor = true;
    frame();
    EXPECT_EQ(row(kMention).top, mentionTop);
    EXPECT_GT(slot.scrollPos, 500);

    // The pill brings the newest back.
    click(regionsSized(160, 32).at(0)->rect);
    EXPECT_EQ(slot.scrollPos, 0);
    EXPECT_EQ(slot.scrollTarget, 0);

    // Older messages on the server: at the top the list asks once.
    s.more = true;
    frame();
    EXPECT_FALSE(s.requesting);
    slot.scrollTarget = slot.scrollPos = 100000;  // clamped to the top by the frame
    frame();
    EXPECT_TRUE(s.requesting);
    EXPECT_GT(s.requestTime, 0);
}

TEST_F(Messages, PlaceholdersUntilTheFirstPage) {
    msgStore(kGeneral).loaded = false;
    frame();
    const int avatarCx = px(20) + px(19);
    // Seven rows of placeholder discs from the bottom up, nothing clickable.
    int discs = 0;
    for (int k = 0; k < 7; ++k) {
        const int cy = height - px(16) - (k + 1) * px(64) + px(8) + px(19);
        discs += pixelsNear(bgCard, {avatarCx - 4, cy - 4, avatarCx + 4, cy + 4}, 6) == 64;
    }
    EXPECT_EQ(discs, 7);
    EXPECT_TRUE(ui.regions.empty());
}

TEST_F(Messages, PinsPopupStates) {
    width = px(420);
    height = px(460);
    auto pins = [](const Rect& client) {
        float scroll = 0;
        paintPins(client, scroll);
    };
    // Opening asks for the list and shows the loading state until it arrives.
    openPins(kGeneral, {600, 100, 634, 134});
    EXPECT_EQ(pinnedList.channelId, kGeneral);
    EXPECT_FALSE(pinnedList.arrived);
    ASSERT_FALSE(overlayStack.empty());
    EXPECT_EQ(overlayStack.back()->width, px(420));
    closeOverlays(kOverlayAll);

    renderFrame(ui, buffer, width, height, pins);
    save(L"pins-loading");
    pinnedList.arrived = true;
    renderFrame(ui, buffer, width, height, pins);
    save(L"pins-empty");
    pinnedList.messages = {message(1, kBob, 1, "Read the rules first, then say hi."),
                           message(2, kEve, 2, "The ||answer|| is 42"), message(3, kDave, 3, std::string(400, 'x'))};
    Att a;
    a.name = "map.png";
    Msg files = message(4, kMe, 4, "");
    files.atts = {a, a};
    pinnedList.messages.push_back(files);
    renderFrame(ui, buffer, width, height, pins);
    save(L"pins-list");

    // Text of up to 300 characters is kept whole but its box stops at 60 px.
    std::string words;
    while (words.size() < 290) words += "wrap ";
    pinnedList.messages = {message(5, kBob, 5, words)};
    renderFrame(ui, buffer, width, height, pins);
    const int textTop = px(52) + px(4) + px(36);
    EXPECT_GT(pixelsNear(textDim, {px(60), textTop, width - px(16), textTop + px(60)}, 30), 50);
    EXPECT_EQ(pixelsNear(textDim, {px(60), textTop + px(60) + 1, width - px(16), height}, 30), 0);
}

TEST_F(Messages, ListSitsUnderTheHeaderLeftOfTheMemberList) {
    for (float scale : {1.0f, 1.5f}) {
        setScale(scale);
        navState = {};
        width = px(1280);
        height = px(800);
        renderFrame(ui, buffer, width, height, chatAreaLayers);
        const ScrollViewport* list = nullptr;
        for (const ScrollViewport& v : scrollViewports)
            if (v.slot == ScrollMessages) list = &v;
        ASSERT_TRUE(list);
        EXPECT_EQ(list->rect.left, px(312));
        EXPECT_EQ(list->rect.top, px(54));
        EXPECT_EQ(list->rect.right, width - px(240));  // the member list's divider
        EXPECT_LT(list->rect.bottom, height);           // the composer's band below
        EXPECT_GT(list->maximum, 0);
        savePartAsPng(buffer.dc, {0, 0, width, height},
                      std::wstring(PZ_ARTIFACTS_DIR) + (scale == 1.0f ? L"\\messages-chat-area-96dpi.png"
                                                                       : L"\\messages-chat-area-144dpi.png"));
    }
}

}  // namespace

int main(int argc, char** argv) { return runGdiplusTests(argc, argv); }
