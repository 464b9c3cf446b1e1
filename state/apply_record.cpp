// Decoding entity records into the client state.
#include "net/record_fields.h"
#include "state/client_state.h"
#include "state/id_list.h"
#include "state/records.h"
#include "state/state_hooks.h"

namespace {

// flag is true only for the exact text "1"; "true" or "2" read as false.
const std::string& field(const Pkt::Record& r, std::string_view key) { return recordGet(r, key); }
int64_t num(const Pkt::Record& r, std::string_view key) { return toInt(recordGet(r, key)); }
bool flag(const Pkt::Record& r, std::string_view key) { return recordGet(r, key) == "1"; }

// Any type text other than DM, voice or category, including an empty one, becomes a text channel.
int channelTypeOf(const std::string& t) {
    if (t == rec::typeDm) return ChannelDm;
    if (t == rec::typeVoice) return ChannelVoice;
    if (t == rec::typeCategory) return ChannelCategory;
    return ChannelText;
}

void applyUser(const Pkt::Record& r, int64_t uid) {
    // operator[] creates the entry for an unknown id, so every user record leaves the user in the
    // map.
    User& u = clientState.users[uid];
    // The directory revision is bumped when the name changes or was empty, which includes an entry
    // just created here.
    if (u.name != field(r, rec::name) || u.name.empty()) touchUserDirectory();
    u.name = field(r, rec::name);
    u.display = field(r, rec::display);
    u.status = field(r, rec::status);
    u.custom = field(r, rec::custom);
    u.avatar = field(r, rec::avatar);
    u.act = field(r, rec::activity);
    u.bannerImage = field(r, rec::bannerImage);
    u.badges = num(r, rec::badges);
    // A missing banner colour key stores -1, kept apart from a present value of 0.
    u.bannerColour = r.count(rec::bannerColour) ? num(r, rec::bannerColour) : -1;

    Me& me = clientState.me;
    // The rest runs only for the signed-in user's own record, copying the profile fields into me.
    if (uid != me.uid) return;
    me.display = u.display;
    // The server shows an invisible user as offline; the own choice stays.
    if (u.status != "offline") me.status = u.status;
    me.custom = u.custom;
    me.avatar = u.avatar;
    me.bannerImage = u.bannerImage;
    me.bannerColour = u.bannerColour;
    // Earned, hidden and founder are updated together and only when the earned key is present, so
    // a record without it keeps the previous values.
    if (r.count(rec::earned)) {
        me.earnedBadges = num(r, rec::earned);
        me.hiddenBadges = num(r, rec::hiddenBadges);
        me.founder = flag(r, rec::founder);
    }
}

void applyGuild(const Pkt::Record& r, int64_t gid) {
    Guild& g = clientState.guilds[gid];
    // Each record replaces every guild field rather than merging into the stored one.
    g.name = field(r, rec::name);
    g.owner = num(r, rec::owner);
    g.desc = field(r, rec::desc);
    g.icon = field(r, rec::icon);
    g.badge = num(r, rec::badge);
    g.official = flag(r, rec::official);
    g.autoRoles = decodeIdList(field(r, rec::autoRoles));
    g.joinOn = flag(r, rec::joinOn);
    g.joinChannel = num(r, rec::joinChannel);
    g.joinMessage = field(r, rec::joinMessage);
    g.leaveOn = flag(r, rec::leaveOn);
    g.leaveChannel = num(r, rec::leaveChannel);
    g.leaveMessage = field(r, rec::leaveMessage);
    g.created = num(r, rec::created);
}

void applyChannel(const Pkt::Record& r, int64_t cid) {
    Channel& c = clientState.channels[cid];
    c.guild = num(r, rec::gid);
    c.name = field(r, rec::name);
    c.type = channelTypeOf(field(r, rec::type));
    c.peer = num(r, rec::peer);
    c.topic = field(r, rec::topic);
    c.slow = num(r, rec::slow);
    c.parent = num(r, rec::parent);
    c.pos = num(r, rec::pos);
    c.priv = flag(r, rec::priv);
    c.roles = decodeIdList(field(r, rec::roles));
    c.readOnly = flag(r, rec::readOnly);
    c.perms = num(r, rec::perms);
    c.last = num(r, rec::last);
    c.ack = num(r, rec::ack);
    // Only text and DM channels count as unread, never the one being viewed: ack 10 and last 12 on
    // another channel marks it unread. Nothing here removes a channel from the unread set.
    const bool textLike = c.type == ChannelText || c.type == ChannelDm;
    if (textLike && c.ack < c.last && cid != clientState.currentChannel) clientState.unreadChannels.insert(cid);
}

void applyRole(const Pkt::Record& r, int64_t rid) {
    Role& role = clientState.roles[rid];
    role.guild = num(r, rec::gid);
    role.name = field(r, rec::name);
    role.color = num(r, rec::color);
    role.perms = num(r, rec::perms);
    role.pos = num(r, rec::pos);
    role.hoist = flag(r, rec::hoist);
    role.isDefault = flag(r, rec::isDefault);
    role.icon = num(r, rec::icon);
}

void applyMember(const Pkt::Record& r) {
    const int64_t gid = num(r, rec::gid), uid = num(r, rec::uid);
    // Members are keyed by guild and then user; a record missing either id is dropped.
    if (gid == 0 || uid == 0) return;
    Member& m = clientState.members[gid][uid];
    m.roles = decodeIdList(field(r, rec::roles));
    m.joined = num(r, rec::joined);
}

// Stores or removes the voice state; a leave for another channel than the stored one is stale.
void applyVoiceState(const Pkt::Record& r, int64_t uid) {
    auto& states = clientState.voiceStates;
    const int64_t cid = num(r, rec::cid);
    auto it = states.find(uid);
    const int64_t before = it == states.end() ? 0 : it->second.channel;
    int64_t after = 0;
    // Only the exact text "0" means leaving; any other text stores a voice state.
    if (field(r, rec::on) == "0") {
        // A leave for a user with no stored state, or naming another channel than the stored one,
        // changes nothing and fires no hook.
        if (it == states.end() || it->second.channel != cid) return;
        states.erase(it);
    } else {
        VoiceState& v = states[uid];
        v.channel = cid;
        v.mute = flag(r, rec::mute);
        v.deaf = flag(r, rec::deaf);
        v.serverMute = flag(r, rec::serverMute);
        v.streaming = flag(r, rec::stream);
        after = cid;
    }
    // The hook gets the old and new channel with 0 for none: a move from 5 to 7 reports (uid, 5,
    // 7), a leave from 5 reports (uid, 5, 0).
    if (stateHooks.voiceStateChanged) stateHooks.voiceStateChanged(uid, before, after);
}

}  // namespace

void applyRecord(const Pkt::Record& r) {
    const std::string& k = field(r, rec::kind);
    // Member records carry two ids, so they are handled before the single-id lookup.
    if (k == rec::kindMember) return applyMember(r);
    // User, relation and voice records are keyed by uid; an unknown kind gives an empty key and is
    // ignored.
    const std::string_view idKey = k == rec::kindUser || k == rec::kindRelation || k == rec::kindVoice ? rec::uid
                                   : k == rec::kindGuild                                              ? rec::gid
                                   : k == rec::kindChannel                                            ? rec::cid
                                   : k == rec::kindRole                                               ? rec::rid
                                                                                                      : "";
    if (idKey.empty()) return;
    const int64_t id = num(r, idKey);
    // A zero id is dropped for every kind.
    if (id == 0) return;
    if (k == rec::kindUser) applyUser(r, id);
    else if (k == rec::kindGuild) applyGuild(r, id);
    else if (k == rec::kindChannel) applyChannel(r, id);
    else if (k == rec::kindRole) applyRole(r, id);
    else if (k == rec::kindRelation) clientState.relationships[id] = field(r, rec::state);
    else applyVoiceState(r, id);
}
