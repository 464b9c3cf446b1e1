// The composer. (Being built: takes no room and draws nothing yet.)
#include "chat/chat_body.h"

int composerBandHeight(const Rect&, int64_t) { return 0; }
void paintComposer(const Rect&, int64_t) {}
