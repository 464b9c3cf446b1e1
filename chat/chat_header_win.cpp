// The chat area: its header (channel, conversation, or "Nothing here yet") and the member list
// at the right when shown.
#include "chat/nav_paint.h"

void paintChat(const Rect& area) {}

void installNavHooks() {}
