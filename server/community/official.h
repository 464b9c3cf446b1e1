// The official server that every account joins.
#pragma once

#include <cstdint>

struct Server;

// Adds a new account to every official server (not those it is banned from) and tells
// the members.
void joinOfficialGuilds(Server& s, int64_t uid);
