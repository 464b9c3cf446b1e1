// The message events go to the message stores (chat/msg_store.h), which also do the unread
// bookkeeping, acknowledging and the reply and edit state they touch.
#include <string_view>

#include "chat/msg_store.h"
#include "dispatch/dispatch.h"

void handleMessageEvent(const Pkt& p) {
    const std::string_view type = p.type;
    if (type == "msg") onMsg(p);
    else if (type == "msg_update") onMsgUpdate(p);
    else if (type == "msg_del") onMsgDel(p);
    else if (type == "history") onHistory(p);
    else if (type == "pins") onPins(p);
    else if (type == "invite_info") onInviteInfo(p);
}
