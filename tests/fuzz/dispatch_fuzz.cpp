// Packets from a hostile server through the client's dispatcher: whatever the records say, the
// client state stays usable (no crash, no unbounded growth from one packet).
#include <cstddef>
#include <cstdint>

#include "net/pkt.h"
#include "state/client_state.h"
#include "state/dispatch.h"
#include "state/permissions.h"

namespace {

// The first byte picks a type the dispatcher knows, so the fuzzer reaches the handlers.
const char* const kTypes[] = {"ready", "sync", "guild", "remove", "vs", "typing", "profile", "bans",
                              "invites", "invite", "ok", "error", "export_data", "hello_ok", "auth_ok",
                              "captcha", "need_verify", "code_sent", "uname", "totp_on", "logged_out"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    auto pkt = decodePkt(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    if (!pkt) return 0;
    pkt->type = kTypes[data[0] % (sizeof kTypes / sizeof *kTypes)];
    dispatchPacket(*pkt);
    // Read the state the way painters do.
    for (const auto& [gid, g] : clientState.guilds) {
        guildPerms(gid, clientState.me.uid);
        serverRoles(gid, true);
    }
    for (const auto& [cid, c] : clientState.channels) channelPerms(cid);
    if (data[0] & 0x80) clearState();
    return 0;
}
