// The sign-in state of the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/slot_text.h"  // the slots the sign-in forms use
#include "ui/picture.h"

enum class AuthStep { Resuming = 0, SignIn = 1, Register = 2, TwoFactor = 3, SignedIn = 4, VerifyEmail = 5, ResetPassword = 6 };

// What "hello_ok" announces about the server and about a newer client build.
struct ServerInfo {
    bool mail = false, gifs = false;
    std::string gifProvider;          // "klipy" or "giphy"
    int64_t updateVersion = 0;        // uv
    std::string updateSize, updateHash, updateNotes, updateFile;  // us, uh, un, uf
    bool updateRequired = false;      // req
};

struct UsernameCheck {
    std::string asked;     // last name asked about
    int result = 0;        // 0 none, 1 available, 2 taken
    std::string message;
};

extern AuthStep authStep;
extern int64_t authStepChangedAt;   // steady milliseconds of the last real step change
extern bool authBusy;
extern std::string authError, authInfo;
extern std::string authTicket;
extern std::string verifyEmail, resetEmail;
extern bool resetCodeSent;
extern std::string captchaId;
extern std::shared_ptr<Picture> captchaPicture;
extern int64_t captchaRequestedAt;  // steady milliseconds
extern UsernameCheck usernameCheck;
extern std::string sessionToken;
extern bool keepSignedIn;
extern ServerInfo serverInfo;
extern int phoneCountry;            // row of the country table, or -1
// The registration form's two checkboxes; kept for the whole run (sign-out leaves them).
extern bool ageConfirmed, termsAccepted;
extern std::string pendingEmail;    // new address of an e-mail change in progress

// What the flow asks of the rest of the program. Parts that do not exist yet stay empty.
struct AuthHooks {
    std::function<void()> repaint;
    std::function<void(int slot)> focusSlot;
    std::function<void()> clearClientState;      // sign-out: modals, popups, voice, composer
    std::function<void(const std::string& text, bool success)> settingsMessage;
    std::function<void(const std::string& secret, const std::string& uri)> openTotpSetup;
    std::function<void(const std::vector<std::string>& codes)> openRecoveryCodes;
    std::function<void()> totpTurnedOff;
    std::function<std::string()> regionCountryCode;  // the user's region, ISO 3166 two letters
};
extern AuthHooks authHooks;

// Back to the state of a fresh start (tests, and the sign-in defaults).
void resetAuthState();
