// The bans and invites lists of a server's settings. Record 0 is a header; each later record
// is one row: bans {uid, name, reason}, invites {code, uid, name, uses, expires}.
#pragma once

#include <vector>

#include "net/pkt.h"
#include "state/state_hooks.h"

std::vector<BanEntry> decodeBans(const Pkt& p);
std::vector<InviteEntry> decodeInvites(const Pkt& p);
