// Profiles: another user's card, and the own profile, pictures and shown badges. Every
// change goes out as the user's record to everyone who can see the user.
#include "server/community/fanout.h"
#include "server/community/handlers.h"
#include "server/community/model.h"
#include "server/community/request.h"
#include "server/files/files.h"

namespace {

// Both badge bits together; used as the upper bound for the hidden mask.
constexpr int64_t kKnownBadges = 1 | 2;

// "fid" must be there: empty removes the picture; otherwise it is the user's own finished
// upload of the kind, and the picture it replaces is deleted.
void setPicture(Server& s, Conn& c, const Pkt& p, int kind, std::string User::*field, const char* sql) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    // Checks that the key exists, which tells an absent field apart from an empty value meaning
    // removal.
    const bool present = !p.records.empty() && p.records[0].count("fid");
    const std::string& fid = p.get("fid");
    // Copied before the update, so pictureChanged receives the old picture id.
    const std::string before = (*me).*field;
    if (!present || !pictureAllowed(s.accounts.db, me->id, kind, fid, before))
        return sendError(s, c, p.type, "That picture isn't a file on this server.");
    Stmt q(s.accounts.db, sql);
    q.bind(1, fid).bind(2, me->id);
    if (!q.run()) return sendError(s, c, p.type, kServerFailed);
    // Runs only after the database update succeeds.
    pictureChanged(s, before, fid);
    publishUser(s, me->id);
    sendOk(s, c, p.type, "");
}

}  // namespace

void onProfileGet(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    Db& db = s.accounts.db;
    auto uid = idField(p, "uid");
    auto u = uid ? userById(db, *uid) : std::nullopt;
    if (!u) return sendError(s, c, p.type, kNoUser);
    std::vector<int64_t> mutual;
    // A self-join listing the servers both users belong to, ascending so joinIds yields sorted
    // text. Asking for one's own profile lists all one's servers.
    Stmt q(db, "SELECT a.gid FROM members a JOIN members b ON b.gid = a.gid AND b.uid = ?2 WHERE a.uid = ?1 ORDER BY a.gid");
    q.bind(1, me->id).bind(2, u->id);
    while (q.row()) mutual.push_back(q.i64(0));
    Pkt out("profile");
    out.set("uid", u->id).set("name", u->name).set("display", u->display).set("bio", u->bio);
    out.set("pronouns", u->pronouns).set("banner", u->banner).set("created", u->created);
    out.set("avatar", u->avatar).set("mutual", joinIds(mutual));
    sendPkt(s, c, out);
}

void onProfile(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    // All fields are parsed first; the error reported is the first failing one, in the order
    // below.
    auto display = textField(p, "display", 32, false, true);
    auto pronouns = textField(p, "pronouns", 40, false, true);
    auto bio = textField(p, "bio", 190, true, false);
    // An empty banner means 0. An empty bcolor means -1, which is stored as NULL.
    auto banner = p.get("banner").empty() ? std::optional<int64_t>(0) : intField(p, "banner", 0, 11);
    auto bcolor = p.get("bcolor").empty() ? std::optional<int64_t>(-1) : intField(p, "bcolor", -1, 0xFFFFFF);
    if (!display) return sendError(s, c, p.type, "The display name can be up to 32 characters.");
    if (!pronouns) return sendError(s, c, p.type, "Pronouns can be up to 40 characters.");
    if (!bio) return sendError(s, c, p.type, "The bio can be up to 190 characters.");
    if (!banner || !bcolor) return sendError(s, c, p.type, "That banner isn't valid.");
    Stmt q(s.accounts.db, "UPDATE users SET display = ?1, pronouns = ?2, bio = ?3, banner = ?4, banner_color = ?5 WHERE id = ?6");
    q.bind(1, *display).bind(2, *pronouns).bind(3, *bio).bind(4, *banner);
    // A NULL colour leaves bannerColor empty, so user records leave out the banner colour field.
    if (*bcolor < 0)
        q.bindNull(5);
    else
        q.bind(5, *bcolor);
    q.bind(6, me->id);
    if (!q.run()) return sendError(s, c, p.type, kServerFailed);
    publishUser(s, me->id);
    // Echoes the stored bio, pronouns and banner as they were saved.
    sendOk(s, c, p.type, "Profile saved.", {{"bio", *bio}, {"pronouns", *pronouns}, {"banner", std::to_string(*banner)}});
}

void onSetAvatar(Server& s, Conn& c, const Pkt& p) {
    // The member pointer names the User field holding the current picture, which setPicture
    // compares against and replaces.
    setPicture(s, c, p, kFileAvatar, &User::avatar, "UPDATE users SET avatar = ?1 WHERE id = ?2");
}

void onSetBannerImg(Server& s, Conn& c, const Pkt& p) {
    setPicture(s, c, p, kFileBanner, &User::bannerImage, "UPDATE users SET banner_image = ?1 WHERE id = ?2");
}

void onBadgesSet(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    auto hidden = intField(p, "hidden", 0, kKnownBadges);
    if (!hidden) return sendError(s, c, p.type, "Those badges don't exist.");
    Stmt q(s.accounts.db, "UPDATE users SET hidden_badges = ?1 WHERE id = ?2");
    q.bind(1, *hidden).bind(2, me->id);
    if (!q.run()) return sendError(s, c, p.type, kServerFailed);
    publishUser(s, me->id);
    sendOk(s, c, p.type, "");
}
