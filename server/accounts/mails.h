// The mails of the account flows. Each issues a fresh code (replacing the last one of its
// kind) and writes the mail; false when either failed.
#pragma once

#include <cstdint>
#include <string>

struct Server;

bool mailVerifyCode(Server& s, int64_t uid, const std::string& name, const std::string& email);
bool mailResetCode(Server& s, int64_t uid, const std::string& name, const std::string& email);
// The code goes to the new address.
bool mailEmailChangeCode(Server& s, int64_t uid, const std::string& name, const std::string& newEmail);
