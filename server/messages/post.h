// Steps the message requests share: storing and sending a new message, the authors' user
// records before a list of messages, and finding the channel a request names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/messages/store.h"
#include "server/server.h"

// Gives `m` its id and time, stores it and, once committed, sends "msg" to every viewer's
// connections (the author's included). False when it could not be stored; nothing is sent.
bool postMessage(Server& s, const ChannelAccess& a, MsgRow& m, const std::string& nonce);

// "sync" with the user records of the messages' authors and replied-to authors, before a
// "history" or "pins" answer, so the client knows every name it shows.
void sendAuthors(Server& s, Conn& c, int64_t viewer, const std::vector<MsgRow>& msgs);

// The channel `cid` with the user's mask there; after an "error" {ctx = the request} when it
// is unknown, hidden from the user or not one that holds messages.
struct ChannelRef {
    int64_t cid = 0;
    const ChannelAccess* access = nullptr;
    int64_t perms = 0;
};
std::optional<ChannelRef> visibleChannel(Server& s, Conn& c, const Pkt& p, int64_t uid, int64_t cid);
// The message named by "mid" (not deleted) in a channel the user sees; after an "error"
// otherwise.
struct MessageRef {
    MsgRow m;
    ChannelRef ch;
};
std::optional<MessageRef> visibleMessage(Server& s, Conn& c, const Pkt& p, int64_t uid);

// Takes one send from the account's limit; after an "error" when it is used up.
bool takeSend(Server& s, Conn& c, const Pkt& p, int64_t uid);
