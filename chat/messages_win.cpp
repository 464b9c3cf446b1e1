// The message list. (Being built: draws nothing yet.)
#include "chat/chat_body.h"

void paintMessages(const Rect&, int64_t) {}
