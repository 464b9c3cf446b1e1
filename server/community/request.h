// Steps the community requests share: reading fields strictly, answering, and loading the
// server a request names with the checks every request makes first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/accounts/common.h"
#include "server/accounts/validate.h"
#include "server/community/model.h"

// Bounds that keep one account from growing the database or a snapshot without end.
constexpr int64_t kMaxGuildsPerUser = 200;
constexpr int64_t kMaxChannelsPerGuild = 500;
constexpr int64_t kMaxRolesPerGuild = 250;
constexpr int64_t kMaxInvitesPerGuild = 1000;
constexpr int64_t kMaxRelationsPerUser = 1000;
constexpr size_t kMaxIdListBytes = 64 * 1024;

// Messages used by several requests.
constexpr const char* kNotMember = "You're not a member of that server.";
constexpr const char* kNoPermission = "You don't have permission to do that.";
constexpr const char* kNoChannel = "That channel doesn't exist.";
constexpr const char* kNoRole = "That role doesn't exist.";
constexpr const char* kNoUser = "That user doesn't exist.";
constexpr const char* kServerFailed = "That didn't work on the server. Please retry in a moment.";

// A decimal id (1 or more); nothing for anything else, including an absent key.
std::optional<int64_t> idField(const Pkt& p, std::string_view key);
// An id, or 0 for an absent or empty value.
std::optional<int64_t> idOrZeroField(const Pkt& p, std::string_view key);
// A whole decimal integer within lo..hi.
std::optional<int64_t> intField(const Pkt& p, std::string_view key, int64_t lo, int64_t hi);
// "1" or "0" (absent reads "0").
std::optional<bool> flagField(const Pkt& p, std::string_view key);
// Comma-separated ids of at most kMaxIdListBytes; empty pieces are skipped, any other
// non-id piece refuses the list. Sorted and unique.
std::optional<std::vector<int64_t>> idListField(const Pkt& p, std::string_view key);

// Text that is valid UTF-8 with at most `maxChars` code points and no control characters
// (line breaks allowed when `multiline`); trimmed when `trim`.
std::optional<std::string> textField(const Pkt& p, std::string_view key, size_t maxChars, bool multiline, bool trim);

// "ok" {ctx, msg} plus `extra` fields.
void sendOk(Server& s, Conn& c, std::string_view ctx, std::string_view msg,
            std::initializer_list<std::pair<const char*, std::string>> extra = {});

// The server named by `gid` when the user is a member; after an "error" otherwise (an
// unknown server gets the same answer as one the user is not in).
std::optional<GuildView> memberGuild(Server& s, Conn& c, const Pkt& p, int64_t uid, std::optional<int64_t> gid);
// True when the member has any of `bits`; after an "error" otherwise.
bool requirePerm(Server& s, Conn& c, const Pkt& p, const GuildView& v, int64_t uid, int64_t bits);

// A server channel the user may see and manage ("Manage channels"), with its server; after
// an "error" otherwise. Direct-message channels and hidden ones read as unknown.
struct ChannelTarget {
    GuildView v;
    ChannelRow ch;
};
std::optional<ChannelTarget> managedChannel(Server& s, Conn& c, const Pkt& p, int64_t uid);
