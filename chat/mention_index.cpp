/*
 * Resolves mention names to user ids through one hash-sorted index shared by every MentionIndex.
 * sharedEntries rebuilds that vector whenever the directory revision, the user count, or the
 * signed-in uid or name changes. find lowers the query and hashes it, binary-searches for the run
 * of equal hashes, and confirms each candidate by comparing full lowered names, since different
 * names can share a hash. hashAccountName must agree with hashUnits applied to the lowerName of
 * the converted name, which holds for ASCII because each byte is mixed in as the same folded unit.
 */
#include "chat/mention_index.h"

#include <algorithm>
#include <cwctype>

#include "chat/utf16.h"
#include "state/client_state.h"

namespace {

// ASCII is folded directly; other units go through towlower, whose result depends on the C locale.
char16_t lowerUnit(char16_t c) {
    if (c < 0x80) return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    return static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
}

// Mixes in whole 16-bit units, so an ASCII string hashes the same whether its characters come from
// bytes or from UTF-16 units.
uint64_t hashUnits(std::u16string_view s) {
    uint64_t h = 1469598103934665603ull;
    for (char16_t c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The hash of the lower-cased UTF-16 form of a UTF-8 account name; ASCII names (nearly all)
// are hashed in place without converting them.
uint64_t hashAccountName(std::string_view utf8) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char b : utf8) {
        // On the first non-ASCII byte the partial hash is dropped, and the whole name is converted
        // and hashed from the start.
        if (b >= 0x80) return hashUnits(lowerName(utf8ToUtf16(utf8)));
        h = (h ^ lowerUnit(b)) * 1099511628211ull;
    }
    return h;
}

} // namespace

std::u16string lowerName(std::u16string_view name) {
    std::u16string out(name);
    for (char16_t& c : out) c = lowerUnit(c);
    return out;
}

namespace {

// The index of the current directory with what it was built from.
struct SharedIndex {
    uint64_t revision = 0;
    size_t userCount = 0;
    int64_t meUid = 0;
    std::string meName;
    std::vector<MentionIndex::Entry> entries;
};

const std::vector<MentionIndex::Entry>& sharedEntries() {
    static SharedIndex shared;
    const ClientState& st = clientState;
    // The index is reused only if all four values match what it was built from; otherwise it is
    // cleared and rebuilt.
    if (shared.revision == userDirectoryRevision() && shared.userCount == st.users.size() &&
        shared.meUid == st.me.uid && shared.meName == st.me.name) {
        return shared.entries;
    }
    shared.revision = userDirectoryRevision();
    shared.userCount = st.users.size();
    shared.meUid = st.me.uid;
    shared.meName = st.me.name;
    auto& entries = shared.entries;
    entries.clear();
    entries.reserve(st.users.size() + 1);
    // The signed-in user is pushed first, so the stable sort keeps them ahead of a directory user
    // with the same hash, and find meets them first.
    if (!st.me.name.empty()) entries.push_back({hashAccountName(st.me.name), st.me.uid, true});
    for (const auto& [id, user] : st.users)
        if (!user.name.empty()) entries.push_back({hashAccountName(user.name), id, false});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const MentionIndex::Entry& a, const MentionIndex::Entry& b) { return a.hash < b.hash; });
    return entries;
}

} // namespace

std::optional<int64_t> MentionIndex::find(std::u16string_view name) {
    if (name.empty()) return std::nullopt;
    // The shared vector is fetched once per MentionIndex and kept for later look-ups.
    if (!entries) entries = &sharedEntries();
    const std::u16string wanted = lowerName(name);
    const uint64_t h = hashUnits(wanted);
    // Finds the first entry whose hash is not below h; the loop then walks only entries with
    // exactly this hash.
    auto it = std::lower_bound(entries->begin(), entries->end(), h, [](const Entry& e, uint64_t v) { return e.hash < v; });
    for (; it != entries->end() && it->hash == h; ++it) {
        // A directory entry whose user can no longer be found is skipped.
        const User* user = it->me ? nullptr : findUser(it->uid);
        if (!it->me && !user) continue;
        const std::string& account = it->me ? clientState.me.name : user->name;
        // The full comparison rules out hash collisions. For example, "Alice" and "alice" both
        // lower to "alice", so the earlier entry wins.
        if (lowerName(utf8ToUtf16(account)) == wanted) return it->uid;
    }
    return std::nullopt;
}
