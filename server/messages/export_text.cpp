/*
 * Renders an account's own undeleted ordinary messages as text for its export. exportMessages
 * reads them in id order, and minuteOf stamps each one to the minute in UTC. indented keeps
 * multi-line text under its header. Every line ends in CRLF.
 */
#include <ctime>

#include "server/db.h"
#include "server/messages/handlers.h"

namespace {

std::string minuteOf(int64_t ms) {
    std::time_t t = std::time_t(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
    return buf;
}

// Continuation lines of a message are indented under it.
std::string indented(const std::string& text) {
    std::string out;
    for (char ch : text) {
        // Each line break becomes CRLF plus six spaces, matching the indent of the message's first
        // line.
        out += ch == '\n' ? std::string("\r\n      ") : std::string(1, ch);
    }
    return out;
}

}  // namespace

std::string exportMessages(Db& db, int64_t uid, size_t maxBytes) {
    std::string t = "\r\nMessages\r\n";
    Stmt q(db, "SELECT m.ts, c.type, c.name, g.name, m.content, m.cid FROM messages m JOIN channels c ON c.id = m.cid "
               "LEFT JOIN guilds g ON g.id = c.gid WHERE m.uid = ?1 AND m.deleted = 0 AND m.kind = 0 ORDER BY m.id");
    q.bind(1, uid);
    int64_t left = 0;
    while (q.row()) {
        // The size is checked before a message is appended, so the text can pass maxBytes by one
        // entry. Rows after that are still read, only to be counted for the closing note.
        if (t.size() >= maxBytes) {
            ++left;
            continue;
        }
        // A direct conversation has no server, so it is named by its channel id; other channels
        // are named by channel and server, the server name coming from the LEFT JOIN.
        const std::string where = q.text(1) == "dm" ? "direct conversation " + std::to_string(q.i64(5))
                                                    : "#" + q.text(2) + " in " + q.text(3);
        t += "  " + minuteOf(q.i64(0)) + ", " + where + ":\r\n      " + indented(q.text(4)) + "\r\n";
    }
    if (left > 0) t += "  (" + std::to_string(left) + " later messages left out: the export has a size limit)\r\n";
    return t;
}
