// The event dispatcher: routing by type, "ready", and where "ok" and "error" answers end up.
#include <fstream>

#include "base/settings.h"
#include "session/auth.h"
#include "dispatch/dispatch.h"
#include "state/records.h"
#include "state/typing.h"
#include "tests/native/state_fixture.h"
#include "base/slot_text.h"

namespace {

using Ids = std::vector<int64_t>;

// Fixture for dispatchPacket. The hooks report which surface is in front and which server's
// settings are being edited, and record settings lines, modal errors and other interface requests,
// so each test can see where an answer landed.
struct StateDispatch : StateTest {
    ScratchDir appData;  // signing out touches the stored session
    // Where the user is looking; the routing of "ok" and "error" answers depends on it.
    Front front = Front::Nothing;
    // A value of 0 means no server settings are open; the "bans" list is ignored then.
    int64_t editedGuild = 0;
    // Each settings message with its success flag: true for an "ok" answer, false for an error.
    std::vector<std::pair<std::string, bool>> settingsLines;
    std::vector<std::string> modalErrors;
    std::vector<std::string> calls;  // other interface requests, by name

    void SetUp() override {
        StateTest::SetUp();
        // setAppData runs before resetAuthState, so any stored session that is touched lives in
        // the scratch directory.
        setAppData(appData.path);
        resetAuthState();
        // The signed-in account's id, which the resume test later expects to be reset to 0.
        clientState.me.uid = kMe;
        settings = Settings{};
        stateHooks.front = [this] { return front; };
        stateHooks.editedGuild = [this] { return editedGuild; };
        authHooks.settingsMessage = [this](const std::string& t, bool ok) { settingsLines.push_back({t, ok}); };
        stateHooks.modalError = [this](const std::string& t) { modalErrors.push_back(t); };
        stateHooks.closeChannelSettings = [this] { calls.push_back("closeChannelSettings"); };
        stateHooks.closeBanDialog = [this] { calls.push_back("closeBanDialog"); };
        stateHooks.selectRole = [this](int64_t rid) { calls.push_back("selectRole " + std::to_string(rid)); };
        stateHooks.settingsLoadingDone = [this] { calls.push_back("loadingDone"); };
        stateHooks.stopWatchingStream = [this] { calls.push_back("stopWatching"); };
        stateHooks.updateRequired = [this] { calls.push_back("updateRequired"); };
        stateHooks.gifSearchFailed = [this](const std::string& m) { calls.push_back("gif " + m); };
    }
    void TearDown() override {
        StateTest::TearDown();
        resetAuthState();
        settings = Settings{};
    }
    // Builds a one-record answer packet. "ctx" names the request being answered and "msg" is the
    // text to show; extra carries fields such as the new id.
    static Pkt answer(const char* type, const char* ctx, const char* msg, Pkt::Record extra = {}) {
        extra["ctx"] = ctx;
        extra["msg"] = msg;
        return packet(type, {extra});
    }
    // Server 1 "Alpha" with text channel 11 at position 0 and voice channel 12 at position 1, plus
    // direct message 31 with user 7.
    void givenServer() {
        for (const auto& r : {guild(1, "Alpha"), channel(11, 1, "text", 0), channel(12, 1, "voice", 1), dm(31, 7)})
            applyRecord(r);
    }
};

// Each case resets the selection, front surface, edited server and recorders, then checks what one
// "ok" answer did. Example: guild_join for the known gid 1 selects server 1 and its text channel
// 11, closes one modal and shows a 2600 ms toast. An unknown gid 77 closes the modal but selects
// nothing.
TEST_F(StateDispatch, OkAnswers) {
    givenServer();
    const struct {
        Pkt p;
        Front front;
        int64_t edited;
        int64_t guild, channel;       // the selection afterwards
        int modals;
        std::vector<std::string> calls;
        std::vector<std::pair<std::string, bool>> lines;
        // A created text channel becomes the current channel while currentGuild stays 0; a voice
        // channel selects nothing.
        int toastMs;                  // 0: no toast
    } cases[] = {
        {answer("ok", "guild_join", "Joined Alpha", {{"gid", "1"}}), Front::Modal, 0, 1, 11, 1, {}, {}, 2600},
        {answer("ok", "guild_create", "", {{"gid", "77"}}), Front::Modal, 0, 0, 0, 1, {}, {}, 0},  // not known: nothing opens
        {answer("ok", "channel_create", "", {{"type", "text"}, {"cid", "11"}}), Front::Modal, 0, 0, 11, 1, {}, {}, 0},
        {answer("ok", "channel_create", "", {{"type", "voice"}, {"cid", "12"}}), Front::Modal, 0, 0, 0, 1, {}, {}, 0},
        {answer("ok", "profile", "Profile saved", {{"bio", "b"}}), Front::UserSettings, 0, 0, 0, 0, {}, {{"Profile saved", true}}, 0},
        {answer("ok", "role_create", "Role created", {{"rid", "9"}}), Front::ServerSettings, 1, 0, 0, 0, {"selectRole 9"}, {}, 0},
        {answer("ok", "role_create", "", {{"rid", "9"}}), Front::Nothing, 0, 0, 0, 0, {}, {}, 0},
        {answer("ok", "guild_update", "Saved", {}), Front::ServerSettings, 1, 0, 0, 0, {}, {{"Saved", true}}, 0},
        {answer("ok", "channel_update", "Channel saved", {}), Front::ChannelSettings, 0, 0, 0, 0,
         {"closeChannelSettings"}, {{"Channel saved", true}}, 2200},
        {answer("ok", "channel_update", "Channel saved", {}), Front::Nothing, 0, 0, 0, 0, {}, {{"Channel saved", true}}, 0},
        {answer("ok", "ban", "Banned", {}), Front::Modal, 0, 0, 0, 0, {"closeBanDialog"}, {}, 2600},
        {answer("ok", "unban", "Unbanned", {}), Front::ServerSettings, 1, 0, 0, 0, {}, {}, 2600},
        {answer("ok", "change_password", "Password changed", {}), Front::UserSettings, 0, 0, 0, 0, {},
         {{"Password changed", true}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p.get("ctx") + " " + c.p.get("msg"));
        // The selection is zeroed each round because the join case changes it.
        clientState.currentGuild = clientState.currentChannel = 0;
        front = c.front;
        editedGuild = c.edited;
        modalsClosed = 0;
        calls.clear();
        settingsLines.clear();
        toasts.clear();
        dispatchPacket(c.p);
        EXPECT_EQ(clientState.currentGuild, c.guild);
        EXPECT_EQ(clientState.currentChannel, c.channel);
        EXPECT_EQ(modalsClosed, c.modals);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(settingsLines, c.lines);
        // Success toasts carry msg as the title, an empty text, the success colour and icon 4.
        // Only ban, unban, guild_join and channel_update with its settings in front make one.
        ASSERT_EQ(toasts.size(), c.toastMs ? 1u : 0u);
        if (c.toastMs) {
            EXPECT_EQ(toasts[0].title, c.p.get("msg"));
            EXPECT_EQ(toasts[0].text, "");
            EXPECT_EQ(toasts[0].colour, kColourSuccess);
            EXPECT_EQ(toasts[0].icon, 4);
            EXPECT_EQ(toasts[0].durationMs, c.toastMs);
        }
    }
    // Only the profile case sets a bio, so me.bio still holds its "b" after the loop.
    EXPECT_EQ(clientState.me.bio, "b");
}

// Opening a direct message with call=1 leaves the server view (guild 0), selects channel 31 and
// joins voice in it.
TEST_F(StateDispatch, OkForADirectMessageAndAFriendRequest) {
    givenServer();
    clientState.currentGuild = 1;
    clientState.currentChannel = 11;
    dispatchPacket(answer("ok", "dm_open", "", {{"cid", "31"}, {"call", "1"}}));
    EXPECT_EQ(clientState.currentGuild, 0);
    EXPECT_EQ(clientState.currentChannel, 31);
    EXPECT_EQ(joinedVoice, Ids{31});

    // The friend-add answer empties slot 9 and confirms with a toast.
    setSlotText(9, "someone");
    dispatchPacket(answer("ok", "friend_add", "Friend request sent"));
    EXPECT_EQ(slotText(9), "");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].title, "Friend request sent");
}

// An error goes to a toast only when nothing is in front. With a modal or the channel settings in
// front it goes to the modal error line, and with the server or user settings in front to the
// settings line with ok=false.
TEST_F(StateDispatch, ErrorsGoWhereTheUserIsLooking) {
    const struct {
        const char* ctx;
        Front front;
        bool toast, settingsLine, modalLine;
    } cases[] = {
        {"kick", Front::Nothing, true, false, false},
        {"channel_update", Front::ChannelSettings, false, false, true},
        {"guild_create", Front::Modal, false, false, true},
        {"guild_update", Front::ServerSettings, false, true, false},
        {"change_password", Front::UserSettings, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ctx);
        front = c.front;
        toasts.clear();
        settingsLines.clear();
        modalErrors.clear();
        calls.clear();
        dispatchPacket(answer("error", c.ctx, "Not allowed"));
        ASSERT_EQ(toasts.size(), c.toast ? 1u : 0u);
        if (c.toast) {
            // Error toasts: a fixed title, the server's message as text, the danger colour, icon
            // 26 and 4500 ms.
            EXPECT_EQ(toasts[0].title, "Something went wrong");
            EXPECT_EQ(toasts[0].text, "Not allowed");
            EXPECT_EQ(toasts[0].colour, kColourDanger);
            EXPECT_EQ(toasts[0].icon, 26);
            EXPECT_EQ(toasts[0].durationMs, 4500);
        }
        using Lines = std::vector<std::pair<std::string, bool>>;
        EXPECT_EQ(settingsLines, (c.settingsLine ? Lines{{"Not allowed", false}} : Lines{}));
        EXPECT_EQ(modalErrors, c.modalLine ? std::vector<std::string>{"Not allowed"} : std::vector<std::string>{});
        // Every routed error also ends the settings loading state exactly once.
        EXPECT_EQ(calls, std::vector<std::string>{"loadingDone"});
    }
}

TEST_F(StateDispatch, ErrorsWithTheirOwnRules) {
    // A running file upload takes the message; without one the toast shows it.
    bool uploadRunning = true;
    // The hook returns whether a running upload took the message. Both "upload_chunk" and "upload"
    // go through it, and a toast appears only when it returns false.
    stateHooks.uploadFailed = [&](const std::string&) { return uploadRunning; };
    dispatchPacket(answer("error", "upload_chunk", "Too big"));
    EXPECT_TRUE(toasts.empty());
    uploadRunning = false;
    dispatchPacket(answer("error", "upload", "Too big"));
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, "Too big");

    // An "update" error clears authBusy and asks for the required update.
    authBusy = true;
    dispatchPacket(answer("error", "update", "Please update"));
    EXPECT_FALSE(authBusy);
    dispatchPacket(answer("error", "gif_search", "No GIFs today"));
    front = Front::Modal;
    dispatchPacket(answer("error", "stream_watch", "Stream ended"));
    // calls is never cleared in this test. Of the five errors only the last, stream_watch with a
    // modal in front, adds "loadingDone", after "stopWatching", and its message also reaches the
    // modal. The others are handled before the general routing.
    EXPECT_EQ(calls, (std::vector<std::string>{"updateRequired", "gif No GIFs today", "stopWatching", "loadingDone"}));
    EXPECT_EQ(modalErrors, std::vector<std::string>{"Stream ended"});

    // A refused voice join sends the view back to the voice channel the user is still in.
    givenServer();
    applyRecord(channel(13, 1, "voice", 2));
    clientState.voiceChannel = 12;
    clientState.currentGuild = 1;
    clientState.currentChannel = 13;
    // The refused join leaves the user in voice channel 12, so the view moves from channel 13 back
    // to it within server 1.
    dispatchPacket(answer("error", "voice_join", "No access"));
    EXPECT_EQ(clientState.currentChannel, 12);
    EXPECT_EQ(clientState.currentGuild, 1);
}

// During sign-in a login error sets authError and clears authBusy instead of showing a toast.
TEST_F(StateDispatch, SignInErrorsGoToTheSignInFlow) {
    setAuthStep(AuthStep::SignIn);
    authBusy = true;
    dispatchPacket(answer("error", "login", "Wrong password"));
    EXPECT_EQ(authError, "Wrong password");
    EXPECT_FALSE(authBusy);
    EXPECT_TRUE(toasts.empty());

    // A refused resume signs out: state, selection and own account go.
    givenServer();
    setAuthStep(AuthStep::SignedIn);
    clientState.currentGuild = 1;
    clientState.currentChannel = 11;
    // A refused resume signs out completely: auth returns to SignIn with the message, servers and
    // selection are cleared, and the own account goes back to uid 0 with status "online".
    dispatchPacket(answer("error", "resume", "Session expired"));
    EXPECT_EQ(authStep, AuthStep::SignIn);
    EXPECT_EQ(authError, "Session expired");
    EXPECT_TRUE(clientState.guilds.empty());
    EXPECT_EQ(clientState.currentGuild, 0);
    EXPECT_EQ(clientState.currentChannel, 0);
    EXPECT_EQ(clientState.me.uid, 0);
    EXPECT_EQ(clientState.me.status, "online");
    EXPECT_TRUE(toasts.empty());
}

// Wraps records in a "ready" packet.
struct StateReady : StateDispatch {
    Pkt ready(std::initializer_list<Pkt::Record> records) { return packet("ready", records); }
};

// "ready" replaces earlier state: the old guild 9 and the loaded profile go. The users left are
// the own "u" record and ann, two in all. With no remembered selection the lowest server id wins
// even though guild 2 comes first, and the window title ends with the display name "Mia".
TEST_F(StateReady, ReplacesTheStateAndSignsIn) {
    std::string title;
    stateHooks.setWindowTitle = [&](const std::string& t) { title = t; };
    applyRecord(guild(9, "Old"));
    clientState.profiles[7].loaded = true;
    dispatchPacket(ready({{{"k", "u"}, {"uid", "100"}, {"name", "me"}, {"display", "Mia"}, {"status", "online"}},
                          user(7, "ann"), guild(2, "B"), channel(21, 2, "text", 0), guild(1, "A"), channel(11, 1, "text", 0)}));
    EXPECT_EQ(authStep, AuthStep::SignedIn);
    EXPECT_FALSE(clientState.guilds.count(9));
    EXPECT_TRUE(clientState.profiles.empty());
    EXPECT_EQ(clientState.users.size(), 2u);
    EXPECT_EQ(clientState.currentGuild, 1);  // nothing remembered: the lowest server id
    EXPECT_EQ(clientState.currentChannel, 11);
    EXPECT_EQ(title, "Parlenza - Mia");
}

TEST_F(StateReady, RestoresTheView) {
    const struct {
        const char* name;
        int64_t guild, channel;
        bool withServers, channelStays;
        int64_t guildAfter, channelAfter;
    } cases[] = {
        {"channel of a server", 1, 12, true, true, 1, 12},
        {"channel deleted meanwhile", 1, 12, true, false, 1, 11},
        {"server gone, a DM remembered", 5, 31, true, true, 0, 31},
        {"DM gone, servers left", 0, 32, true, true, 1, 11},
        {"no servers, DM gone", 0, 32, false, true, 0, 0},
    };
    // Each case starts from a remembered selection and a fresh "ready". A remembered channel is
    // kept if it still exists; otherwise its server's first channel (11, position 0) is chosen. A
    // surviving DM keeps the view with guild 0, and with nothing left the selection is 0 and 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clientState.currentGuild = c.guild;
        clientState.currentChannel = c.channel;
        Pkt p("ready");
        if (c.withServers) {
            p.records = {guild(1, "A"), channel(11, 1, "text", 0), guild(2, "B"), channel(21, 2, "text", 0)};
            if (c.channelStays) p.records.push_back(channel(12, 1, "text", 1));
        }
        // DM 31 is present in every case, so only DM 32 can be gone.
        p.records.push_back(dm(31, 7));
        dispatchPacket(p);
        EXPECT_EQ(clientState.currentGuild, c.guildAfter);
        EXPECT_EQ(clientState.currentChannel, c.channelAfter);
    }
}

// After a reconnect, voice is torn down with false and channel 12 is joined again, but
// voiceChannel stays 0 until the server confirms. When the channel no longer exists it is torn
// down once more and not joined.
TEST_F(StateReady, RejoinsVoiceAfterAReconnect) {
    clientState.voiceChannel = 12;
    dispatchPacket(ready({guild(1, "A"), channel(12, 1, "voice")}));
    EXPECT_EQ(voiceTeardowns, std::vector<bool>{false});
    EXPECT_EQ(joinedVoice, Ids{12});
    EXPECT_EQ(clientState.voiceChannel, 0);  // until the server confirms the join

    clientState.voiceChannel = 12;
    dispatchPacket(ready({guild(1, "A")}));  // the channel is gone
    EXPECT_EQ(voiceTeardowns.size(), 2u);
    EXPECT_EQ(joinedVoice.size(), 1u);
}

// gameModePresence builds a presence packet only while game mode is on and the status is not
// already "dnd", and it keeps the custom status text.
TEST_F(StateReady, GameModePutsTheStatusBackToDoNotDisturb) {
    EXPECT_FALSE(gameModePresence());
    settings.game = true;
    clientState.me.status = "online";
    clientState.me.custom = "raiding";
    const auto p = gameModePresence();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->type, "presence");
    EXPECT_EQ(p->records, (std::vector<Pkt::Record>{{{"status", "dnd"}, {"custom", "raiding"}}}));

    // "ready" applies that status locally, so no second presence packet is built.
    dispatchPacket(ready({}));
    EXPECT_EQ(clientState.me.status, "dnd");
    EXPECT_FALSE(gameModePresence());  // once is enough
}

TEST_F(StateDispatch, ProfilesTypingAndLists) {
    // "mutual" is a comma-separated id list, so "3,8" counts two; banner and created are parsed as
    // numbers.
    dispatchPacket(packet("profile", {{{"uid", "7"}, {"name", "ann"}, {"display", "Ann"}, {"bio", "hi"}, {"pronouns", "she"},
                                       {"banner", "3"}, {"created", "1700000000"}, {"avatar", "f"}, {"mutual", "3,8"}}}));
    const Profile& pr = clientState.profiles.at(7);
    EXPECT_TRUE(pr.loaded);
    EXPECT_EQ(pr.display, "Ann");
    EXPECT_EQ(pr.pronouns, "she");
    EXPECT_EQ(pr.banner, 3);
    EXPECT_EQ(pr.created, 1700000000);
    EXPECT_EQ(pr.mutualCount, 2u);

    givenServer();
    int timers = 0;
    stateHooks.startTypingTimer = [&] { ++timers; };
    const int64_t before = tickMs();
    dispatchPacket(packet("typing", {{{"cid", "11"}, {"uid", "7"}}}));
    EXPECT_EQ(timers, 1);
    // Typing expires kTypingMs after receipt; the expiry is bounded by the tick count before and
    // after dispatch.
    const int64_t expiry = clientState.typing.at(11).at(7);
    EXPECT_GE(expiry, before + kTypingMs);
    EXPECT_LE(expiry, tickMs() + kTypingMs);

    std::vector<BanEntry> bans;
    std::vector<InviteEntry> invites;
    stateHooks.showBans = [&](const std::vector<BanEntry>& b) { bans = b; };
    stateHooks.showInvites = [&](const std::vector<InviteEntry>& i) { invites = i; };
    // The first record names the server; each later record is one ban, and a missing reason
    // becomes "".
    const Pkt banList = packet("bans", {{{"gid", "1"}}, {{"uid", "7"}, {"name", "ann"}, {"reason", "spam"}}, {{"uid", "8"}, {"name", "bob"}}});
    dispatchPacket(banList);  // the settings are closed: ignored
    EXPECT_TRUE(bans.empty());
    // Once server 1's settings are open, the same list is shown.
    editedGuild = 1;
    dispatchPacket(banList);
    ASSERT_EQ(bans.size(), 2u);
    EXPECT_EQ(bans[0].uid, 7);
    EXPECT_EQ(bans[0].reason, "spam");
    EXPECT_EQ(bans[1].name, "bob");
    EXPECT_EQ(bans[1].reason, "");
    // The "invites" list likewise skips its first record, leaving one entry.
    dispatchPacket(packet("invites", {{}, {{"code", "abcd1234"}, {"uid", "7"}, {"name", "ann"}, {"uses", "3"}, {"expires", "1700600000"}}}));
    ASSERT_EQ(invites.size(), 1u);
    EXPECT_EQ(invites[0].code, "abcd1234");
    EXPECT_EQ(invites[0].uses, 3);
    EXPECT_EQ(invites[0].expires, 1700600000);

    std::pair<int64_t, std::string> invite;
    stateHooks.openInviteModal = [&](int64_t g, const std::string& code) { invite = {g, code}; };
    dispatchPacket(packet("invite", {{{"code", "xyz9"}, {"gid", "1"}}}));
    EXPECT_EQ(invite, std::make_pair(int64_t(1), std::string("xyz9")));
}

// The export is saved where the chooser says, starting with the UTF-8 byte order mark and followed
// by the text as sent. Success closes one modal and shows a "Saved" toast naming the file with
// icon 24.
TEST_F(StateDispatch, TheDataExportIsSavedWithAByteOrderMark) {
    ScratchDir dir;
    std::optional<std::filesystem::path> choice = dir.path / "export.txt";
    std::string suggested;
    stateHooks.chooseExportFile = [&](const std::string& name) {
        suggested = name;
        return choice;
    };
    dispatchPacket(packet("export_data", {{{"text", "Account: me\n"}}}));
    EXPECT_EQ(suggested, "parlenza-data-export.txt");
    EXPECT_EQ(modalsClosed, 1);
    std::ifstream f(*choice, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(written, "\xEF\xBB\xBF" "Account: me\n");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].title, "Saved");
    EXPECT_NE(toasts[0].text.find("export.txt"), std::string::npos);
    EXPECT_EQ(toasts[0].icon, 24);

    // A folder that does not exist makes the write fail, which gives a second, error toast.
    choice = dir.path / "no-such-folder" / "export.txt";
    dispatchPacket(packet("export_data", {{{"text", "x"}}}));
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[1].title, "Something went wrong");
    EXPECT_EQ(toasts[1].text, "Couldn't write that file.");

    // An empty choice means the user cancelled: nothing is written and no toast appears.
    choice.reset();  // cancelled
    dispatchPacket(packet("export_data", {{{"text", "x"}}}));
    EXPECT_EQ(toasts.size(), 2u);
}

// None of these types is handled here, and matching is case-sensitive, as "Ready" shows. Channel
// 11 keeps its text type despite the voice record, no error toast appears despite ctx and msg, and
// authStep stays at its reset value, Resuming.
TEST_F(StateDispatch, TypesWithoutAHandlerAreDropped) {
    givenServer();
    const ClientState before = clientState;
    for (const char* type : {"msg", "history", "voice_ok", "update", "gifs", "va", "zzz", "", "Ready", "pong"})
        dispatchPacket(packet(type, {channel(11, 1, "voice"), {{"ctx", "x"}, {"msg", "y"}}}));
    EXPECT_EQ(clientState.channels.at(11).type, ChannelText);
    EXPECT_EQ(clientState.guilds.size(), before.guilds.size());
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(authStep, AuthStep::Resuming);
}

}  // namespace
