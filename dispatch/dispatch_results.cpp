// "ok" and "error": the generic answers to requests, told apart by "ctx", the request type.
#include <initializer_list>
#include <string_view>

#include "session/auth.h"
#include "state/client_state.h"
#include "dispatch/dispatch.h"
#include "state/navigation.h"
#include "requests/file_transfer.h"
#include "requests/requests.h"
#include "state/state_hooks.h"
#include "base/slot_text.h"

namespace {


bool oneOf(std::string_view ctx, std::initializer_list<std::string_view> names) {
    for (auto n : names)
        if (ctx == n) return true;
    return false;
}

Front front() { return stateHooks.front ? stateHooks.front() : Front::Nothing; }
int64_t editedGuild() { return stateHooks.editedGuild ? stateHooks.editedGuild() : 0; }

void settingsMessage(const std::string& text, bool success) {
    if (authHooks.settingsMessage) authHooks.settingsMessage(text, success);
}

// Ids an answer names arrive as entities first; an answer naming an unknown one opens nothing.
void openKnownChannel(int64_t channelId) {
    if (findChannel(channelId)) openChannel(channelId);
}

// The message goes where the user is looking.
void placeError(const std::string& msg) {
    switch (front()) {
    case Front::Nothing: askErrorToast(msg); break;
    case Front::UserSettings:
    case Front::ServerSettings: settingsMessage(msg, false); break;
    default:
        if (stateHooks.modalError) stateHooks.modalError(msg);
    }
    if (stateHooks.settingsLoadingDone) stateHooks.settingsLoadingDone();
}

}  // namespace

void handleOk(const Pkt& p) {
    ClientState& s = clientState;
    const std::string& ctx = p.get("ctx");
    const std::string& msg = p.get("msg");
    if (oneOf(ctx, {"change_password", "change_email", "pw_reset"})) {
        handleAuthPacket(p);
    } else if (oneOf(ctx, {"guild_create", "guild_join"})) {
        askCloseAskingDialog(ctx);
        if (const int64_t gid = toInt(p.get("gid")); s.guilds.count(gid)) selectGuild(gid);
    } else if (ctx == "channel_create") {
        askCloseAskingDialog(ctx);
        if (p.get("type") == "text") openKnownChannel(toInt(p.get("cid")));
    } else if (ctx == "dm_open") {
        const int64_t cid = toInt(p.get("cid"));
        if (findChannel(cid)) {
            s.currentGuild = 0;
            openChannel(cid);
            if (p.get("call") == "1" && stateHooks.joinVoice) stateHooks.joinVoice(cid);
        }
    } else if (ctx == "profile") {
        s.me.bio = p.get("bio");
        s.me.pronouns = p.get("pronouns");
        s.me.banner = toInt(p.get("banner"));
        settingsMessage(msg, true);
    } else if (ctx == "friend_add") {
        clearSlot(SlotFriendName);
    } else if (ctx == "role_create") {
        if (editedGuild() != 0 && stateHooks.selectRole) stateHooks.selectRole(toInt(p.get("rid")));
    } else if (ctx == "invite_delete") {
        if (const int64_t gid = editedGuild()) invitesGet(gid);
    } else if (oneOf(ctx, {"guild_update", "role_update", "channel_update"})) {
        settingsMessage(msg, true);
        if (ctx == "channel_update" && front() == Front::ChannelSettings) {
            if (stateHooks.closeChannelSettings) stateHooks.closeChannelSettings();
            askToast({msg, "", kColourSuccess, 4, 2200});
        }
    } else if (oneOf(ctx, {"kick", "ban"})) {
        if (stateHooks.closeBanDialog) stateHooks.closeBanDialog();
    }
    const bool quiet = oneOf(ctx, {"change_password", "change_email", "pw_reset", "profile", "guild_update",
                                   "role_update", "channel_update", "role_create"});
    if (!quiet && !msg.empty()) askToast({msg, "", kColourSuccess, 4, 2600});
    askRepaint();
}

void handleError(const Pkt& p) {
    ClientState& s = clientState;
    const std::string& ctx = p.get("ctx");
    const std::string& msg = p.get("msg");
    if (oneOf(ctx, {"resume", "login", "register", "verify_email", "resend_code", "pw_reset_begin", "pw_reset",
                    "login2fa"})) {
        handleAuthPacket(p);
        return;
    }
    if (ctx == "update") {
        if (stateHooks.updateRequired) stateHooks.updateRequired();
        authBusy = false;
    } else if (ctx == "gif_search") {
        if (stateHooks.gifSearchFailed) stateHooks.gifSearchFailed(msg);
    } else if (oneOf(ctx, {"upload_begin", "upload_chunk", "upload"})) {
        if (!(stateHooks.uploadFailed && stateHooks.uploadFailed(msg))) {
            dropBlobUploads(blobUploads);  // no file upload took it: it belongs to the pictures
            askErrorToast(msg);
        }
    } else {
        if (ctx == "stream_watch" && stateHooks.stopWatchingStream) stateHooks.stopWatchingStream();
        if (ctx == "voice_join" && s.voiceChannel != 0 && s.currentChannel != s.voiceChannel) {
            // The failed join left a voice room on screen; go back to the one the user is in.
            const Channel* shown = findChannel(s.currentChannel);
            if (shown && shown->type == ChannelVoice) {
                s.currentGuild = voiceGuild();
                openChannel(s.voiceChannel);
            }
        }
        placeError(msg);
    }
    askRepaint();
}
