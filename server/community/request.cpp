/*
 * Reads packet fields strictly into ids, bounded integers, flags, id lists and checked UTF-8 text,
 * and each reader returns nothing on any malformed value so the caller can refuse the request. The
 * loading helpers fetch a server, check membership and permissions, and send the "error" reply
 * themselves before returning nothing, so a caller only has to return. managedChannel chains them:
 * channel to server, then visibility, then "Manage channels".
 */
#include "server/community/request.h"

#include <algorithm>

#include "server/accounts/validate.h"
#include "server/community/perms.h"
#include "net/perm_bits.h"

namespace {

std::optional<int64_t> wholeInt(std::string_view t) {
    if (t.empty() || t.size() > 19) return std::nullopt;
    // An optional leading minus, then digits only: "+5", " 5", "5x" and a lone "-" give nothing.
    size_t i = t[0] == '-' ? 1 : 0;
    if (i == t.size()) return std::nullopt;
    for (size_t j = i; j < t.size(); ++j)
        if (t[j] < '0' || t[j] > '9') return std::nullopt;
    return toInt(t);
}

// Length in code points of valid UTF-8 without control characters; nothing otherwise.
std::optional<size_t> cleanLength(std::string_view t, bool multiline) {
    size_t n = 0;
    for (size_t i = 0; i < t.size(); ++n) {
        const unsigned char b = (unsigned char)t[i];
        if (b < 0x80) {
            // With multiline, only newline, carriage return and tab pass among control bytes; each
            // ASCII byte counts as one code point.
            if ((b < 0x20 && !(multiline && (b == '\n' || b == '\r' || b == '\t'))) || b == 0x7F) return std::nullopt;
            ++i;
            continue;
        }
        size_t len = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
        // F5 to FF would otherwise fall into the three-byte branch above; 80 to C1 already give 0,
        // as stray continuations or overlong leads.
        if (b >= 0xF5) len = 0;
        if (len == 0 || i + len > t.size()) return std::nullopt;
        // Keeps the payload bits of the lead byte: for a three-byte lead 0xFF >> 4 is 0x0F, so E2
        // contributes 2.
        uint32_t cp = b & (0xFF >> (len + 1));
        for (size_t k = 1; k < len; ++k) {
            const unsigned char cb = (unsigned char)t[i + k];
            if ((cb & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (cb & 0x3F);
        }
        // Refuses overlong three- and four-byte forms, UTF-16 surrogates and values past U+10FFFF;
        // two-byte overlongs were already excluded by the C2 lower bound.
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return std::nullopt;
        i += len;
    }
    return n;
}

}  // namespace

std::optional<int64_t> idField(const Pkt& p, std::string_view key) {
    auto v = wholeInt(p.get(key));
    if (!v || *v <= 0) return std::nullopt;
    return v;
}

std::optional<int64_t> idOrZeroField(const Pkt& p, std::string_view key) {
    if (p.get(key).empty()) return 0;
    auto v = wholeInt(p.get(key));
    if (!v || *v < 0) return std::nullopt;
    return v;
}

std::optional<int64_t> intField(const Pkt& p, std::string_view key, int64_t lo, int64_t hi) {
    auto v = wholeInt(p.get(key));
    if (!v || *v < lo || *v > hi) return std::nullopt;
    return v;
}

std::optional<bool> flagField(const Pkt& p, std::string_view key) {
    const std::string& v = p.get(key);
    if (v.empty() || v == "0") return false;
    if (v == "1") return true;
    return std::nullopt;
}

std::optional<std::vector<int64_t>> idListField(const Pkt& p, std::string_view key) {
    const std::string& text = p.get(key);
    if (text.size() > kMaxIdListBytes) return std::nullopt;
    std::vector<int64_t> out;
    size_t start = 0;
    // Uses <= so the piece after the last comma is read: "5,,7," gives 5 and 7, and empty text
    // gives an empty list.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string_view piece = std::string_view(text).substr(start, end - start);
        if (!piece.empty()) {
            auto v = wholeInt(piece);
            if (!v || *v <= 0) return std::nullopt;
            out.push_back(*v);
        }
        start = end + 1;
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::optional<std::string> textField(const Pkt& p, std::string_view key, size_t maxChars, bool multiline, bool trim) {
    std::string t = trim ? trimmed(p.get(key)) : p.get(key);
    // A code point takes at most four UTF-8 bytes, so longer text cannot fit and is refused before
    // scanning.
    if (t.size() > maxChars * 4) return std::nullopt;
    auto n = cleanLength(t, multiline);
    if (!n || *n > maxChars) return std::nullopt;
    return t;
}

void sendOk(Server& s, Conn& c, std::string_view ctx, std::string_view msg,
            std::initializer_list<std::pair<const char*, std::string>> extra) {
    Pkt ok("ok");
    ok.set("ctx", std::string(ctx)).set("msg", std::string(msg));
    for (const auto& [k, v] : extra) ok.set(k, v);
    sendPkt(s, c, ok);
}

std::optional<GuildView> memberGuild(Server& s, Conn& c, const Pkt& p, int64_t uid, std::optional<int64_t> gid) {
    std::optional<GuildView> v;
    if (gid) v = loadGuild(s.accounts.db, *gid);
    if (!v || !v->member(uid)) {
        sendError(s, c, p.type, kNotMember);
        return std::nullopt;
    }
    return v;
}

bool requirePerm(Server& s, Conn& c, const Pkt& p, const GuildView& v, int64_t uid, int64_t bits) {
    if (guildPerms(v, uid) & bits) return true;
    sendError(s, c, p.type, kNoPermission);
    return false;
}

std::optional<ChannelTarget> managedChannel(Server& s, Conn& c, const Pkt& p, int64_t uid) {
    auto cid = idField(p, "cid");
    const int64_t gid = cid ? guildOfChannel(s.accounts.db, *cid) : 0;
    auto v = gid ? loadGuild(s.accounts.db, gid) : std::nullopt;
    const ChannelRow* ch = v ? v->channel(*cid) : nullptr;
    if (!ch || !channelPerms(*v, *ch, uid)) {
        sendError(s, c, p.type, kNoChannel);
        return std::nullopt;
    }
    if (!requirePerm(s, c, p, *v, uid, PermManageChannels)) return std::nullopt;
    // The view is moved first and ch is then copied from the moved-to view, so the channel row
    // comes from the object actually returned.
    ChannelTarget t{std::move(*v), {}};
    t.ch = *t.v.channel(*cid);
    return t;
}
