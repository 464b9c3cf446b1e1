// Packets from a hostile server through the client's dispatcher: whatever the records say, the
// client state stays usable (no crash), one packet grows it by at most a few entries per record,
// and the packets that describe state (sync, remove, guild, ready) give the same state when
// they arrive twice as when they arrive once.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dispatch/dispatch.h"
#include "net/pkt.h"
#include "state/client_state.h"
#include "state/permissions.h"

namespace {

// The first byte picks a type the dispatcher knows, so the fuzzer reaches the handlers.
const char* const kTypes[] = {"ready", "sync", "guild", "remove", "vs", "typing", "profile", "bans",
                              "invites", "invite", "ok", "error", "export_data", "hello_ok", "auth_ok",
                              "captcha", "need_verify", "code_sent", "uname", "totp_on", "logged_out"};

bool describesState(const char* type) {
    for (const char* t : {"sync", "remove", "guild", "ready"})
        if (std::strcmp(type, t) == 0) return true;
    return false;
}

// Entries in every table the dispatcher fills.
size_t stateEntries(const ClientState& s) {
    size_t n = s.users.size() + s.guilds.size() + s.channels.size() + s.roles.size() + s.relationships.size() +
               s.voiceStates.size() + s.profiles.size() + s.unreadChannels.size() + s.mentionCounts.size() +
               s.lastActivity.size() + s.lastChannelByGuild.size() + s.members.size() + s.typing.size();
    for (const auto& [gid, table] : s.members) n += table.size();
    for (const auto& [cid, table] : s.typing) n += table.size();
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    auto pkt = decodePkt(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    if (!pkt) return 0;
    pkt->type = kTypes[data[0] % (sizeof kTypes / sizeof *kTypes)];

    const size_t before = stateEntries(clientState);
    dispatchPacket(*pkt);
    // A record adds at most an entity, its member table and an unread mark.
    if (stateEntries(clientState) > before + 3 * pkt->records.size() + 4) __builtin_trap();

    if (describesState(pkt->type.c_str())) {
        const ClientState once = clientState;
        dispatchPacket(*pkt);
        if (!(clientState == once)) __builtin_trap();
    }

    // Read the state the way painters do.
    for (const auto& [gid, g] : clientState.guilds) {
        guildPerms(gid, clientState.me.uid);
        serverRoles(gid, true);
    }
    for (const auto& [cid, c] : clientState.channels) channelPerms(cid);
    if (data[0] & 0x80) clearState();
    return 0;
}
