// Signing out: this session, or every session of the account.
#include "server/accounts/common.h"
#include "server/accounts/handlers.h"
#include "server/accounts/tokens.h"
#include "server/community/fanout.h"

// No answer: the client has already signed out locally.
void onLogout(Server& s, Conn& c, const Pkt& p) {
    if (c.auth.uid == 0) return;
    if (p.get("all") == "1") {
        deleteSessionsOf(s.accounts.db, c.auth.uid);
        signOutConnections(s, c.auth.uid, &c);
    } else {
        deleteSession(s.accounts.db, c.auth.sessionId);
    }
    noteConnectionChange(s, c.auth.uid);
    setConnUser(s, c, 0);
    c.auth.sessionId = 0;
}
