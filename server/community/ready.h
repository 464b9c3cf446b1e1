// The "ready" snapshot: everything the signed-in user's client holds, from scratch.
#pragma once

#include "server/accounts/users.h"
#include "server/server.h"

// Own record first, then every user the client may display (members of the user's servers,
// relationships, direct-message partners), then per server its record, roles, the channels
// the user may see (with the user's masks and read marks) and members, then the direct-message
// channels and the relationships.
Pkt readyPacket(Server& s, const User& me);
