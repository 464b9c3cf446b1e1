/*
 * Keeps chat messages in the database and turns them into wire records. Every read runs the shared
 * SELECT, which joins each message to the one it replies to, and rowOf decodes the result into a
 * MsgRow. messageRecord and messagePacket render a MsgRow for clients. loadLastMessageId must run
 * before the first nextMessageId so new ids stay above stored ones. insertMessage writes the row
 * and advances the channel's newest id together.
 */
#include "server/messages/store.h"

#include <algorithm>
#include <chrono>

#include "server/messages/state.h"

namespace {

// Column order must match the indexes rowOf reads (0 to 13). The LEFT JOIN keeps messages whose
// reply target is missing, with NULL r columns. The trailing space lets a WHERE clause be appended
// directly.
constexpr const char* kSelect =
    "SELECT m.id, m.cid, m.uid, m.ts, m.kind, m.content, m.reply, m.edited, m.ev, m.pinned, m.deleted, "
    "r.uid, r.content, r.deleted FROM messages m LEFT JOIN messages r ON r.id = m.reply ";

MsgRow rowOf(const Stmt& q) {
    MsgRow m;
    m.id = q.i64(0);
    m.cid = q.i64(1);
    m.uid = q.i64(2);
    m.ts = q.i64(3);
    m.kind = q.i64(4);
    m.content = q.text(5);
    m.reply = q.i64(6);
    m.edited = q.i64(7) != 0;
    m.ev = q.i64(8) != 0;
    m.pinned = q.i64(9) != 0;
    m.deleted = q.i64(10) != 0;
    if (m.reply != 0) {
        // r.uid is NOT NULL in the table, so a NULL here means the join found no row. Otherwise
        // the target is gone only when it is a tombstone.
        m.replyGone = q.isNull(11) || q.i64(13) != 0;
        if (!m.replyGone) {
            m.replyAuthor = q.i64(11);
            m.replyContent = cutUtf8(q.text(12), kReplyPreviewBytes);
        }
    }
    return m;
}

std::string num(int64_t v) { return std::to_string(v); }

}  // namespace

int64_t nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void loadLastMessageId(Messages& m, Db& db) {
    Stmt q(db, "SELECT COALESCE(MAX(id), 0) FROM messages");
    m.lastId = q.row() ? q.i64(0) : 0;
}

int64_t nextMessageId(Messages& m, int64_t nowMs) {
    // For example, nowMs = 1000 gives 1000 << 12 = 4096000; a second id in that millisecond gives
    // 4096001. A negative clock counts as 0 so the shift never operates on a negative value.
    m.lastId = std::max(std::max<int64_t>(nowMs, 0) << 12, m.lastId + 1);
    return m.lastId;
}

std::optional<MsgRow> messageById(Db& db, int64_t mid) {
    Stmt q(db, (std::string(kSelect) + "WHERE m.id = ?1").c_str());
    q.bind(1, mid);
    if (!q.row()) return std::nullopt;
    return rowOf(q);
}

bool insertMessage(Db& db, const MsgRow& m, const std::string& nonce) {
    Transaction tx(db);
    Stmt ins(db, "INSERT INTO messages (id, cid, uid, ts, kind, content, reply, ev, nonce) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    ins.bind(1, m.id).bind(2, m.cid).bind(3, m.uid).bind(4, m.ts).bind(5, m.kind).bind(6, m.content);
    ins.bind(7, m.reply).bind(8, int64_t(m.ev)).bind(9, nonce);
    // The `last_mid < ?1` guard only moves the newest id forward, so storing a smaller id never
    // pulls it back.
    Stmt last(db, "UPDATE channels SET last_mid = ?1 WHERE id = ?2 AND last_mid < ?1");
    last.bind(1, m.id).bind(2, m.cid);
    // Short-circuiting means commit is reached only after both statements ran.
    return ins.run() && last.run() && tx.commit();
}

std::optional<int64_t> messageByNonce(Db& db, int64_t uid, const std::string& nonce, int64_t sinceMs) {
    // sinceMs bounds how far back a repeated nonce is recognised; the newest match wins.
    Stmt q(db, "SELECT id FROM messages WHERE uid = ?1 AND nonce = ?2 AND ts >= ?3 ORDER BY id DESC LIMIT 1");
    q.bind(1, uid).bind(2, nonce).bind(3, sinceMs);
    if (!q.row()) return std::nullopt;
    return q.i64(0);
}

std::vector<MsgRow> messagesBefore(Db& db, int64_t cid, int64_t before, int64_t limit) {
    std::vector<MsgRow> out;
    Stmt q(db, (std::string(kSelect) + "WHERE m.cid = ?1 AND m.id < ?2 AND m.deleted = 0 ORDER BY m.id DESC LIMIT ?3")
                   .c_str());
    // A before of 0 or less becomes INT64_MAX, so every id passes the bound.
    q.bind(1, cid).bind(2, before > 0 ? before : INT64_MAX).bind(3, limit);
    while (q.row()) out.push_back(rowOf(q));
    return out;
}

std::vector<MsgRow> pinnedMessages(Db& db, int64_t cid) {
    std::vector<MsgRow> out;
    // Oldest pin first, and never more than kMaxPinsPerChannel rows.
    Stmt q(db, (std::string(kSelect) + "WHERE m.cid = ?1 AND m.pinned = 1 AND m.deleted = 0 ORDER BY m.id LIMIT ?2")
                   .c_str());
    q.bind(1, cid).bind(2, kMaxPinsPerChannel);
    while (q.row()) out.push_back(rowOf(q));
    return out;
}

int64_t pinCount(Db& db, int64_t cid) {
    Stmt q(db, "SELECT COUNT(*) FROM messages WHERE cid = ?1 AND pinned = 1 AND deleted = 0");
    q.bind(1, cid);
    return q.row() ? q.i64(0) : 0;
}

int64_t newestMessageId(Db& db, int64_t cid) {
    Stmt q(db, "SELECT last_mid FROM channels WHERE id = ?1");
    q.bind(1, cid);
    // 0 when the channel does not exist.
    return q.row() ? q.i64(0) : 0;
}

Pkt::Record messageRecord(const MsgRow& m) {
    // ru and rc carry the target only when there is a reply that is not gone. rd is 1 only for a
    // reply whose target is gone. att and rx are always empty.
    const bool replied = m.reply != 0;
    return {{"mid", num(m.id)},
            {"uid", num(m.uid)},
            {"ts", num(m.ts)},
            {"reply", num(m.reply)},
            {"ru", num(replied && !m.replyGone ? m.replyAuthor : 0)},
            {"kind", num(m.kind)},
            {"content", m.content},
            {"rc", replied && !m.replyGone ? m.replyContent : std::string()},
            {"edited", m.edited ? "1" : "0"},
            {"ev", m.ev ? "1" : "0"},
            {"rd", replied && m.replyGone ? "1" : "0"},
            {"pin", m.pinned ? "1" : "0"},
            {"att", ""},
            {"rx", ""}};
}

Pkt messagePacket(const char* type, const MsgRow& m) {
    Pkt p(type);
    p.records.push_back(messageRecord(m));
    // cid exists only in the single-message packet, not in the list record.
    p.records[0]["cid"] = num(m.cid);
    return p;
}

std::string cutUtf8(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}
