/*
 * Prepares message state before any connection: the newest stored id, and a limiter of
 * limitMessages sends per 5 seconds.
 */
#include "server/messages/handlers.h"
#include "server/messages/store.h"
#include "server/server.h"

void startMessages(Server& s) {
    loadLastMessageId(s.messages, s.accounts.db);
    s.messages.sendsByAccount = makeLimiter(s.opt.messages.limitMessages, 5);
}
