// Message requests: sending, editing, deleting, pinning, reacting, history and pins, typing and
// invite look-ups.
#include <chrono>

#include "net/net.h"
#include "requests/requests.h"

namespace {
// The last nonce handed out. It starts at 0, so the first real clock reading is always taken as it
// is.
int64_t gLastNonce = 0;
}

// The result is nowMs when the clock is ahead of the last nonce, and otherwise the last nonce plus
// one. Nonces therefore keep rising even when the clock stalls or steps back. Example: with the
// last nonce at 1000, a now of 1000 gives 1001, and a later now of 1005 gives 1005.
int64_t nextNonce(int64_t nowMs) {
    // Text form of the clock, but never twice the same: two sends in one millisecond would
    // otherwise look like one repeated request.
    gLastNonce = nowMs > gLastNonce ? nowMs : gLastNonce + 1;
    return gLastNonce;
}

int64_t nextNonce() {
    using namespace std::chrono;
    // Milliseconds since the system clock's epoch are fed to the overload above.
    return nextNonce(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

Pkt msgSendPkt(int64_t channelId, const std::string& content, int64_t nonce, int64_t replyTo) {
    Pkt p("msg_send");
    p.set("cid", channelId).set("content", content).set("nonce", nonce);
    // A replyTo of 0 means the message is not a reply. In that case the field is left out rather
    // than sent as 0.
    if (replyTo != 0) p.set("reply", replyTo);
    return p;
}
// Each call draws a fresh nonce. A resend built with the same nonce has to be made through
// msgSendPkt.
void msgSend(int64_t channelId, const std::string& content, int64_t replyTo) {
    Net::send(msgSendPkt(channelId, content, nextNonce(), replyTo));
}

Pkt msgEditPkt(int64_t messageId, const std::string& content) {
    return Pkt("msg_edit").set("mid", messageId).set("content", content);
}
void msgEdit(int64_t messageId, const std::string& content) { Net::send(msgEditPkt(messageId, content)); }

Pkt msgDeletePkt(int64_t messageId) { return Pkt("msg_delete").set("mid", messageId); }
void msgDelete(int64_t messageId) { Net::send(msgDeletePkt(messageId)); }

// The switch is sent as the text "1" or "0". The same holds for react below.
Pkt pinMessagePkt(int64_t messageId, bool on) { return Pkt("pin").set("mid", messageId).set("on", on ? "1" : "0"); }
void pinMessage(int64_t messageId, bool on) { Net::send(pinMessagePkt(messageId, on)); }

Pkt reactPkt(int64_t messageId, const std::string& emoji, bool on) {
    return Pkt("react").set("mid", messageId).set("emoji", emoji).set("on", on ? "1" : "0");
}
void react(int64_t messageId, const std::string& emoji, bool on) { Net::send(reactPkt(messageId, emoji, on)); }

Pkt pinsGetPkt(int64_t channelId) { return Pkt("pins_get").set("cid", channelId); }
void pinsGet(int64_t channelId) { Net::send(pinsGetPkt(channelId)); }

Pkt historyRequestPkt(int64_t channelId, int64_t before) {
    Pkt p("history");
    p.set("cid", channelId);
    // A before of 0 leaves the field out entirely. Any other value is sent as it is.
    if (before != 0) p.set("before", before);
    return p;
}
void historyRequest(int64_t channelId, int64_t before) { Net::send(historyRequestPkt(channelId, before)); }

Pkt typingNoticePkt(int64_t channelId) { return Pkt("typing").set("cid", channelId); }
void typingNotice(int64_t channelId) { Net::send(typingNoticePkt(channelId)); }

Pkt inviteInfoPkt(const std::string& code) { return Pkt("invite_info").set("code", code); }
void inviteInfo(const std::string& code) { Net::send(inviteInfoPkt(code)); }
