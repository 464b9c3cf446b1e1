// The table of incoming packet types and the small handlers.
#include "dispatch/dispatch.h"

#include <string_view>
#include <unordered_map>

#include "session/auth.h"
#include "state/client_state.h"
#include "state/data_export.h"
#include "state/id_list.h"
#include "state/records.h"
#include "state/server_lists.h"
#include "state/state_hooks.h"
#include "state/typing.h"

namespace {

using Handler = void (*)(const Pkt&);

void toSignIn(const Pkt& p) { handleAuthPacket(p); }

void onSync(const Pkt& p) {
    for (const auto& r : p.records) applyRecord(r);
    askRepaint();
    askRepaintPopups();
}

void onRemove(const Pkt& p) {
    for (const auto& r : p.records) removeRecord(r);
    askRepaint();
}

void onVoiceStates(const Pkt& p) {
    for (const auto& r : p.records) applyRecord(r);
    askRepaint();
}

void onTyping(const Pkt& p) {
    noteTyping(toInt(p.get("cid")), toInt(p.get("uid")), tickMs());
    if (stateHooks.startTypingTimer) stateHooks.startTypingTimer();
    askRepaint();
}

void onProfile(const Pkt& p) {
    const int64_t uid = toInt(p.get("uid"));
    if (uid == 0) return;
    Profile& pr = clientState.profiles[uid];
    pr.loaded = true;
    pr.name = p.get("name");
    pr.display = p.get("display");
    pr.bio = p.get("bio");
    pr.pronouns = p.get("pronouns");
    pr.banner = toInt(p.get("banner"));
    pr.created = toInt(p.get("created"));
    pr.avatar = p.get("avatar");
    pr.mutualCount = decodeIdList(p.get("mutual")).size();
    askRepaintPopups();
}

// The lists belong to the server settings screen; without it open they have nowhere to go.
bool serverSettingsOpen() { return stateHooks.editedGuild && stateHooks.editedGuild() != 0; }

void onBans(const Pkt& p) {
    if (!serverSettingsOpen()) return;
    if (stateHooks.showBans) stateHooks.showBans(decodeBans(p));
    askRepaint();
}

void onInvites(const Pkt& p) {
    if (!serverSettingsOpen()) return;
    if (stateHooks.showInvites) stateHooks.showInvites(decodeInvites(p));
    askRepaint();
}

void onInvite(const Pkt& p) {
    if (stateHooks.openInviteModal) stateHooks.openInviteModal(toInt(p.get("gid")), p.get("code"));
}

// Attachment upload, voice, call, stream, update and GIF packets get their handlers
// with the features that own them; until then they are dropped like unknown types.
const std::unordered_map<std::string_view, Handler>& handlers() {
    static const std::unordered_map<std::string_view, Handler> table = {
        {"pong", [](const Pkt&) {}},
        {"hello_ok", toSignIn},
        {"captcha", toSignIn},
        {"need_verify", toSignIn},
        {"code_sent", toSignIn},
        {"need_2fa", toSignIn},
        {"auth_ok", toSignIn},
        {"uname", toSignIn},
        {"totp_setup", toSignIn},
        {"totp_on", toSignIn},
        {"totp_off", toSignIn},
        {"logged_out", toSignIn},
        {"account_deleted", toSignIn},
        {"ready", handleReady},
        {"sync", onSync},
        {"guild", replaceGuild},
        {"remove", onRemove},
        {"vs", onVoiceStates},
        {"typing", onTyping},
        {"profile", onProfile},
        {"bans", onBans},
        {"invites", onInvites},
        {"invite", onInvite},
        {"ok", handleOk},
        {"error", handleError},
        {"export_data", [](const Pkt& p) { saveDataExport(p.get("text")); }},
        {"file_data", handleFileData},
        {"file_err", handleFileErr},
        {"upload_ready", handleUploadReady},
        {"upload_done", handleUploadDone},
        {"msg", handleMessageEvent},
        {"msg_update", handleMessageEvent},
        {"msg_del", handleMessageEvent},
        {"history", handleMessageEvent},
        {"pins", handleMessageEvent},
        {"invite_info", handleMessageEvent},
    };
    return table;
}

}  // namespace

void dispatchPacket(const Pkt& p) {
    auto it = handlers().find(p.type);
    if (it != handlers().end()) it->second(p);
}
