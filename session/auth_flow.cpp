// Sign-in state, step changes, the greeting and local sign-out.
#include <chrono>

#include "net/net.h"
#include "requests/file_transfer.h"
#include "session/auth.h"
#include "session/session_store.h"
#include "state/client_state.h"
#include "ui/scroll.h"
#include "base/slot_text.h"

// The flow starts in Resuming. onNetState moves it to SignIn when no stored token exists.
AuthStep authStep = AuthStep::Resuming;
int64_t authStepChangedAt = 0;
bool authBusy = false;
std::string authError, authInfo, authTicket, verifyEmail, resetEmail;
bool resetCodeSent = false;
std::string captchaId;
std::shared_ptr<Picture> captchaPicture;
int64_t captchaRequestedAt = 0;
UsernameCheck usernameCheck;
std::string sessionToken;
bool keepSignedIn = false;
ServerInfo serverInfo;
int phoneCountry = -1;
bool ageConfirmed = false;
bool termsAccepted = false;
std::string pendingEmail;
AuthHooks authHooks;

namespace {

// The connection count last greeted. 0 means none since the last reset.
int gGreetedConnection = 0;

int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The field to focus for each step. The reset step depends on its stage, and -1 means no focus.
int firstSlotOf(AuthStep step) {
    switch (step) {
    case AuthStep::SignIn: return SlotLoginId;
    case AuthStep::Register: return SlotRegEmail;
    case AuthStep::TwoFactor: return SlotTwoFactorCode;
    case AuthStep::VerifyEmail: return SlotVerifyCode;
    case AuthStep::ResetPassword: return resetCodeSent ? SlotResetCode : SlotResetEmail;
    default: return -1;
    }
}

}  // namespace

void resetAuthState() {
    authStep = AuthStep::Resuming;
    authStepChangedAt = 0;
    ageConfirmed = false;
    termsAccepted = false;
    authBusy = false;
    authError.clear();
    authInfo.clear();
    authTicket.clear();
    verifyEmail.clear();
    resetEmail.clear();
    resetCodeSent = false;
    captchaId.clear();
    captchaPicture.reset();
    captchaRequestedAt = 0;
    usernameCheck = {};
    sessionToken.clear();
    keepSignedIn = false;
    serverInfo = {};
    phoneCountry = -1;
    clientState.me = {};
    pendingEmail.clear();
    // Clearing the greeted count makes the next onNetState greet again, even on the same
    // connection.
    gGreetedConnection = 0;
    for (int i = 0; i < kSlotCount; ++i) clearSlot(i);
}

void setAuthStep(AuthStep step) {
    if (step != authStep) {
        authStep = step;
        // The new step's card rises into place, from the top of the screen.
        authStepChangedAt = steadyMs();
        resetScroll(ScrollSignIn);
        authBusy = false;
        authError.clear();
        authInfo.clear();
        // Entering SignIn or Register asks for a new captcha. requestCaptcha does nothing while
        // disconnected.
        if (step == AuthStep::SignIn || step == AuthStep::Register) requestCaptcha();
    }
    // The focus moves to the step's first field even when the step stays.
    if (int slot = firstSlotOf(step); slot >= 0 && authHooks.focusSlot) authHooks.focusSlot(slot);
    if (authHooks.repaint) authHooks.repaint();
}

void requestCaptcha() {
    if (Net::state() != Connected) return;
    captchaRequestedAt = steadyMs();
    // The old answer is wiped, because it belonged to the previous picture.
    clearSlot(SlotCaptcha);
    Net::send(Pkt("captcha_new"));
}

void onNetState() {
    downloadsOnNetState(fileStore, Net::state() == Connected, Net::connectionCount());
    // hello goes out once per connection count, so repeated notifications for the same connection
    // do not greet twice.
    if (Net::state() == Connected && Net::connectionCount() != gGreetedConnection) {
        gGreetedConnection = Net::connectionCount();
        Pkt hello("hello");
        hello.set("client", "Parlenza/2.0").set("ver", int32_t(9));
        Net::send(hello);
        // The stored token is read for this host and port only when none is held in memory.
        if (sessionToken.empty()) sessionToken = loadSessionToken(Net::host(), Net::port());
        if (!sessionToken.empty()) {
            Net::send(Pkt("resume").set("token", sessionToken));
            // With a token, the Resuming step is shown unless already signed in, so a reconnect
            // keeps the signed-in screen.
            if (authStep != AuthStep::SignedIn) setAuthStep(AuthStep::Resuming);
        } else if (authStep == AuthStep::Resuming || authStep == AuthStep::SignedIn) {
            // Without a token, only Resuming and SignedIn fall back to SignIn. A form in progress
            // on another step stays.
            setAuthStep(AuthStep::SignIn);
        }
    }
    // Every connection change clears the busy flag, whether or not it greeted.
    authBusy = false;
    if (authHooks.repaint) authHooks.repaint();
}

void signOut(const std::string& message) {
    sessionToken.clear();
    // Saving an empty token replaces the stored sign-in for this server.
    saveSessionToken({}, Net::host(), Net::port());
    clearState();
    clientState.me = {};
    clientState.currentGuild = clientState.currentChannel = 0;
    if (authHooks.clearClientState) authHooks.clearClientState();
    clearSlot(SlotLoginPassword);
    setAuthStep(AuthStep::SignIn);
    // The message is set after setAuthStep, because changing step clears authError.
    if (!message.empty()) authError = message;
}

void logout(bool everywhere) {
    Pkt p("logout");
    // The "all" field is sent only for a sign-out on every device.
    if (everywhere) p.set("all", int32_t(1));
    Net::send(p);
    signOut(everywhere ? "You signed out on all devices." : "");
}
