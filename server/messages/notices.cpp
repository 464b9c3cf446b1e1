/*
 * After a server change, rebuilds the channel viewers and posts at most one join notice and one
 * leave notice. messagesAfterGuildChange diffs the member sets of the before and after views with
 * membersOnlyIn. postNotice fills the template and stores it through postMessage as a join or
 * leave message authored by that member.
 */
#include <vector>

#include "server/accounts/users.h"
#include "server/community/model.h"
#include "server/messages/content.h"
#include "server/messages/handlers.h"
#include "server/messages/post.h"
#include "server/messages/viewers.h"
#include "server/log.h"

namespace {

// Called in both directions: after minus before gives who joined, and before minus after gives who
// left.
std::vector<int64_t> membersOnlyIn(const GuildView& a, const GuildView& b) {
    std::vector<int64_t> out;
    for (const auto& [uid, m] : a.members)
        if (!b.member(uid)) out.push_back(uid);
    return out;
}

void postNotice(Server& s, const GuildView& v, int64_t cid, const std::string& tmpl, bool join, int64_t uid) {
    const ChannelRow* ch = v.channel(cid);
    // Nothing is posted when the configured channel is no longer in the server or has no access
    // entry.
    const ChannelAccess* a = ch ? channelAccess(s, cid) : nullptr;
    auto u = userById(s.accounts.db, uid);
    if (!a || !u) return;
    MsgRow m;
    m.cid = cid;
    m.uid = uid;
    m.kind = join ? MsgJoin : MsgLeave;
    // The display name is used when set, else the account name. count is the member total after
    // the change, so the tenth member to join reads "#10". cutUtf8 keeps long templates or names
    // within the size limit.
    m.content = cutUtf8(fillNotice(tmpl, join, u->display.empty() ? u->name : u->display, v.g.name,
                                   int64_t(v.members.size())),
                        kMaxMessageBytes);
    if (!postMessage(s, *a, m, "")) logLine("server %lld: a %s notice was not stored", (long long)v.g.id,
                                            join ? "join" : "leave");
}

}  // namespace

void messagesAfterGuildChange(Server& s, const GuildView* before, const GuildView* after) {
    refreshViewers(s, before, after);
    // Without both views, only the viewers are rebuilt.
    if (!before || !after) return;
    const auto joined = membersOnlyIn(*after, *before), left = membersOnlyIn(*before, *after);
    // Exactly one member must differ; two joining in one change post no notice.
    if (joined.size() == 1 && after->g.joinOn) postNotice(s, *after, after->g.joinCid, after->g.joinMsg, true, joined[0]);
    if (left.size() == 1 && after->g.leaveOn) postNotice(s, *after, after->g.leaveCid, after->g.leaveMsg, false, left[0]);
}
