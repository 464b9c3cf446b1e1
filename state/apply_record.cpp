// Decoding entity records into the client state.
#include "state/client_state.h"
#include "state/id_list.h"
#include "state/records.h"
#include "state/state_hooks.h"

namespace {

const std::string& field(const Pkt::Record& r, std::string_view key) { return recordGet(r, key); }
int64_t num(const Pkt::Record& r, std::string_view key) { return toInt(recordGet(r, key)); }
bool flag(const Pkt::Record& r, std::string_view key) { return recordGet(r, key) == "1"; }

int channelTypeOf(const std::string& t) {
    if (t == "dm") return ChannelDm;
    if (t == "voice") return ChannelVoice;
    if (t == "category") return ChannelCategory;
    return ChannelText;
}

void applyUser(const Pkt::Record& r, int64_t uid) {
    User& u = clientState.users[uid];
    u.name = field(r, "name");
    u.display = field(r, "display");
    u.status = field(r, "status");
    u.custom = field(r, "custom");
    u.avatar = field(r, "avatar");
    u.act = field(r, "act");
    u.bannerImage = field(r, "bimg");
    u.badges = num(r, "badges");
    u.bannerColour = r.count("bcol") ? num(r, "bcol") : -1;

    Me& me = clientState.me;
    if (uid != me.uid) return;
    me.display = u.display;
    // The server shows an invisible user as offline; the own choice stays.
    if (u.status != "offline") me.status = u.status;
    me.custom = u.custom;
    me.avatar = u.avatar;
    me.bannerImage = u.bannerImage;
    me.bannerColour = u.bannerColour;
    if (r.count("earned")) {
        me.earnedBadges = num(r, "earned");
        me.hiddenBadges = num(r, "bh");
        me.founder = flag(r, "founder");
    }
}

void applyGuild(const Pkt::Record& r, int64_t gid) {
    Guild& g = clientState.guilds[gid];
    g.name = field(r, "name");
    g.owner = num(r, "owner");
    g.desc = field(r, "desc");
    g.icon = field(r, "icon");
    g.badge = num(r, "badge");
    g.official = flag(r, "def");
    g.autoRoles = decodeIdList(field(r, "ar"));
    g.joinOn = flag(r, "jon");
    g.joinChannel = num(r, "jcid");
    g.joinMessage = field(r, "jmsg");
    g.leaveOn = flag(r, "lon");
    g.leaveChannel = num(r, "lcid");
    g.leaveMessage = field(r, "lmsg");
    g.created = num(r, "created");
}

void applyChannel(const Pkt::Record& r, int64_t cid) {
    Channel& c = clientState.channels[cid];
    c.guild = num(r, "gid");
    c.name = field(r, "name");
    c.type = channelTypeOf(field(r, "type"));
    c.peer = num(r, "peer");
    c.topic = field(r, "topic");
    c.slow = num(r, "slow");
    c.parent = num(r, "parent");
    c.pos = num(r, "pos");
    c.priv = flag(r, "priv");
    c.roles = decodeIdList(field(r, "roles"));
    c.readOnly = flag(r, "ro");
    c.perms = num(r, "perms");
    c.last = num(r, "last");
    c.ack = num(r, "ack");
    const bool textLike = c.type == ChannelText || c.type == ChannelDm;
    if (textLike && c.ack < c.last && cid != clientState.currentChannel) clientState.unreadChannels.insert(cid);
}

void applyRole(const Pkt::Record& r, int64_t rid) {
    Role& role = clientState.roles[rid];
    role.guild = num(r, "gid");
    role.name = field(r, "name");
    role.color = num(r, "color");
    role.perms = num(r, "perms");
    role.pos = num(r, "pos");
    role.hoist = flag(r, "hoist");
    role.isDefault = flag(r, "def");
    role.icon = num(r, "icon");
}

void applyMember(const Pkt::Record& r) {
    const int64_t gid = num(r, "gid"), uid = num(r, "uid");
    if (gid == 0 || uid == 0) return;
    Member& m = clientState.members[gid][uid];
    m.roles = decodeIdList(field(r, "roles"));
    m.joined = num(r, "joined");
}

// Stores or removes the voice state; a leave for another channel than the stored one is stale.
void applyVoiceState(const Pkt::Record& r, int64_t uid) {
    auto& states = clientState.voiceStates;
    const int64_t cid = num(r, "cid");
    auto it = states.find(uid);
    const int64_t before = it == states.end() ? 0 : it->second.channel;
    int64_t after = 0;
    if (field(r, "on") == "0") {
        if (it == states.end() || it->second.channel != cid) return;
        states.erase(it);
    } else {
        VoiceState& v = states[uid];
        v.channel = cid;
        v.mute = flag(r, "mute");
        v.deaf = flag(r, "deaf");
        v.serverMute = flag(r, "smute");
        v.streaming = flag(r, "stream");
        after = cid;
    }
    if (stateHooks.voiceStateChanged) stateHooks.voiceStateChanged(uid, before, after);
}

}  // namespace

void applyRecord(const Pkt::Record& r) {
    const std::string& k = field(r, "k");
    if (k == "m") return applyMember(r);
    const std::string_view idKey = k == "u" || k == "f" || k == "v" ? "uid"
                                   : k == "g"                       ? "gid"
                                   : k == "c"                       ? "cid"
                                   : k == "r"                       ? "rid"
                                                                    : "";
    if (idKey.empty()) return;
    const int64_t id = num(r, idKey);
    if (id == 0) return;
    if (k == "u") applyUser(r, id);
    else if (k == "g") applyGuild(r, id);
    else if (k == "c") applyChannel(r, id);
    else if (k == "r") applyRole(r, id);
    else if (k == "f") clientState.relationships[id] = field(r, "state");
    else applyVoiceState(r, id);
}
