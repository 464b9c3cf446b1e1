// Removal records and whole-server replacement.
#include "state/records.h"
#include "tests/native/state_fixture.h"

namespace {

using Ids = std::vector<int64_t>;

// Two servers, a DM and two users in voice; every test below starts from this set.
struct StateRemoval : StateTest {
    // Server 1 "Alpha": text 11 and 12, voice 13; server 2: text 21; a DM 31; roles and members.
    void SetUp() override {
        // The base SetUp must run first: it resets the globals and installs the hooks these
        // records may call.
        StateTest::SetUp();
        for (const auto& r : {guild(1, "Alpha"), channel(11, 1, "text", 0), channel(12, 1, "text", 1),
                              channel(13, 1, "voice", 2), role(4, 1, 0, 0, true), role(5, 1, 0, 1), member(1, kMe, "5"),
                              member(1, 7), guild(2, "Beta"), channel(21, 2), role(6, 2, 0, 0, true), member(2, kMe), dm(31, 7),
                              voice(7, 13), voice(8, 21)})
            applyRecord(r);
    }
    // A removal record carries only the kind and the one id field that names the entity.
    static Pkt::Record removal(const char* k, const char* key, int64_t id) { return {{"k", k}, {key, std::to_string(id)}}; }
    // Ids in the table's iteration order; the expectations below list them ascending.
    Ids channelIds() {
        Ids ids;
        for (const auto& [id, c] : clientState.channels) ids.push_back(id);
        return ids;
    }
};

// Removing the server that holds voiceChannel ends voice with sound, drops the server's roles,
// members and channels with their unread marks and mention counts, returns home, and shows one
// toast naming the server.
TEST_F(StateRemoval, RemovingTheServerTheUserTalksInEndsVoiceAndGoesHome) {
    clientState.voiceChannel = 13;
    clientState.currentGuild = 1;
    clientState.currentChannel = 12;
    clientState.unreadChannels = {11, 21, 31};
    clientState.mentionCounts = {{11, 1}, {21, 1}};

    removeRecord(removal("g", "gid", 1));
    EXPECT_EQ(clientState.voiceChannel, 0);
    EXPECT_EQ(voiceTeardowns, std::vector<bool>{true});
    EXPECT_FALSE(clientState.guilds.count(1));
    EXPECT_FALSE(clientState.members.count(1));
    EXPECT_FALSE(clientState.roles.count(4) || clientState.roles.count(5));
    EXPECT_TRUE(clientState.roles.count(6));
    EXPECT_EQ(channelIds(), (Ids{21, 31}));  // the DM and the other server stay
    EXPECT_EQ(clientState.unreadChannels, (std::set<int64_t>{21, 31}));
    // Only 21's mention count survives; 11's went with its channel.
    EXPECT_EQ(clientState.mentionCounts.size(), 1u);
    EXPECT_EQ(clientState.currentGuild, 0);
    EXPECT_EQ(clientState.currentChannel, 0);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].title, "Server removed");
    EXPECT_EQ(toasts[0].text, "You're no longer in Alpha.");
    EXPECT_EQ(toasts[0].durationMs, 4500);

    // Removing it again, or a server never known: no toast, nothing else changes.
    removeRecord(removal("g", "gid", 1));
    removeRecord(removal("g", "gid", 99));
    EXPECT_EQ(toasts.size(), 1u);
    // Only Beta remains, so the repeat and the unknown id removed nothing more.
    EXPECT_EQ(clientState.guilds.size(), 1u);
}

// Voice in 13 and the view on server 1 are untouched when server 2 goes.
TEST_F(StateRemoval, RemovingAnotherServerLeavesVoiceAndViewAlone) {
    clientState.voiceChannel = 13;
    clientState.currentGuild = 1;
    clientState.currentChannel = 11;
    removeRecord(removal("g", "gid", 2));
    EXPECT_EQ(clientState.voiceChannel, 13);
    EXPECT_TRUE(voiceTeardowns.empty());
    EXPECT_EQ(clientState.currentGuild, 1);
    EXPECT_EQ(clientState.currentChannel, 11);
}

// Removing the channel on screen drops its unread mark and typing entries, then opens the first
// text channel left in the same server, which the hook reports.
TEST_F(StateRemoval, RemovingTheChannelOnScreenOpensTheFirstTextChannel) {
    clientState.currentGuild = 1;
    clientState.currentChannel = 11;
    clientState.unreadChannels = {11};
    clientState.typing[11][7] = 1;
    removeRecord(removal("c", "cid", 11));
    EXPECT_FALSE(clientState.channels.count(11));
    EXPECT_TRUE(clientState.unreadChannels.empty());
    EXPECT_TRUE(clientState.typing.empty());
    EXPECT_EQ(clientState.currentChannel, 12);
    EXPECT_EQ(opened, Ids{12});

    // The last text channel goes: nothing to open.
    removeRecord(removal("c", "cid", 12));
    // With no text channel left the view goes to 0 without a channelOpened call, unlike
    // selectGuild, which reports 0.
    EXPECT_EQ(clientState.currentChannel, 0);
    EXPECT_EQ(opened, Ids{12});
}

// Losing the voice channel ends voice but leaves the channel on screen alone, so nothing is
// opened.
TEST_F(StateRemoval, RemovingTheVoiceChannelEndsVoice) {
    clientState.voiceChannel = 13;
    clientState.currentGuild = 1;
    clientState.currentChannel = 11;
    removeRecord(removal("c", "cid", 13));
    EXPECT_EQ(clientState.voiceChannel, 0);
    EXPECT_EQ(voiceTeardowns.size(), 1u);
    EXPECT_EQ(clientState.currentChannel, 11);
    EXPECT_TRUE(opened.empty());
}

TEST_F(StateRemoval, MembersRelationshipsAndRoles) {
    int64_t selected = 5;
    // The two role hooks hold a selection; removing a role clears it only when it is that role.
    stateHooks.selectedRole = [&] { return selected; };
    stateHooks.selectRole = [&](int64_t r) { selected = r; };
    applyRecord({{"k", "f"}, {"uid", "7"}, {"state", "friend"}});

    removeRecord({{"k", "m"}, {"gid", "1"}, {"uid", "7"}});
    // A removal for an unknown server must not create an empty entry.
    removeRecord({{"k", "m"}, {"gid", "9"}, {"uid", "7"}});  // unknown server
    EXPECT_EQ(clientState.members.at(1).size(), 1u);
    EXPECT_FALSE(clientState.members.count(9));
    removeRecord({{"k", "f"}, {"uid", "7"}});
    EXPECT_TRUE(clientState.relationships.empty());

    removeRecord({{"k", "r"}, {"rid", "4"}});  // not the selected role
    EXPECT_EQ(selected, 5);
    removeRecord({{"k", "r"}, {"rid", "5"}});
    EXPECT_EQ(selected, 0);
    EXPECT_FALSE(clientState.roles.count(4) || clientState.roles.count(5));
    EXPECT_EQ(clientState.members.at(1).at(kMe).roles, Ids{5});  // lists keep the id; lookups skip it
}

TEST_F(StateRemoval, AGuildPacketReplacesTheServer) {
    // The first record names the server; whatever of its channels, roles, members and voice states
    // the packet lacks is dropped, the records it holds are applied, and other servers stay.
    clientState.currentGuild = 1;
    clientState.currentChannel = 11;
    clientState.unreadChannels = {11, 12};
    // Channel 11 (on screen) and role 5 are gone; 12 and 13 stay; a new channel 14 and role 9.
    replaceGuild(packet("guild", {{{"gid", "1"}},
                                  guild(1, "Alpha"),
                                  channel(12, 1, "text", 1),
                                  channel(13, 1, "voice", 2),
                                  channel(14, 1, "text", 0),
                                  role(4, 1, 0, 0, true),
                                  role(9, 1, 0, 1),
                                  member(1, kMe, "9"),
                                  voice(7, 13)}));
    EXPECT_EQ(channelIds(), (Ids{12, 13, 14, 21, 31}));
    // 11 lost its mark with its channel; 12 keeps its own.
    EXPECT_EQ(clientState.unreadChannels, std::set<int64_t>{12});
    EXPECT_FALSE(clientState.roles.count(5));
    EXPECT_TRUE(clientState.roles.count(9));
    EXPECT_TRUE(clientState.roles.count(6));  // another server's role
    EXPECT_EQ(clientState.members.at(1).size(), 1u);  // member 7 was not in the packet
    EXPECT_EQ(clientState.members.at(2).size(), 1u);
    EXPECT_EQ(clientState.voiceStates.size(), 2u);   // 7 again in 13, 8 in another server
    EXPECT_EQ(clientState.currentChannel, 14);       // the new first text channel
    EXPECT_EQ(opened, Ids{14});
}

TEST_F(StateRemoval, AGuildPacketWithoutTheVoiceChannelEndsVoice) {
    // Voice is in 13, which this packet lacks, so voice ends and user 7's state there goes; 8's
    // state in server 2 stays.
    clientState.voiceChannel = 13;
    clientState.currentGuild = 2;
    clientState.currentChannel = 21;
    replaceGuild(packet("guild", {{{"gid", "1"}}, channel(11, 1)}));
    EXPECT_EQ(channelIds(), (Ids{11, 21, 31}));
    EXPECT_EQ(clientState.voiceChannel, 0);
    EXPECT_EQ(voiceTeardowns.size(), 1u);
    EXPECT_FALSE(clientState.voiceStates.count(7));
    EXPECT_TRUE(clientState.voiceStates.count(8));
    EXPECT_EQ(clientState.currentChannel, 21);  // another server is on screen
    EXPECT_TRUE(opened.empty());

    // A packet that names no server changes nothing.
    replaceGuild(packet("guild", {{{"name", "x"}}, channel(77, 1)}));
    // The channel record after the nameless header is not applied either.
    EXPECT_FALSE(clientState.channels.count(77));
}

}  // namespace
