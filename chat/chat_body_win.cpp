/*
 * Splits a text or DM chat body into the message list above and the composer band at the bottom.
 */
#include "chat/chat_body.h"

void paintChatBody(const Rect& body, int64_t channelId) {
    const int band = composerBandHeight(body, channelId);
    const Rect list{body.left, body.top, body.right, body.bottom - band};
    if (list.bottom > list.top) paintMessages(list, channelId);
    paintComposer({body.left, body.bottom - band, body.right, body.bottom}, channelId);
}
