/*
 * Holds the steps shared by the message handlers. postMessage timestamps, numbers, stores and
 * broadcasts a new message, and sendAuthors sends user records ahead of a message list.
 * visibleChannel and visibleMessage resolve a request's channel or message together with the
 * caller's mask, sending the error themselves so callers just return. takeSend charges the
 * per-account send limit.
 */
#include "server/messages/post.h"

#include <set>

#include "server/accounts/common.h"
#include "server/community/fanout.h"
#include "server/community/records.h"
#include "server/community/request.h"
#include "server/messages/viewers.h"

bool postMessage(Server& s, const ChannelAccess& a, MsgRow& m, const std::string& nonce) {
    m.ts = nowMillis();
    // The id comes from the time and the last id handed out, which is kept in s.messages.
    m.id = nextMessageId(s.messages, m.ts);
    if (!insertMessage(s.accounts.db, m, nonce)) return false;
    sendToViewers(s, a, messagePacket("msg", m));
    return true;
}

void sendAuthors(Server& s, Conn& c, int64_t viewer, const std::vector<MsgRow>& msgs) {
    // The set drops duplicates, so an author of many messages gets one record; a replyAuthor of 0
    // is skipped.
    std::set<int64_t> ids;
    for (const MsgRow& m : msgs) {
        ids.insert(m.uid);
        if (m.replyAuthor) ids.insert(m.replyAuthor);
    }
    if (ids.empty()) return;
    const auto online = onlineUsers(s);
    Pkt sync("sync");
    for (int64_t uid : ids)
        if (auto u = userById(s.accounts.db, uid))
            sync.records.push_back(uid == viewer ? ownUserRecord(*u) : userRecord(*u, online.count(uid) > 0));
    if (!sync.records.empty()) sendPkt(s, c, sync);
}

std::optional<ChannelRef> visibleChannel(Server& s, Conn& c, const Pkt& p, int64_t uid, int64_t cid) {
    // A cid of zero or below is not looked up, so viewerPerms sees null and the common no-channel
    // error goes out.
    const ChannelAccess* a = cid > 0 ? channelAccess(s, cid) : nullptr;
    auto perms = viewerPerms(a, uid);
    if (!perms) {
        sendError(s, c, p.type, kNoChannel);
        return std::nullopt;
    }
    return ChannelRef{cid, a, *perms};
}

std::optional<MessageRef> visibleMessage(Server& s, Conn& c, const Pkt& p, int64_t uid) {
    auto mid = idField(p, "mid");
    auto m = mid ? messageById(s.accounts.db, *mid) : std::nullopt;
    // A deleted message is not looked up further. Unknown ids, deleted messages and hidden
    // channels all get the same error.
    const ChannelAccess* a = m && !m->deleted ? channelAccess(s, m->cid) : nullptr;
    auto perms = viewerPerms(a, uid);
    if (!perms) {
        sendError(s, c, p.type, "That message doesn't exist.");
        return std::nullopt;
    }
    // cid is copied before *m is moved into the result.
    const int64_t cid = m->cid;
    return MessageRef{std::move(*m), ChannelRef{cid, a, *perms}};
}

bool takeSend(Server& s, Conn& c, const Pkt& p, int64_t uid) {
    // The limiter is keyed by the account id as text, so all of an account's connections share one
    // budget.
    if (rateOk(s.messages.sendsByAccount, std::to_string(uid))) return true;
    sendError(s, c, p.type, "You're sending messages too quickly. Wait a moment.");
    return false;
}
