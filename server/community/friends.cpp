// Friend requests, friendships and blocks. Each side has its own row; a block is only the
// blocker's, and the other side's row goes (unless it is a block too).
#include "server/community/fanout.h"
#include "server/community/handlers.h"
#include "server/community/records.h"
#include "server/community/relations.h"
#include "server/community/request.h"

namespace {

// The viewer's relationship with `other` as it now stands: the user and "f", or its removal.
void sendRelation(Server& s, int64_t viewer, int64_t other) {
    // Reads the viewer's own row after the change has been written; an empty state means no row is
    // left, so the viewer is told to drop the relationship instead of being sent a stale one.
    Db& db = s.accounts.db;
    const std::string state = relationState(db, viewer, other);
    if (state.empty()) {
        Pkt p("remove");
        p.records.push_back(removeRelationRecord(other));
        sendToUser(s, viewer, p);
        return;
    }
    // If the other user's record can't be found, nothing is sent at all.
    auto u = userById(db, other);
    if (!u) return;
    Pkt p("sync");
    // The user record goes in with the relation, carrying their current online flag, so the viewer
    // can show someone they had never seen before.
    p.records.push_back(userRecord(*u, isOnline(s, other)));
    p.records.push_back(relationRecord(other, state));
    sendToUser(s, viewer, p);
}

// Each side is sent its own row. After A blocks B, A gets "blocked" and B, whose row was deleted,
// gets "remove".
void sendBothSides(Server& s, int64_t a, int64_t b) {
    sendRelation(s, a, b);
    sendRelation(s, b, a);
}

// The other user named by "uid": existing and not the requester; after an "error" otherwise.
std::optional<int64_t> otherUser(Server& s, Conn& c, const Pkt& p, int64_t me) {
    // Existence is checked before the self check. A missing or unknown "uid" gets kNoUser, and
    // callers just return on nullopt because the error has already been sent.
    auto uid = idField(p, "uid");
    if (!uid || !userById(s.accounts.db, *uid)) {
        sendError(s, c, p.type, kNoUser);
        return std::nullopt;
    }
    if (*uid == me) {
        sendError(s, c, p.type, "That's you.");
        return std::nullopt;
    }
    return uid;
}

}  // namespace

void onFriendAdd(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    Db& db = s.accounts.db;
    // Names longer than 64 characters after trimming are treated as unknown without querying the
    // database.
    const std::string name = trimmed(p.get("username"));
    auto them = name.size() <= 64 ? userByName(db, name) : std::nullopt;
    if (!them) return sendError(s, c, p.type, "No user has that username. Check the spelling.");
    if (them->id == me->id) return sendError(s, c, p.type, "You can't add yourself as a friend.");
    const std::string mine = relationState(db, me->id, them->id);
    // The other side's block is checked before any of the requester's own states. When both have
    // blocked each other, the requester sees this refusal rather than "You blocked this user".
    if (relationState(db, them->id, me->id) == "blocked")
        return sendError(s, c, p.type, "You can't send this user a friend request.");
    if (mine == "blocked") return sendError(s, c, p.type, "You blocked this user. Unblock them first.");
    if (mine == "friend") return sendError(s, c, p.type, "You're already friends.");
    if (mine == "outgoing") return sendError(s, c, p.type, "You already sent this user a friend request.");
    // Both rows change under one transaction; any failed write or commit returns an error before
    // the replies are sent.
    Transaction tx(db);
    // Adding someone whose request is pending accepts it, just as onFriendAccept does.
    if (mine == "incoming") {
        if (!setRelation(db, me->id, them->id, "friend") || !setRelation(db, them->id, me->id, "friend") || !tx.commit())
            return sendError(s, c, p.type, kServerFailed);
        sendBothSides(s, me->id, them->id);
        return sendOk(s, c, p.type, "You're now friends with " + them->name + ".");
    }
    // The limit applies only here, where new rows are created for both users; the accept path
    // converts rows that already exist.
    if (relationCount(db, me->id) >= kMaxRelationsPerUser || relationCount(db, them->id) >= kMaxRelationsPerUser)
        return sendError(s, c, p.type, "Too many friends and requests. Remove some first.");
    // For example, when A adds B, A's row becomes "outgoing" and B's row becomes "incoming".
    if (!setRelation(db, me->id, them->id, "outgoing") || !setRelation(db, them->id, me->id, "incoming") || !tx.commit())
        return sendError(s, c, p.type, kServerFailed);
    sendBothSides(s, me->id, them->id);
    sendOk(s, c, p.type, "Friend request sent to " + them->name + ".");
}

void onFriendAccept(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto them = otherUser(s, c, p, me->id);
    if (!them) return;
    Db& db = s.accounts.db;
    // Only the receiving side can accept, because the sender's own row reads "outgoing".
    if (relationState(db, me->id, *them) != "incoming")
        return sendError(s, c, p.type, "There's no friend request from this user.");
    Transaction tx(db);
    if (!setRelation(db, me->id, *them, "friend") || !setRelation(db, *them, me->id, "friend") || !tx.commit())
        return sendError(s, c, p.type, kServerFailed);
    sendBothSides(s, me->id, *them);
    sendOk(s, c, p.type, "");
}

// Declines, cancels, unfriends or unblocks: whatever the requester's row says.
void onFriendRemove(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto them = otherUser(s, c, p, me->id);
    if (!them) return;
    Db& db = s.accounts.db;
    // Only the requester's row is consulted: "incoming" declines, "outgoing" cancels, "friend"
    // unfriends and "blocked" unblocks.
    if (relationState(db, me->id, *them).empty()) return sendError(s, c, p.type, "You have nothing with this user to remove.");
    Transaction tx(db);
    // If A and B blocked each other and A unblocks, A's row goes but B's "blocked" row stays.
    const bool keepTheirs = relationState(db, *them, me->id) == "blocked";
    if (!deleteRelation(db, me->id, *them) || (!keepTheirs && !deleteRelation(db, *them, me->id)) || !tx.commit())
        return sendError(s, c, p.type, kServerFailed);
    sendBothSides(s, me->id, *them);
    sendOk(s, c, p.type, "");
}

void onBlock(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto them = otherUser(s, c, p, me->id);
    if (!them) return;
    Db& db = s.accounts.db;
    if (relationState(db, me->id, *them) == "blocked") return sendError(s, c, p.type, "You already blocked this user.");
    Transaction tx(db);
    const bool keepTheirs = relationState(db, *them, me->id) == "blocked";
    // Whatever the blocker's row held before is overwritten. The other side's friend or request
    // row is deleted, unless that row is their own block.
    if (!setRelation(db, me->id, *them, "blocked") || (!keepTheirs && !deleteRelation(db, *them, me->id)) || !tx.commit())
        return sendError(s, c, p.type, kServerFailed);
    sendBothSides(s, me->id, *them);
    sendOk(s, c, p.type, "");
}
