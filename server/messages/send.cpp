// Sending messages, and typing notices.
#include "server/accounts/common.h"
#include "server/community/relations.h"
#include "server/community/request.h"
#include "server/messages/content.h"
#include "server/messages/handlers.h"
#include "server/messages/post.h"
#include "server/messages/viewers.h"
#include "net/perm_bits.h"

namespace {

constexpr double kTypingInterval = 2.0;  // seconds between relays per user and channel
// A send repeating a nonce the account used within this time is the same message.
constexpr int64_t kNonceWindowMs = 60000;
constexpr size_t kMaxNonce = 64;
// The clocks are pruned when they hold more keys than this.
constexpr size_t kPruneAt = 20000;
constexpr double kMaxSlowmode = 21600;

template <typename Map>
void pruneOlderThan(Map& m, double now, double age) {
    if (m.size() < kPruneAt) return;
    for (auto it = m.begin(); it != m.end();) it = now - it->second > age ? m.erase(it) : std::next(it);
}

// The other side of a direct-message channel.
int64_t dmPeer(const ChannelAccess& a, int64_t uid) {
    for (const auto& [viewer, perms] : a.viewers)
        if (viewer != uid) return viewer;
    return 0;
}

// May post: Send messages, and in a direct conversation neither side has blocked the other.
bool mayPost(Server& s, Conn& c, const Pkt& p, const ChannelRef& ch, int64_t uid) {
    if (!(ch.perms & PermSendMessages)) {
        sendError(s, c, p.type, "You don't have permission to send messages in this channel.");
        return false;
    }
    if (ch.access->gid == 0 && blockedEitherWay(s.accounts.db, uid, dmPeer(*ch.access, uid))) {
        sendError(s, c, p.type, "You can't send messages to this user.");
        return false;
    }
    return true;
}

}  // namespace

// A repeated send (same account, nonce and channel within a minute, e.g. sent again after a
// lost connection) stores nothing new: the stored message goes back to the asking connection
// as "msg" once more, which the client merges by id. The nonce is kept with the message, so
// this holds across restarts too.
void onMsgSend(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto cid = idField(p, "cid");
    auto ch = visibleChannel(s, c, p, me->id, cid.value_or(0));
    if (!ch || !mayPost(s, c, p, *ch, me->id)) return;
    Db& db = s.accounts.db;
    const std::string nonce = p.get("nonce").size() <= kMaxNonce ? p.get("nonce") : std::string();
    if (!nonce.empty())
        if (auto mid = messageByNonce(db, me->id, nonce, nowMillis() - kNonceWindowMs))
            if (auto old = messageById(db, *mid); old && old->cid == ch->cid && !old->deleted)
                return sendPkt(s, c, messagePacket("msg", *old));
    if (!p.get("kind").empty() && p.get("kind") != "0")
        return sendError(s, c, p.type, "Only ordinary messages can be sent.");
    if (!p.get("files").empty()) return sendError(s, c, p.type, "Attachments aren't supported by this server yet.");
    auto content = messageContent(p.get("content"));
    if (!content) {
        const bool text = validMessageText(p.get("content"));
        return sendError(s, c, p.type, text ? "Messages can be 1 to 8000 bytes long." : "That message isn't valid text.");
    }
    const UserChannel key{me->id, ch->cid};
    const double now = monotonicSeconds();
    const bool slowed = ch->access->gid != 0 && ch->access->slow > 0 && !(ch->perms & PermManageMessages);
    if (slowed)
        if (auto it = s.messages.lastSend.find(key); it != s.messages.lastSend.end()) {
            const double wait = double(ch->access->slow) - (now - it->second);
            if (wait > 0)
                return sendError(s, c, p.type,
                                 "Slowmode is on. You can send another message in " +
                                     std::to_string(int64_t(wait + 0.999)) + " s.");
        }
    if (!takeSend(s, c, p, me->id)) return;

    MsgRow m;
    m.cid = ch->cid;
    m.uid = me->id;
    m.kind = MsgNormal;
    m.content = std::move(*content);
    m.ev = mentionsEveryone(m.content) && (ch->perms & PermMentionEveryone);
    // A reply to nothing of this channel is sent as a plain message.
    if (auto reply = idOrZeroField(p, "reply"); reply && *reply > 0)
        if (auto r = messageById(db, *reply); r && r->cid == m.cid && !r->deleted) {
            m.reply = r->id;
            m.replyAuthor = r->uid;
            m.replyContent = cutUtf8(r->content, kReplyPreviewBytes);
        }
    if (!postMessage(s, *ch->access, m, nonce)) return sendError(s, c, p.type, kServerFailed);
    if (slowed) {
        pruneOlderThan(s.messages.lastSend, now, kMaxSlowmode);
        s.messages.lastSend[key] = now;
    }
}

// Relayed to the channel's other viewers at most once per user and channel every 2 s; the
// ones in between are dropped without an answer.
void onTyping(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto cid = idField(p, "cid");
    auto ch = visibleChannel(s, c, p, me->id, cid.value_or(0));
    if (!ch || !mayPost(s, c, p, *ch, me->id)) return;
    const UserChannel key{me->id, ch->cid};
    const double now = monotonicSeconds();
    auto it = s.messages.lastTyping.find(key);
    if (it != s.messages.lastTyping.end() && now - it->second < kTypingInterval) return;
    pruneOlderThan(s.messages.lastTyping, now, kTypingInterval);
    s.messages.lastTyping[key] = now;
    Pkt out("typing");
    out.set("cid", ch->cid).set("uid", me->id);
    sendToViewers(s, *ch->access, out, me->id);
}
