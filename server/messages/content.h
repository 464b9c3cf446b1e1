// Message text: what the server accepts, and the join and leave notices' templates.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr size_t kMaxMessageBytes = 8000;

// Valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF) without NUL.
bool validMessageText(std::string_view text);
// The text trimmed of spaces, tabs and line breaks at both ends when it is valid and 1 to
// kMaxMessageBytes bytes long; nothing otherwise.
std::optional<std::string> messageContent(std::string_view raw);
// "@everyone" appears in the text.
bool mentionsEveryone(std::string_view text);

constexpr const char* kDefaultJoinNotice = "Welcome {user} to {server}! You're member #{count}.";
constexpr const char* kDefaultLeaveNotice = "{user} left the server.";
// Fills "{user}", "{server}" and "{count}" in one pass from left to right; an empty template
// stands for the default one. Filled-in names are not scanned again, so a name that itself
// reads "{count}" stays as it is.
std::string fillNotice(std::string_view tmpl, bool join, std::string_view user, std::string_view server,
                       int64_t count);
