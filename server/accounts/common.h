// Shared steps of the account flows: answers, signing in and out, password jobs, limits.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "server/accounts/users.h"
#include "server/server.h"

int64_t nowSeconds();

// The peer's address without its port, as the key of per-address limits.
std::string addressOf(const Conn& c);

void sendError(Server& s, Conn& c, std::string_view ctx, std::string_view msg);

// The connection with this socket and id when it is still open; null otherwise.
Conn* findConn(Server& s, int fd, uint64_t id);

// Signs the connection in with a new session: "auth_ok" with the token, then "ready".
// A database failure is answered with an error under `ctx`.
void signIn(Server& s, Conn& c, const User& u, std::string_view ctx);
// "auth_ok" with `token` (empty keeps the client's) and "ready".
void sendSignedIn(Server& s, Conn& c, const User& u, const std::string& token);

// The signed-in account, or nothing after an "error" {ctx = the packet type}.
std::optional<User> signedInUser(Server& s, Conn& c, const Pkt& p);

// Every open connection signed in to `uid`, except `except`, gets "logged_out" and is
// signed out.
void signOutConnections(Server& s, int64_t uid, const Conn* except);

// Runs a password hash or verification on the worker. `then` runs on the loop thread with
// the connection (null when it closed meanwhile, so the flow can still finish what it
// changes) and the result. One job per connection at a time: a second request is answered
// with an error under `ctx`.
using PasswordDone = std::function<void(Conn* c, bool ok, const std::string& hash)>;
void hashPasswordAsync(Server& s, Conn& c, std::string_view ctx, std::string password, PasswordDone then);
void verifyPasswordAsync(Server& s, Conn& c, std::string_view ctx, std::string password,
                         const std::string& encoded, PasswordDone then);

// An authenticator code (6 digits, not used before) or an unused recovery code.
bool secondFactorOk(Server& s, const User& u, std::string_view code);

// Writes a mail and logs its path. False when it could not be written.
bool sendMail(Server& s, const std::string& to, const std::string& subject, const std::string& body);

// Takes one action from the limiter for `key`; false when the limit is reached.
bool rateOk(RateLimiter& r, std::string_view key);

// Checks the robot-check fields "cap_id" and "cap" of a sign-in or registration; the
// picture is used up either way. False after an "error" {ctx = the packet type}.
bool checkRobot(Server& s, Conn& c, const Pkt& p);
