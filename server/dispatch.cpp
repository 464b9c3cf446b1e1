// Packet handlers by type.
#include <string_view>
#include <unordered_map>

#include "server/accounts/handlers.h"
#include "server/server.h"

namespace {

using Handler = void (*)(Server&, Conn&, const Pkt&);

void onPing(Server& s, Conn& c, const Pkt&) { sendPkt(s, c, Pkt("pong")); }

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
    };
    return table;
}

}  // namespace

void handlePacket(Server& s, Conn& c, const Pkt& p) {
    auto it = handlers().find(p.type);
    if (it != handlers().end()) {
        it->second(s, c, p);
        return;
    }
    Pkt err("error");
    err.set("ctx", p.type).set("msg", "That isn't supported by this server yet.");
    sendPkt(s, c, err);
}
