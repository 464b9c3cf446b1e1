// Small text rules of the navigation: the custom status limit, the channel topic in the header
// and its tooltip, avatar colours, server badges and the server card's creation date. Texts are
// UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "state/badges.h"

// The custom status cut (cutUtf8, customStatusText) lives with the other text helpers.
#include "base/text.h"

// The topic's tooltip: its first 200 UTF-16 units (a character beyond U+FFFF counts 2 and is
// never split), followed by "..." when the topic is longer. A byte that starts no valid
// character counts 1.
std::string topicTooltip(std::string_view topic);

// The topic up to its first line break (CR or LF), followed by " ..." when it has one.
std::string topicFirstLine(std::string_view topic);

// The avatar placeholder colour of an id: ((id % 6) + 6) % 6.
int avatarColourIndex(int64_t id);

// The server badge's icon, label and colour: the Founder and Early Tester badges (1 and 2);
// nothing for any other value.
const BadgeInfo* serverBadge(int64_t badge);

// "Created" on the server card: "%d %ls %d" (day, "Jan".."Dec", year) in local time from Unix
// seconds; empty when the time cannot be converted.
std::string createdDateText(int64_t unixSeconds);
