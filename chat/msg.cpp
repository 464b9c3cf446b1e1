/*
 * Turns packet records into Msg values. decodeMsg reads each key with recordGet: numbers go
 * through toInt, and flags count only as "1". The packed "att" and "rx" strings are cut first into
 * entries, then into fields, by split. decodeAtts and decodeReactions then turn each entry into an
 * Att or a Reaction, dropping malformed ones. The mention test runs last because it reads content,
 * author, everyone, reply and replyAuthor.
 */
#include "chat/msg.h"

#include <algorithm>
#include <climits>

#include "base/text.h"
#include "chat/markup.h"
#include "chat/utf16.h"

namespace {

constexpr char kEntrySep = '\x1E';
constexpr char kFieldSep = '\x1F';

// The pieces of `text` between separators; an empty text is one empty piece.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    // Each separator closes a piece, so empty pieces survive: splitting "1,,2" on ',' gives "1",
    // "", "2", and a trailing separator adds an empty last piece.
    for (;;) {
        const size_t at = text.find(sep, start);
        if (at == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// Pixel sizes: anything outside 0 .. INT32_MAX (garbage, negative) reads as unknown.
int32_t pixels(std::string_view text) {
    const int64_t v = toInt(text);
    return v > 0 && v <= INT32_MAX ? int32_t(v) : 0;
}

// Only the exact text "1" is true; "true", "2" or a missing key all read as false.
bool flag(const Pkt::Record& r, std::string_view key) { return recordGet(r, key) == "1"; }
int64_t number(const Pkt::Record& r, std::string_view key) { return toInt(recordGet(r, key)); }

}  // namespace

std::vector<Att> decodeAtts(std::string_view packed) {
    std::vector<Att> out;
    // Only a shortcut: an empty string would split into one one-field entry, which the field-count
    // check drops anyway.
    if (packed.empty()) return out;
    for (std::string_view entry : split(packed, kEntrySep)) {
        const std::vector<std::string_view> f = split(entry, kFieldSep);
        // Entries with fewer than seven fields are dropped whole; fields past the seventh are
        // ignored.
        if (f.size() < 7) continue;
        Att a;
        a.fid = std::string(f[0]);
        a.name = std::string(f[1]);
        a.nameWide = utf8ToUtf16(a.name);
        // A negative size clamps to 0.
        a.size = std::max<int64_t>(toInt(f[2]), 0);
        a.image = f[3] == "1";
        a.w = pixels(f[4]);
        a.h = pixels(f[5]);
        a.spoiler = f[6] == "1";
        out.push_back(std::move(a));
    }
    return out;
}

std::vector<Reaction> decodeReactions(std::string_view packed) {
    std::vector<Reaction> out;
    if (packed.empty()) return out;
    for (std::string_view entry : split(packed, kEntrySep)) {
        const std::vector<std::string_view> f = split(entry, kFieldSep);
        if (f.size() < 2) continue;
        Reaction r;
        // User ids are comma-separated; any id that reads as 0 is left out.
        for (std::string_view id : split(f[1], ','))
            if (const int64_t uid = toInt(id); uid != 0) r.users.push_back(uid);
        // A reaction left with no users is dropped, which keeps the header's never-empty rule on
        // users.
        if (r.users.empty()) continue;
        r.emoji = std::string(f[0]);
        out.push_back(std::move(r));
    }
    return out;
}

bool decodeMsg(const Pkt::Record& r, Msg& out) {
    const int64_t id = number(r, "mid");
    // Returning before anything is written leaves `out` untouched; it is assigned only once the
    // whole message is built.
    if (id == 0) return false;
    Msg m;
    m.id = id;
    m.author = number(r, "uid");
    m.ts = number(r, "ts");
    m.reply = number(r, "reply");
    m.replyAuthor = number(r, "ru");
    m.kind = number(r, "kind");
    m.content = recordGet(r, "content");
    // The preview is made only when "rc" has text: markup is flattened to plain text, then
    // converted to UTF-16.
    if (const std::string& rc = recordGet(r, "rc"); !rc.empty()) m.replyPreview = utf8ToUtf16(plainPreview(rc));
    m.edited = flag(r, "edited");
    m.everyone = flag(r, "ev");
    m.replyDeleted = flag(r, "rd");
    m.pinned = flag(r, "pin");
    m.atts = decodeAtts(recordGet(r, "att"));
    m.reactions = decodeReactions(recordGet(r, "rx"));
    // Runs after every field it reads is set, so an edit decoded the same way re-tests against the
    // new content.
    m.mentionsMe = mentionsMe(m.content, m.author, m.everyone, m.reply, m.replyAuthor);
    out = std::move(m);
    return true;
}
