// Message events from a hostile server through the dispatcher: whatever the records say, every
// store stays in ascending id order without repeats, a packet adds at most one message per
// record and one invite entry, and reading the stores the way the list does never fails.
#include <cstddef>
#include <cstdint>

#include "chat/chat_hooks.h"
#include "chat/msg_store.h"
#include "dispatch/dispatch.h"
#include "net/pkt.h"
#include "state/client_state.h"

namespace {

const char* const kTypes[] = {"msg", "msg_update", "msg_del", "history", "pins", "invite_info"};

bool focused = false;

size_t storedMessages() {
    size_t n = pinnedList.messages.size();
    for (int64_t cid = -2; cid <= 12; ++cid)
        if (const MsgStore* s = findMsgStore(cid)) n += s->messages.size();
    return n;
}

void setUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    installMessageHooks();
    chatHooks.windowFocused = [] { return focused; };
    for (int64_t cid : {1, 2, 3}) {
        Channel c;
        c.type = cid == 3 ? ChannelDm : ChannelText;
        clientState.channels[cid] = c;
    }
    clientState.me.uid = 100;
    clientState.me.name = "me";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    setUpOnce();
    auto pkt = decodePkt(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    if (!pkt) return 0;
    pkt->type = kTypes[data[0] % (sizeof kTypes / sizeof *kTypes)];
    focused = data[0] & 0x10;
    clientState.currentChannel = (data[0] >> 5) & 3;
    pinnedList.channelId = 1;

    // Channel ids the fuzzer reaches easily; the stores are only looked at in this range.
    const size_t before = storedMessages(), invitesBefore = inviteCache.size();
    dispatchPacket(*pkt);
    if (storedMessages() > before + pkt->records.size()) __builtin_trap();
    if (inviteCache.size() > invitesBefore + 1) __builtin_trap();

    for (int64_t cid = -2; cid <= 12; ++cid) {
        const MsgStore* s = findMsgStore(cid);
        if (!s) continue;
        const auto& v = s->messages;
        for (size_t i = 0; i < v.size(); ++i) {
            if (i > 0 && v[i - 1].id >= v[i].id) __builtin_trap();
            if (findMessage(v[i].id) == nullptr) __builtin_trap();
            startsGroup(v, i);
            formatTime(v[i].ts, true, v[i].ts);
            for (const Att& a : v[i].atts) formatSize(a.size);
        }
    }
    if ((data[0] & 0x80) || before > 20000) clearMsgStores();
    return 0;
}
