// Form submits and account-security requests: local checks first, then one request.
#include "net/net.h"
#include "session/auth.h"
#include "session/register_checks.h"
#include "base/slot_text.h"

namespace {

// Shared by the login and reset submits; the register check returns the same text from its own
// copy.
const char* const kNotConnected = "Not connected to the server yet.";
const char* const kNeedCaptcha = "Type the characters from the robot check picture.";
const char* const kNeedCode = "Enter the 6-digit code from the email.";

bool connected() { return Net::state() == Connected; }

// The repaint hook may be empty, so every submit goes through this guard instead of calling the
// hook directly.
void repaint() {
    if (authHooks.repaint) authHooks.repaint();
}

}  // namespace

// Checks run in order and only the first failure is shown: missing fields, then the connection,
// then the robot-check text. Only when all pass is the busy flag set and one login request sent,
// carrying the picture's id with the typed characters.
void submitLogin() {
    const std::string id = slotTrimmed(SlotLoginId), password = slotText(SlotLoginPassword);
    if (id.empty() || password.empty()) authError = "Enter your username or email and your password.";
    else if (!connected()) authError = kNotConnected;
    else if (slotTrimmed(SlotCaptcha).empty()) authError = kNeedCaptcha;
    else {
        authBusy = true;
        authError.clear();
        Pkt p("login");
        p.set("id", id).set("password", password).set("cap_id", captchaId).set("cap", slotTrimmed(SlotCaptcha));
        Net::send(p);
    }
    repaint();
}

// The parameters shadow the globals of the same name. A failed local check shows its message and
// sends nothing, leaving authBusy as it was.
void submitRegister(bool ageConfirmed, bool termsAccepted) {
    RegisterForm form;
    form.email = slotText(SlotRegEmail);
    form.username = slotText(SlotRegUsername);
    form.phone = slotText(SlotRegPhone);
    form.password = slotText(SlotRegPassword);
    form.confirmation = slotText(SlotRegConfirm);
    form.ageConfirmed = ageConfirmed;
    form.termsAccepted = termsAccepted;
    form.connected = connected();
    form.phoneCountry = phoneCountry;
    if (std::string failed = registerCheckMessage(form); !failed.empty()) {
        authError = failed;
        repaint();
        return;
    }
    // authBusy is set before the robot-check test and cleared again when that text is empty, so a
    // missing robot-check answer ends with authBusy false and an error.
    authBusy = true;
    authError.clear();
    if (slotTrimmed(SlotCaptcha).empty()) {
        authBusy = false;
        authError = kNeedCaptcha;
    } else {
        Pkt p("register");
        // E-mail and username go trimmed and the password as typed; the phone becomes "+", the
        // chosen country's dialling code and its digits, or empty.
        p.set("email", std::string(trimField(form.email))).set("username", std::string(trimField(form.username)));
        p.set("phone", phoneToSend(form.phone, phoneCountry)).set("password", form.password);
        // Both boxes were required by registerCheckMessage, so they always go as 1.
        p.set("tos", int32_t(1)).set("age", int32_t(1));
        p.set("cap_id", captchaId).set("cap", slotTrimmed(SlotCaptcha));
        Net::send(p);
    }
    repaint();
}

void submitVerifyEmail() {
    const std::string code = slotTrimmed(SlotVerifyCode);
    // Only the length is checked, so any six characters reach the server.
    if (code.size() != 6) {
        authError = kNeedCode;
    } else {
        authBusy = true;
        authError.clear();
        authInfo.clear();
        Net::send(Pkt("verify_email").set("ticket", authTicket).set("code", code));
    }
    repaint();
}

void resendCode() {
    authError.clear();
    // Sets no busy flag and checks no connection; it reuses the ticket of the pending
    // verification.
    Net::send(Pkt("resend_code").set("ticket", authTicket));
    repaint();
}

void submitTwoFactor() {
    const std::string code = slotTrimmed(SlotTwoFactorCode);
    // An empty code does nothing at all: no error, no repaint.
    if (code.empty()) return;
    authBusy = true;
    authError.clear();
    Net::send(Pkt("login2fa").set("ticket", authTicket).set("code", code));
    repaint();
}

// Two stages keyed on resetCodeSent: first the typed address needs an '@' and a begin request is
// sent; then the code length and matching passwords are checked and the reset goes out with
// resetEmail, not the typed address field.
void submitReset() {
    if (!connected()) {
        authError = kNotConnected;
    } else if (!resetCodeSent) {
        const std::string email = slotTrimmed(SlotResetEmail);
        if (email.find('@') == std::string::npos) {
            authError = "Enter the email address you signed up with.";
        } else {
            authBusy = true;
            authError.clear();
            Net::send(Pkt("pw_reset_begin").set("email", email));
        }
    } else {
        const std::string code = slotTrimmed(SlotResetCode);
        if (code.size() != 6) {
            authError = kNeedCode;
        } else if (slotText(SlotResetPassword) != slotText(SlotResetConfirm)) {
            authError = "The passwords don't match.";
        } else {
            authBusy = true;
            authError.clear();
            authInfo.clear();
            Pkt p("pw_reset");
            p.set("email", resetEmail).set("code", code).set("new", slotText(SlotResetPassword));
            Net::send(p);
        }
    }
    repaint();
}

void forgotPassword() {
    // Always starts at the address stage; a login id holding an '@' is copied into the reset
    // address so it needn't be typed twice.
    resetCodeSent = false;
    if (const std::string id = slotTrimmed(SlotLoginId); id.find('@') != std::string::npos)
        setSlotText(SlotResetEmail, id);
    setAuthStep(AuthStep::ResetPassword);
}

void useDifferentEmail() {
    authInfo.clear();
    authError.clear();
    // Clearing resetCodeSent sends the next submitReset back to its address stage.
    resetCodeSent = false;
    if (authHooks.focusSlot) authHooks.focusSlot(SlotResetEmail);
    repaint();
}

void usernameEdited() {
    // Drops the shown answer as soon as the name changes; usernameCheckDue decides later whether
    // to ask again.
    usernameCheck.result = 0;
    usernameCheck.message.clear();
}

void usernameCheckDue() {
    const std::string name = slotTrimmed(SlotRegUsername);
    if (name == usernameCheck.asked) {
        // Back to the name asked last: its answer was dropped by the edit, so the next check
        // of it asks again.
        usernameCheck.asked.clear();
        return;
    }
    // Names under two characters are never asked about, and nothing is sent offline. Storing asked
    // makes the next call with the same name clear it instead of sending again.
    if (name.size() < 2 || !connected()) return;
    usernameCheck.asked = name;
    Net::send(Pkt("username_check").set("username", name));
}

// The account-security requests do no local checks, not even of the connection, and touch no busy
// or error state.
void changePassword(const std::string& current, const std::string& next, const std::string& code) {
    Net::send(Pkt("change_password").set("password", current).set("new", next).set("code", code));
}

void changeEmail(const std::string& email, const std::string& password, const std::string& code) {
    Net::send(Pkt("change_email").set("email", email).set("password", password).set("code", code));
}

void changeEmailConfirm(const std::string& code) { Net::send(Pkt("change_email_confirm").set("code", code)); }

void totpBegin() { Net::send(Pkt("totp_begin")); }

void totpEnable(const std::string& code) { Net::send(Pkt("totp_enable").set("code", code)); }

void totpDisable(const std::string& password, const std::string& code) {
    Net::send(Pkt("totp_disable").set("password", password).set("code", code));
}
