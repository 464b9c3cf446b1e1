// Server requests.
#include "net/net.h"
#include "base/text.h"
#include "state/client_state.h"
#include "state/id_list.h"
#include "requests/requests.h"
#include "state/state_hooks.h"

namespace {

// Booleans are sent as the integer 1 or 0.
int32_t flag(bool on) { return on ? 1 : 0; }

// Starts a packet of the given type with the guild id under gid. Most builders in this file extend
// it.
Pkt byGuild(const char* type, int64_t guildId) { return Pkt(type).set("gid", guildId); }

}  // namespace

// The name and the join code below are trimmed of surrounding spaces before sending.
Pkt guildCreatePkt(std::string_view name) { return Pkt("guild_create").set("name", std::string(trimSpace(name))); }
void guildCreate(std::string_view name) { Net::send(guildCreatePkt(name)); }

Pkt guildJoinPkt(std::string_view code) { return Pkt("guild_join").set("code", std::string(trimSpace(code))); }
void guildJoin(std::string_view code) { Net::send(guildJoinPkt(code)); }

Pkt guildUpdatePkt(int64_t guildId, const std::string& name, const std::string& desc) {
    return byGuild("guild_update", guildId).set("name", name).set("desc", desc);
}
void guildUpdate(int64_t guildId, const std::string& name, const std::string& desc) {
    Net::send(guildUpdatePkt(guildId, name, desc));
}

// Sends a guild_update that resends the cached name and description unchanged and adds the icon.
// An unknown guild sends the fields of a default Guild. Example: a cached name "A" with desc "x"
// gives name "A", desc "x" and icon fileId.
Pkt guildIconPkt(int64_t guildId, const std::string& fileId) {
    auto g = clientState.guilds.find(guildId);
    const Guild current = g == clientState.guilds.end() ? Guild{} : g->second;
    return guildUpdatePkt(guildId, current.name, current.desc).set("icon", fileId);
}
void guildIcon(int64_t guildId, const std::string& fileId) { Net::send(guildIconPkt(guildId, fileId)); }

Pkt guildWelcomePkt(int64_t guildId, const Guild& edited) {
    Pkt p = byGuild("guild_welcome", guildId);
    // Auto roles go as one joined list. The join settings and the leave settings each carry an on
    // flag, a channel and a message.
    p.set("ar", joinIds(edited.autoRoles));
    p.set("jon", flag(edited.joinOn)).set("jcid", edited.joinChannel).set("jmsg", edited.joinMessage);
    p.set("lon", flag(edited.leaveOn)).set("lcid", edited.leaveChannel).set("lmsg", edited.leaveMessage);
    return p;
}
void guildWelcome(int64_t guildId, const Guild& edited) { Net::send(guildWelcomePkt(guildId, edited)); }

Pkt guildBadgePkt(int64_t guildId, int64_t badge) { return byGuild("guild_badge", guildId).set("badge", badge); }
void guildBadge(int64_t guildId, int64_t badge) { Net::send(guildBadgePkt(guildId, badge)); }

// Asks for the opposite of the cached official state. An unknown guild counts as not official, so
// the request turns it on.
Pkt guildOfficialPkt(int64_t guildId) {
    auto g = clientState.guilds.find(guildId);
    const bool official = g != clientState.guilds.end() && g->second.official;
    return byGuild("guild_official", guildId).set("on", flag(!official));
}
void toggleOfficial(int64_t guildId) {
    const Pkt p = guildOfficialPkt(guildId);
    Net::send(p);
    // The builder's own on field is read back, so the modal closes only when the request turns
    // official on.
    if (p.get("on") == "1") askCloseModal();
}

Pkt guildLeavePkt(int64_t guildId) { return byGuild("guild_leave", guildId); }
void guildLeave(int64_t guildId) { Net::send(guildLeavePkt(guildId)); }

Pkt guildDeletePkt(int64_t guildId) { return byGuild("guild_delete", guildId); }
void guildDelete(int64_t guildId) { Net::send(guildDeletePkt(guildId)); }

Pkt transferPkt(int64_t guildId, int64_t userId) { return byGuild("transfer", guildId).set("uid", userId); }
void transfer(int64_t guildId, int64_t userId) {
    Net::send(transferPkt(guildId, userId));
    // Transferring also closes the open modal after sending.
    askCloseModal();
}
