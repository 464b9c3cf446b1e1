// Packet handlers by type.
#include <string_view>
#include <unordered_map>

#include "server/accounts/handlers.h"
#include "server/community/fanout.h"
#include "server/community/handlers.h"
#include "server/files/handlers.h"
#include "server/messages/handlers.h"
#include "server/server.h"

namespace {

using Handler = void (*)(Server&, Conn&, const Pkt&);

// Answers every ping with an empty "pong" and ignores whatever the packet carries.
void onPing(Server& s, Conn& c, const Pkt&) { sendPkt(s, c, Pkt("pong")); }

// The table is a function-local static, built on the first call and shared afterwards. Its keys
// are views of string literals, which last for the whole program, so the map stores no copies of
// the text. "invites_list" and "invites_get" reach the same handler.
const std::unordered_map<std::string_view, Handler>& handlers() {
    static const std::unordered_map<std::string_view, Handler> table = {
        {"ping", onPing},
        {"hello", onHello},
        {"resume", onResume},
        {"captcha_new", onCaptchaNew},
        {"register", onRegister},
        {"username_check", onUsernameCheck},
        {"verify_email", onVerifyEmail},
        {"resend_code", onResendCode},
        {"login", onLogin},
        {"login2fa", onLogin2fa},
        {"pw_reset_begin", onPwResetBegin},
        {"pw_reset", onPwReset},
        {"logout", onLogout},
        {"change_password", onChangePassword},
        {"change_email", onChangeEmail},
        {"change_email_confirm", onChangeEmailConfirm},
        {"totp_begin", onTotpBegin},
        {"totp_enable", onTotpEnable},
        {"totp_disable", onTotpDisable},
        {"guild_create", onGuildCreate},
        {"guild_join", onGuildJoin},
        {"guild_update", onGuildUpdate},
        {"guild_welcome", onGuildWelcome},
        {"guild_badge", onGuildBadge},
        {"guild_official", onGuildOfficial},
        {"guild_leave", onGuildLeave},
        {"guild_delete", onGuildDelete},
        {"transfer", onTransfer},
        {"channel_create", onChannelCreate},
        {"channel_update", onChannelUpdate},
        {"channel_move", onChannelMove},
        {"channel_order", onChannelOrder},
        {"channel_delete", onChannelDelete},
        {"role_create", onRoleCreate},
        {"role_update", onRoleUpdate},
        {"role_move", onRoleMove},
        {"role_order", onRoleOrder},
        {"role_delete", onRoleDelete},
        {"member_roles", onMemberRoles},
        {"kick", onKick},
        {"ban", onBan},
        {"unban", onUnban},
        {"invite_create", onInviteCreate},
        {"invite_revoke", onInviteRevoke},
        {"invites_list", onInvitesList},
        {"invites_get", onInvitesList},
        {"invite_info", onInviteInfo},
        {"bans_list", onBansList},
        {"friend_add", onFriendAdd},
        {"friend_accept", onFriendAccept},
        {"friend_remove", onFriendRemove},
        {"block", onBlock},
        {"dm_open", onDmOpen},
        {"profile_get", onProfileGet},
        {"profile", onProfile},
        {"set_avatar", onSetAvatar},
        {"set_banner_img", onSetBannerImg},
        {"badges_set", onBadgesSet},
        {"presence", onPresence},
        {"export", onExport},
        {"delete_account", onDeleteAccount},
        {"upload_begin", onUploadBegin},
        {"upload_chunk", onUploadChunk},
        {"upload_abort", onUploadAbort},
        {"file_get", onFileGet},
        {"msg_send", onMsgSend},
        {"msg_edit", onMsgEdit},
        {"msg_delete", onMsgDelete},
        {"pin", onPin},
        {"pins_get", onPinsGet},
        {"history", onHistory},
        {"ack", onAck},
        {"typing", onTyping},
    };
    return table;
}

}  // namespace

// A known type runs its handler and then flushPresence, which happens after every handled packet
// whatever the handler did. An unknown type gets an "error" packet instead, and flushPresence is
// skipped.
void handlePacket(Server& s, Conn& c, const Pkt& p) {
    auto it = handlers().find(p.type);
    if (it != handlers().end()) {
        it->second(s, c, p);
        flushPresence(s);
        return;
    }
    Pkt err("error");
    // ctx echoes the unknown type so the client can match the error to the request it sent.
    err.set("ctx", p.type).set("msg", "That isn't supported by this server yet.");
    sendPkt(s, c, err);
}
