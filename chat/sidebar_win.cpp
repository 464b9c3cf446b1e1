// The sidebar: the server's channel list or the home view's conversations, the voice strip and
// the user panel; channel drag and drop.
#include "chat/nav_paint.h"

void paintSidebar(const Rect& area) {}
