// The four context menus: the portable item lists (chat/nav_menus.h) mapped to their actions.
#include "chat/nav_paint.h"

void channelMenu(int64_t channelId) {}
void guildMenu(int64_t serverId) {}
void statusMenu(const Rect& anchor) {}
void memberMenu(int64_t serverId, int64_t userId) {}
