// The chosen presence and custom status, kept with the account so they survive signing out.
// Others see "invisible" as "offline". No answer on success: the client has already changed.
#include "server/community/fanout.h"
#include "server/community/handlers.h"
#include "server/community/request.h"

namespace {

constexpr size_t kMaxCustomBytes = 128;

}  // namespace

void onPresence(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    const std::string& status = p.get("status");
    if (status != "online" && status != "idle" && status != "dnd" && status != "invisible")
        return sendError(s, c, p.type, "Choose online, idle, do not disturb or invisible.");
    if (trimmed(p.get("custom")).size() > kMaxCustomBytes)
        return sendError(s, c, p.type, "The custom status can be up to 128 bytes.");
    auto custom = textField(p, "custom", kMaxCustomBytes, false, true);
    if (!custom) return sendError(s, c, p.type, "The custom status must be plain text on one line.");
    Stmt q(s.accounts.db, "UPDATE users SET status = ?1, custom = ?2 WHERE id = ?3");
    q.bind(1, status).bind(2, *custom).bind(3, me->id);
    if (!q.run()) return sendError(s, c, p.type, kServerFailed);
    publishUser(s, me->id);
}
