// The rows the four context menus open with, each wired to its call; the menus of
// chat/nav_paint.h open them at the pointer.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/rect.h"
#include "ui/widgets.h"

std::vector<MenuItem> channelMenuRows(int64_t channelId);
// `cardAnchor`: where "Server info" opens the server card (screen pixels).
std::vector<MenuItem> guildMenuRows(int64_t guildId, const Rect& cardAnchor);
std::vector<MenuItem> statusMenuRows();
std::vector<MenuItem> memberMenuRows(int64_t guildId, int64_t userId);
