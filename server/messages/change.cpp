// Editing, deleting and pinning messages. Each change goes to the channel's viewers as the
// whole new record ("msg_update") or as "msg_del".
#include "server/accounts/common.h"
#include "server/community/request.h"
#include "server/messages/content.h"
#include "server/messages/handlers.h"
#include "server/messages/post.h"
#include "server/messages/viewers.h"
#include "net/perm_bits.h"

namespace {

bool mayManage(const ChannelRef& ch) { return ch.access->gid != 0 && (ch.perms & PermManageMessages); }

// Sends the message as it is stored now.
void publishUpdate(Server& s, const ChannelRef& ch, int64_t mid) {
    if (auto m = messageById(s.accounts.db, mid)) sendToViewers(s, *ch.access, messagePacket("msg_update", *m));
}

}  // namespace

// Only the author's own ordinary messages; notices are the server's.
void onMsgEdit(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto t = visibleMessage(s, c, p, me->id);
    if (!t) return;
    if (t->m.uid != me->id || t->m.kind != MsgNormal) return sendError(s, c, p.type, "You can only edit your own messages.");
    auto content = messageContent(p.get("content"));
    if (!content) {
        const bool text = validMessageText(p.get("content"));
        return sendError(s, c, p.type, text ? "Messages can be 1 to 8000 bytes long." : "That message isn't valid text.");
    }
    if (!takeSend(s, c, p, me->id)) return;
    const bool ev = mentionsEveryone(*content) && (t->ch.perms & PermMentionEveryone);
    Stmt q(s.accounts.db, "UPDATE messages SET content = ?1, edited = 1, ev = ?2 WHERE id = ?3 AND deleted = 0");
    q.bind(1, *content).bind(2, int64_t(ev)).bind(3, t->m.id);
    if (!q.run()) return sendError(s, c, p.type, kServerFailed);
    publishUpdate(s, t->ch, t->m.id);
}

// The author (of an ordinary message), or Manage messages in a server channel. What is left
// is a tombstone, so replies can say the original was deleted.
void onMsgDelete(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto t = visibleMessage(s, c, p, me->id);
    if (!t) return;
    const bool own = t->m.uid == me->id && t->m.kind == MsgNormal;
    if (!own && !mayManage(t->ch)) return sendError(s, c, p.type, "You can't delete that message.");
    Stmt q(s.accounts.db, "UPDATE messages SET deleted = 1, content = '', pinned = 0, edited = 0, ev = 0 WHERE id = ?1");
    q.bind(1, t->m.id);
    if (!q.run()) return sendError(s, c, p.type, kServerFailed);
    Pkt out("msg_del");
    out.set("cid", t->ch.cid).set("mid", t->m.id);
    sendToViewers(s, *t->ch.access, out);
}

// Manage messages in a server channel; either side of a direct conversation.
void onPin(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto on = flagField(p, "on");
    if (!on) return sendError(s, c, p.type, "Say whether to pin or unpin the message.");
    auto t = visibleMessage(s, c, p, me->id);
    if (!t) return;
    if (t->ch.access->gid != 0 && !mayManage(t->ch))
        return sendError(s, c, p.type, "You don't have permission to pin messages here.");
    Db& db = s.accounts.db;
    if (*on && !t->m.pinned && pinCount(db, t->ch.cid) >= kMaxPinsPerChannel)
        return sendError(s, c, p.type, "This channel has 50 pinned messages. Unpin one first.");
    Stmt q(db, "UPDATE messages SET pinned = ?1 WHERE id = ?2 AND deleted = 0");
    q.bind(1, int64_t(*on)).bind(2, t->m.id);
    if (!q.run()) return sendError(s, c, p.type, kServerFailed);
    publishUpdate(s, t->ch, t->m.id);
}
