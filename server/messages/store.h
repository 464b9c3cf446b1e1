// Messages in the database and their wire records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/pkt.h"
#include "server/db.h"

struct Messages;

enum MsgKind : int64_t { MsgNormal = 0, MsgJoin = 1, MsgLeave = 2 };

// A stored message with what its record tells about the message it replies to.
struct MsgRow {
    int64_t id = 0, cid = 0, uid = 0, ts = 0, kind = MsgNormal;
    std::string content;
    int64_t reply = 0;
    bool edited = false, ev = false, pinned = false, deleted = false;
    // The replied-to message: its author and content, or gone (deleted, or never there).
    int64_t replyAuthor = 0;
    std::string replyContent;
    bool replyGone = false;
};

// How much of the replied-to text a record carries, in bytes.
constexpr size_t kReplyPreviewBytes = 300;
constexpr int64_t kMaxPinsPerChannel = 50;

int64_t nowMillis();
// Reads the newest stored id, so ids keep growing across restarts.
void loadLastMessageId(Messages& m, Db& db);
// The next id: the clock's (milliseconds << 12), or one past the last id when the clock is
// behind it (many messages in one millisecond, or a clock set back).
int64_t nextMessageId(Messages& m, int64_t nowMs);

// The message by id, tombstones included; nothing when there is none.
std::optional<MsgRow> messageById(Db& db, int64_t mid);
// Stores a new message and moves the channel's newest id; one transaction.
bool insertMessage(Db& db, const MsgRow& m, const std::string& nonce);
// The author's message sent with `nonce` since `sinceMs`, if any.
std::optional<int64_t> messageByNonce(Db& db, int64_t uid, const std::string& nonce, int64_t sinceMs);
// Listed messages of a channel (no tombstones) with ids below `before` (0: no bound),
// newest first, at most `limit`.
std::vector<MsgRow> messagesBefore(Db& db, int64_t cid, int64_t before, int64_t limit);
std::vector<MsgRow> pinnedMessages(Db& db, int64_t cid);
int64_t pinCount(Db& db, int64_t cid);
int64_t newestMessageId(Db& db, int64_t cid);

// The message record (what "history" and "pins" list); "msg" and "msg_update" add "cid".
Pkt::Record messageRecord(const MsgRow& m);
Pkt messagePacket(const char* type, const MsgRow& m);

// The first `maxBytes` bytes of `text`, cut back to a whole UTF-8 sequence.
std::string cutUtf8(const std::string& text, size_t maxBytes);
