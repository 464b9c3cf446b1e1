// Packet handlers of the account flows, and the part's start and stop.
#pragma once

#include <string>

struct Server;
struct Conn;
struct Pkt;

// Opens the database, starts the password worker and the housekeeping timer. Says loudly
// when the robot check is off.
bool startAccounts(Server& s, std::string& error);
void stopAccounts(Server& s);

// greeting.cpp
void onHello(Server& s, Conn& c, const Pkt& p);
void onResume(Server& s, Conn& c, const Pkt& p);
void onCaptchaNew(Server& s, Conn& c, const Pkt& p);
// register.cpp
void onRegister(Server& s, Conn& c, const Pkt& p);
void onUsernameCheck(Server& s, Conn& c, const Pkt& p);
// verify.cpp
void onVerifyEmail(Server& s, Conn& c, const Pkt& p);
void onResendCode(Server& s, Conn& c, const Pkt& p);
// login.cpp
void onLogin(Server& s, Conn& c, const Pkt& p);
void onLogin2fa(Server& s, Conn& c, const Pkt& p);
// reset.cpp
void onPwResetBegin(Server& s, Conn& c, const Pkt& p);
void onPwReset(Server& s, Conn& c, const Pkt& p);
// logout.cpp
void onLogout(Server& s, Conn& c, const Pkt& p);
// change.cpp
void onChangePassword(Server& s, Conn& c, const Pkt& p);
void onChangeEmail(Server& s, Conn& c, const Pkt& p);
void onChangeEmailConfirm(Server& s, Conn& c, const Pkt& p);
// twofactor.cpp
void onTotpBegin(Server& s, Conn& c, const Pkt& p);
void onTotpEnable(Server& s, Conn& c, const Pkt& p);
void onTotpDisable(Server& s, Conn& c, const Pkt& p);
