// Removal records and whole-server replacement.
#include <algorithm>
#include <set>

#include "net/record_fields.h"
#include "state/client_state.h"
#include "state/navigation.h"
#include "state/records.h"
#include "state/state_hooks.h"

namespace {

int64_t num(const Pkt::Record& r, std::string_view key) { return toInt(recordGet(r, key)); }

// The ids are collected first because the callers then call forgetChannel, which erases entries
// from the map this loop walks.
std::vector<int64_t> guildChannels(int64_t guildId) {
    std::vector<int64_t> ids;
    for (const auto& [id, c] : clientState.channels)
        if (c.guild == guildId && c.type != ChannelDm) ids.push_back(id);
    return ids;
}

void eraseGuildRoles(int64_t guildId) {
    std::erase_if(clientState.roles, [&](const auto& kv) { return kv.second.guild == guildId; });
}

// After the channel on screen disappeared: its server's first text channel, or none.
void replaceLostChannel(int64_t guildId) {
    // The new channel goes through openChannel, so its unread state is cleared and it is
    // remembered; with no text channel, currentChannel is set to 0 directly, without the
    // channelOpened hook.
    if (int64_t first = firstTextChannel(guildId)) openChannel(first);
    else clientState.currentChannel = 0;
}

void removeGuild(int64_t gid) {
    ClientState& s = clientState;
    auto g = s.guilds.find(gid);
    const bool known = g != s.guilds.end();
    // The name is copied before the erase, because the toast at the end needs it after g has
    // become invalid.
    const std::string name = known ? g->second.name : "";
    // Voice is left while the channels still exist, because voiceGuild looks the channel up; after
    // forgetChannel it would read 0 and the connection would stay.
    if (s.voiceChannel != 0 && voiceGuild() == gid) leaveVoiceLocal(true);
    if (known) s.guilds.erase(g);
    s.members.erase(gid);
    eraseGuildRoles(gid);
    for (int64_t cid : guildChannels(gid)) forgetChannel(cid);
    // goHome runs after the tables are emptied, so openChannel(0) and the hooks already see the
    // server gone.
    if (s.currentGuild == gid) goHome();
    // An id the client never knew still has its tables cleaned, but no toast is shown for it.
    if (known) askToast({"Server removed", "You're no longer in " + name + ".", kColourWarning, 0, 4500});
}

void removeChannel(int64_t cid) {
    ClientState& s = clientState;
    const Channel* c = findChannel(cid);
    const int64_t gid = c ? c->guild : 0;
    // Voice teardown, like the gid lookup above it, comes before forgetChannel erases the channel.
    if (s.voiceChannel != 0 && s.voiceChannel == cid) leaveVoiceLocal(true);
    forgetChannel(cid);
    if (s.currentChannel == cid) replaceLostChannel(gid);
}

}  // namespace

void removeRecord(const Pkt::Record& r) {
    ClientState& s = clientState;
    const std::string& k = recordGet(r, rec::kind);
    if (k == rec::kindGuild) {
        removeGuild(num(r, rec::gid));
    } else if (k == rec::kindChannel) {
        removeChannel(num(r, rec::cid));
    } else if (k == rec::kindMember) {
        // find() rather than operator[], so removing a member never creates an empty member table
        // for an unknown server.
        if (auto table = s.members.find(num(r, rec::gid)); table != s.members.end()) table->second.erase(num(r, rec::uid));
    } else if (k == rec::kindRelation) {
        s.relationships.erase(num(r, rec::uid));
    } else if (k == rec::kindRole) {
        const int64_t rid = num(r, rec::rid);
        s.roles.erase(rid);
        // The role editor's selection is reset only when it points at the removed role; rid 0 is
        // excluded because selectedRole reports 0 for no selection.
        if (rid != 0 && stateHooks.selectedRole && stateHooks.selectedRole() == rid && stateHooks.selectRole)
            stateHooks.selectRole(0);
    }
}

void replaceGuild(const Pkt& p) {
    ClientState& s = clientState;
    const int64_t gid = toInt(p.get("gid"));
    if (gid == 0) return;
    const std::vector<int64_t> before = guildChannels(gid);
    // Checked against the channels held before the update, because the replacement may drop the
    // voice channel.
    const bool voiceHere = s.voiceChannel != 0 && std::find(before.begin(), before.end(), s.voiceChannel) != before.end();

    eraseGuildRoles(gid);
    s.members.erase(gid);
    const std::set<int64_t> beforeSet(before.begin(), before.end());
    // Voice states in any of the old channels are dropped, and the incoming records can add them
    // back.
    std::erase_if(s.voiceStates, [&](const auto& kv) { return beforeSet.count(kv.second.channel) > 0; });

    // Channels named in the packet are not forgotten, so their unread marks, mentions, activity
    // and typing survive; only the others lose them before the records are applied.
    std::set<int64_t> kept;
    for (size_t i = 1; i < p.records.size(); ++i)
        if (recordGet(p.records[i], rec::kind) == rec::kindChannel) kept.insert(toInt(recordGet(p.records[i], rec::cid)));
    for (int64_t cid : before)
        if (!kept.count(cid)) forgetChannel(cid);

    for (size_t i = 1; i < p.records.size(); ++i) applyRecord(p.records[i]);

    // The check waits until the records are applied, because the voice channel may be among them.
    if (voiceHere && !findChannel(s.voiceChannel)) leaveVoiceLocal(true);
    // Only when this server is on screen and a channel is open; the friends page (0) is left
    // alone.
    if (s.currentGuild == gid && s.currentChannel != 0 && !findChannel(s.currentChannel)) replaceLostChannel(gid);
    askRepaint();
}
