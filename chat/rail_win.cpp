// The server rail: home button, conversation bubbles, the servers, "Add a server".
#include "chat/nav_paint.h"

void paintRail(const Rect& area) {}
