// The server's answers to the sign-in flow and the account-security requests.
#include <string_view>
#include <unordered_map>

#include "net/net.h"
#include "session/auth.h"
#include "session/country_table.h"
#include "session/session_store.h"
#include "state/client_state.h"
#include "base/slot_text.h"

namespace {

// Applies the server's sign-in and account-security packets to the shared session state.
// handleAuthPacket dispatches each packet by type to one handler and returns false for types it
// does not handle. The "ok" and "error" handlers also branch on the packet's ctx and return false
// for contexts outside their list. Handlers change authStep, authError, authInfo, authBusy and the
// edit slots. They reach the UI only through the optional authHooks callbacks, and each callback
// is checked before it is called.
void repaint() {
    if (authHooks.repaint) authHooks.repaint();
}

void settingsMessage(const std::string& text, bool success) {
    if (authHooks.settingsMessage) authHooks.settingsMessage(text, success);
}

void onHelloOk(const Pkt& p) {
    // A flag is on only when its value is exactly "1".
    serverInfo.mail = p.get("mail") == "1";
    serverInfo.gifs = p.get("gifs") == "1";
    // Any provider other than "klipy", including a missing one, falls back to giphy.
    serverInfo.gifProvider = p.get("gifp") == "klipy" ? "klipy" : "giphy";
    // A newer build, kept for the update check.
    serverInfo.updateVersion = toInt(p.get("uv"));
    serverInfo.updateSize = p.get("us");
    serverInfo.updateHash = p.get("uh");
    serverInfo.updateNotes = p.get("un");
    serverInfo.updateFile = p.get("uf");
    serverInfo.updateRequired = p.get("req") == "1";
    // A fresh picture is requested only while a step that shows the robot check is open.
    if (authStep == AuthStep::SignIn || authStep == AuthStep::Register) requestCaptcha();
    // The server's country code wins. Otherwise only an unset country (-1) is filled, from the
    // region hook or else "US", so an earlier pick survives a later greeting.
    if (int row = countryByCode(p.get("cc")); row >= 0) {
        phoneCountry = row;
    } else if (phoneCountry == -1) {
        const std::string region = authHooks.regionCountryCode ? authHooks.regionCountryCode() : "";
        row = countryByCode(region);
        phoneCountry = row >= 0 ? row : countryByCode("US");
    }
}

void onCaptcha(const Pkt& p) {
    captchaId = p.get("id");
    captchaPicture = decodePicture(p.get("img"));
    repaint();
}

void onNeedVerify(const Pkt& p) {
    authTicket = p.get("ticket");
    verifyEmail = p.get("email");
    // The code slot is cleared so that an earlier code does not linger in the new step.
    clearSlot(SlotVerifyCode);
    setAuthStep(AuthStep::VerifyEmail);
    authInfo = "We sent a 6-digit code to " + verifyEmail + ".";
}

void onNeedTwoFactor(const Pkt& p) {
    authTicket = p.get("ticket");
    clearSlot(SlotTwoFactorCode);
    setAuthStep(AuthStep::TwoFactor);
}

void onAuthOk(const Pkt& p) {
    Me& a = clientState.me;
    a.uid = toInt(p.get("uid"));
    a.name = p.get("name");
    a.display = p.get("display");
    a.email = p.get("email");
    a.phone = p.get("phone");
    a.totp = p.get("totp") == "1";
    a.status = p.get("status");
    a.custom = p.get("custom");
    a.bio = p.get("bio");
    a.pronouns = p.get("pronouns");
    a.banner = toInt(p.get("banner"));
    a.created = toInt(p.get("created"));
    // The stored token is replaced only by a non-empty one, and it is saved with the host and port
    // only when keepSignedIn is set.
    if (const std::string& token = p.get("token"); !token.empty()) {
        sessionToken = token;
        if (keepSignedIn) saveSessionToken(sessionToken, Net::host(), Net::port());
    }
    // Only the password and code slots are wiped; the login id, username and e-mail stay.
    for (int slot : {SlotLoginPassword, SlotRegPassword, SlotRegConfirm, SlotTwoFactorCode, SlotVerifyCode,
                     SlotResetPassword, SlotResetConfirm})
        clearSlot(slot);
    repaint();
}

void onUname(const Pkt& p) {
    if (p.get("username") != slotTrimmed(SlotRegUsername)) return;  // answer for an older name
    // "1" maps to 1 (available) and any other value maps to 2; usernameNote draws either result.
    usernameCheck.result = p.get("ok") == "1" ? 1 : 2;
    usernameCheck.message = p.get("msg");
    repaint();
}

void onCodeSent(const Pkt& p) {
    const std::string& ctx = p.get("ctx");
    if (ctx == "verify") {
        authBusy = false;
        authError.clear();
        authInfo = "We sent a new code to " + verifyEmail + ".";
    } else if (ctx == "reset") {
        resetEmail = p.get("email");
        resetCodeSent = true;
        // A new reset code starts with empty code and password fields.
        for (int slot : {SlotResetCode, SlotResetPassword, SlotResetConfirm}) clearSlot(slot);
        authBusy = false;
        authError.clear();
        authInfo = "If " + resetEmail + " belongs to an account, a code is on its way. Check spam too.";
        if (authHooks.focusSlot) authHooks.focusSlot(SlotResetCode);
    } else if (ctx == "change_email") {
        // The change_email context reports to the settings page through its hook and leaves
        // authBusy and the auth messages alone.
        pendingEmail = p.get("email");
        settingsMessage("We sent a code to " + pendingEmail + ". Enter it below to finish.", true);
    }
    // The repaint runs even for a ctx matching none of the branches.
    repaint();
}

bool onOk(const Pkt& p) {
    const std::string& ctx = p.get("ctx");
    if (ctx == "pw_reset") {
        for (int slot : {SlotResetCode, SlotResetPassword, SlotResetConfirm}) clearSlot(slot);
        // Clearing the flag means the next reset starts again at the e-mail phase; the user is
        // sent to sign-in with the server's message as information.
        resetCodeSent = false;
        setAuthStep(AuthStep::SignIn);
        authInfo = p.get("msg");
    } else if (ctx == "change_password") {
        settingsMessage(p.get("msg"), true);
    } else if (ctx == "change_email") {
        clientState.me.email = p.get("email");
        pendingEmail.clear();
        settingsMessage(p.get("msg"), true);
    } else {
        // There is no repaint here, so another handler can take the packet.
        return false;
    }
    repaint();
    return true;
}

bool onError(const Pkt& p) {
    const std::string& ctx = p.get("ctx");
    const std::string& msg = p.get("msg");
    if (ctx == "login" || ctx == "register") {
        requestCaptcha();  // every failed attempt costs the picture
        authBusy = false;
        authError = msg;
    } else if (ctx == "login2fa") {
        authBusy = false;
        authError = msg;
        // A message containing "again" sends the user back to sign-in. The error is set again
        // after the step change, so this message is the one shown there.
        if (msg.find("again") != std::string::npos) {
            setAuthStep(AuthStep::SignIn);
            authError = msg;
        }
    } else if (ctx == "resume") {
        // A failed resume signs out and carries the server's message.
        signOut(msg);
    } else if (ctx == "verify_email" || ctx == "resend_code" || ctx == "pw_reset_begin" || ctx == "pw_reset") {
        authBusy = false;
        authError = msg;
        authInfo.clear();
        // Of these contexts, only verify_email with "Sign in again" in its message changes the
        // step.
        if (ctx == "verify_email" && msg.find("Sign in again") != std::string::npos) {
            setAuthStep(AuthStep::SignIn);
            authError = msg;
        }
    } else {
        return false;
    }
    repaint();
    return true;
}

void onTotpOn(const Pkt& p) {
    clientState.me.totp = true;
    std::vector<std::string> codes;
    // Records without a code are skipped.
    for (const auto& r : p.records)
        if (const std::string& c = recordGet(r, "code"); !c.empty()) codes.push_back(c);
    if (authHooks.openRecoveryCodes) authHooks.openRecoveryCodes(codes);
}

}  // namespace

bool handleAuthPacket(const Pkt& p) {
    const std::string& t = p.type;
    if (t == "hello_ok") onHelloOk(p);
    else if (t == "captcha") onCaptcha(p);
    else if (t == "need_verify") onNeedVerify(p);
    else if (t == "need_2fa") onNeedTwoFactor(p);
    else if (t == "auth_ok") onAuthOk(p);
    else if (t == "uname") onUname(p);
    else if (t == "code_sent") onCodeSent(p);
    else if (t == "ok") return onOk(p);
    else if (t == "error") return onError(p);
    else if (t == "totp_setup") {
        if (authHooks.openTotpSetup) authHooks.openTotpSetup(p.get("secret"), p.get("uri"));
    } else if (t == "totp_on") onTotpOn(p);
    else if (t == "totp_off") {
        clientState.me.totp = false;
        if (authHooks.totpTurnedOff) authHooks.totpTurnedOff();
    } else if (t == "logged_out") signOut("");
    else if (t == "account_deleted") signOut("Your account and its data were deleted.");
    else return false;
    return true;
}
