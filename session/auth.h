// The sign-in flow: greeting, sign-in, registration, verification, two-factor, reset,
// account-security requests and local sign-out. User-interface thread only.
#pragma once

#include <string>

#include "net/pkt.h"
#include "session/auth_state.h"

// On every connection change: greet a new connection and resume a stored sign-in.
void onNetState();

void setAuthStep(AuthStep step);
void requestCaptcha();
void signOut(const std::string& message);

// Form actions.
void submitLogin();
void submitRegister(bool ageConfirmed, bool termsAccepted);
void submitVerifyEmail();
void resendCode();
void submitTwoFactor();
void submitReset();             // first or second stage, after resetCodeSent
void forgotPassword();          // the "Forgot password?" link
void useDifferentEmail();       // back to the first reset stage

// Registration username: an edit resets the result; the check is due 450 ms after the last.
void usernameEdited();
void usernameCheckDue();

// Account security (settings screens).
void logout(bool everywhere);
void changePassword(const std::string& current, const std::string& next, const std::string& code);
void changeEmail(const std::string& email, const std::string& password, const std::string& code);
void changeEmailConfirm(const std::string& code);
void totpBegin();
void totpEnable(const std::string& code);
void totpDisable(const std::string& password, const std::string& code);

// The server's answers to the sign-in flow, handed over by dispatchPacket (dispatch/dispatch.h),
// which also owns "ready". True when the packet belonged to the sign-in flow.
bool handleAuthPacket(const Pkt& p);
