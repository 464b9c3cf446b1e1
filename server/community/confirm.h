// Confirming a sensitive request with the account's password and, with two-factor on, a
// code: failures are counted against the account like sign-in failures.
#pragma once

#include <functional>

#include "server/accounts/common.h"

// Runs `then` on the loop thread with the connection and the account as it is now when the
// password (field "password") and the code (field "code") are right; answers "error" with
// ctx = the request type otherwise.
void confirmAccount(Server& s, Conn& c, const Pkt& p, std::function<void(Conn&, const User&)> then);
