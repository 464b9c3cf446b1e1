// The member list, grouped by hoisted role, then online, then offline; the server card.
#include "chat/nav_paint.h"

void paintMembers(const Rect& r, int64_t serverId) {}
void openServerCard(int64_t serverId, const Rect& screenAnchor) {}
