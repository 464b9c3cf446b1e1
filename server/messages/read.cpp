// Reading: pages of history, the pinned list, and read marks.
#include <algorithm>

#include "server/accounts/common.h"
#include "server/community/fanout.h"
#include "server/community/perms.h"
#include "server/community/records.h"
#include "server/community/request.h"
#include "server/messages/handlers.h"
#include "server/messages/post.h"
#include "server/messages/viewers.h"

namespace {

// The channel's record as `uid` sees it, with read mark `ack`; nothing when it went.
std::optional<Pkt::Record> channelRecordFor(Server& s, const ChannelAccess& a, int64_t cid, int64_t uid, int64_t ack) {
    Db& db = s.accounts.db;
    if (a.gid == 0) {
        int64_t peer = 0;
        for (const auto& [viewer, perms] : a.viewers)
            if (viewer != uid) peer = viewer;
        return dmRecord(cid, peer, newestMessageId(db, cid), ack);
    }
    auto v = loadGuild(db, a.gid);
    const ChannelRow* ch = v ? v->channel(cid) : nullptr;
    auto perms = ch ? channelPerms(*v, *ch, uid) : std::nullopt;
    if (!perms) return std::nullopt;
    return channelRecord(*ch, *perms, ack);
}

}  // namespace

// The newest page without "before", else the page strictly older than it; ascending, with
// "more" when older messages remain.
void onHistory(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto cid = idField(p, "cid");
    auto before = idOrZeroField(p, "before");
    if (!before) return sendError(s, c, p.type, "That isn't a message id.");
    auto ch = visibleChannel(s, c, p, me->id, cid.value_or(0));
    if (!ch) return;
    const int64_t page = s.opt.messages.historyPage;
    auto rows = messagesBefore(s.accounts.db, ch->cid, *before, page + 1);
    const bool more = int64_t(rows.size()) > page;
    if (more) rows.pop_back();
    std::reverse(rows.begin(), rows.end());
    sendAuthors(s, c, me->id, rows);
    Pkt out("history");
    out.records.push_back({{"cid", std::to_string(ch->cid)}, {"more", more ? "1" : "0"}});
    for (const MsgRow& m : rows) out.records.push_back(messageRecord(m));
    sendPkt(s, c, out);
}

void onPinsGet(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto cid = idField(p, "cid");
    auto ch = visibleChannel(s, c, p, me->id, cid.value_or(0));
    if (!ch) return;
    const auto rows = pinnedMessages(s.accounts.db, ch->cid);
    sendAuthors(s, c, me->id, rows);
    Pkt out("pins");
    out.records.push_back({{"cid", std::to_string(ch->cid)}});
    for (const MsgRow& m : rows) out.records.push_back(messageRecord(m));
    sendPkt(s, c, out);
}

// The read mark only moves forward and never past the channel's newest message. The
// reader's other connections get the channel's new record; the asking one knows already.
void onAck(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto cid = idField(p, "cid");
    auto mid = idOrZeroField(p, "mid");
    if (!mid) return sendError(s, c, p.type, "That isn't a message id.");
    auto ch = visibleChannel(s, c, p, me->id, cid.value_or(0));
    if (!ch) return;
    Db& db = s.accounts.db;
    const int64_t mark = std::min(*mid, newestMessageId(db, ch->cid));
    int64_t old = 0;
    {
        Stmt q(db, "SELECT mid FROM read_marks WHERE uid = ?1 AND cid = ?2");
        q.bind(1, me->id).bind(2, ch->cid);
        if (q.row()) old = q.i64(0);
    }
    if (mark <= old) return;
    Stmt q(db, "INSERT INTO read_marks (uid, cid, mid) VALUES (?1, ?2, ?3) "
               "ON CONFLICT (uid, cid) DO UPDATE SET mid = MAX(mid, excluded.mid)");
    q.bind(1, me->id).bind(2, ch->cid).bind(3, mark);
    if (!q.run()) return sendError(s, c, p.type, kServerFailed);
    std::vector<Conn*> others;
    for (Conn* own : connsOf(s, me->id))
        if (own != &c) others.push_back(own);
    if (others.empty()) return;
    auto rec = channelRecordFor(s, *ch->access, ch->cid, me->id, mark);
    if (!rec) return;
    Pkt sync("sync");
    sync.records.push_back(std::move(*rec));
    for (Conn* own : others) sendPkt(s, *own, sync);
}
