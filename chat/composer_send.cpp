// Sending the composer's text, typing notices both ways, and the message Up edits.
#include <algorithm>

#include "base/slot_text.h"
#include "chat/composer.h"
#include "chat/composer_hooks.h"
#include "chat/composer_state.h"
#include "chat/markup.h"
#include "net/net.h"
#include "requests/requests.h"
#include "state/client_state.h"
#include "state/state_hooks.h"
#include "state/typing.h"
#include "ui/scroll.h"

ComposerHooks composerHooks;

// Rate-limits typing notices. None is sent without a channel, in edit mode or for empty text.
// Otherwise the first keystroke sends one, and later ones send only after more than
// kTypingSendGapMs since the last. The sent flag tells "never sent" apart from a lastSent of 0.
bool typingDue(TypingThrottle& t, int64_t channelId, bool editing, std::string_view text, int64_t now) {
    if (channelId == 0 || editing || text.empty()) return false;
    if (t.sent && now - t.lastSent <= kTypingSendGapMs) return false;
    t.sent = true;
    t.lastSent = now;
    return true;
}

void composerTextChanged() {
    const int64_t channel = clientState.currentChannel;
    if (typingDue(composerTyping, channel, composerState.editingMessage != 0, slotText(SlotComposer), tickMs()))
        typingNotice(channel);
}

// Drops expired typing entries and repaints when any went away. It returns false once the typing
// table is empty.
bool typingTick(int64_t now) {
    if (expireTyping(now)) askRepaint();
    return !clientState.typing.empty();
}

std::string typingLine(int64_t channelId, int64_t now) {
    const auto it = clientState.typing.find(channelId);
    if (it == clientState.typing.end()) return {};
    std::vector<int64_t> who;
    // Entries past their expiry are skipped even before the timer removes them, and the user's own
    // uid is never listed.
    for (const auto& [uid, expiry] : it->second)
        if (uid != clientState.me.uid && expiry > now) who.push_back(uid);
    if (who.empty()) return {};
    if (who.size() == 1) return displayName(who[0]) + " is typing";
    if (who.size() == 2) return displayName(who[0]) + " and " + displayName(who[1]) + " are typing";
    return "Several people are typing";
}

namespace {

// The field's CR LF line breaks become the LF of message text; then spaces, tabs and line
// breaks go from both ends.
std::string messageText(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i)
        if (!(field[i] == '\r' && i + 1 < field.size() && field[i + 1] == '\n')) out += field[i];
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t a = 0, b = out.size();
    while (a < b && blank(out[a])) ++a;
    while (b > a && blank(out[b - 1])) --b;
    return out.substr(a, b - a);
}

}  // namespace

// Decides from a snapshot, checking in this order: no channel gives Nothing; offline, then over
// kMaxMessageBytes after shortcodes expand, give Refuse with a toast; editing gives Edit even for
// empty content; pending attachments with no upload running give SendAttachments even without
// text; empty content gives Nothing; anything else gives Send. content is filled in every case.
SendDecision decideSend(const ComposerInput& in, int64_t nonce) {
    SendDecision d;
    d.content = expandShortcodes(messageText(in.text));
    if (in.channel == 0) return d;
    if (!in.connected) {
        d.action = SendAction::Refuse;
        d.toastTitle = "Not sent";
        d.toastText = "You're offline. Parlenza is reconnecting.";
        return d;
    }
    if (d.content.size() > kMaxMessageBytes) {
        d.action = SendAction::Refuse;
        d.toastTitle = "Message too long";
        d.toastText = "Messages can be up to 2000 characters.";
        return d;
    }
    if (in.editing != 0) {
        d.action = SendAction::Edit;
        d.packet = msgEditPkt(in.editing, d.content);
        d.clearComposer = true;
        return d;
    }
    // While an upload runs, pending attachments trigger no second send, and any text goes out as a
    // plain message.
    if (in.attachmentsPending && !in.uploading) {
        d.action = SendAction::SendAttachments;
        d.clearComposer = true;
        return d;
    }
    if (d.content.empty()) return d;
    d.action = SendAction::Send;
    d.packet = msgSendPkt(in.channel, d.content, nonce, in.replyTarget);
    d.clearComposer = true;
    return d;
}

void sendComposer() {
    ComposerInput in;
    in.text = slotText(SlotComposer);
    in.channel = clientState.currentChannel;
    in.connected = Net::state() == Connected;
    in.editing = composerState.editingMessage;
    in.replyTarget = composerState.replyTarget;
    in.attachmentsPending = composerHooks.attachmentsPending && composerHooks.attachmentsPending();
    in.uploading = composerHooks.uploading && composerHooks.uploading();
    // The suggestions close before the text is cleared, so no list stays open over an empty field.
    composerAutocomplete = {};
    const SendDecision d = decideSend(in, nextNonce());
    switch (d.action) {
    case SendAction::Nothing: break;
    case SendAction::Refuse: askToast({d.toastTitle, d.toastText, kColourWarning, 0, 4500}); break;
    case SendAction::Edit:
        Net::send(d.packet);
        leaveEditMode();
        break;
    case SendAction::SendAttachments:
    case SendAction::Send:
        // With attachments, the text and reply target go to the hook. The composer is cleared even
        // when the hook is empty.
        if (d.action == SendAction::Send) Net::send(d.packet);
        else if (composerHooks.sendWithAttachments) composerHooks.sendWithAttachments(d.content, in.replyTarget);
        setSlotText(SlotComposer, "");
        composerState.replyTarget = 0;
        resetScroll(ScrollMessages);
        break;
    }
    askRepaint();
}

// The static shown holds the channel across calls, starting at 0. Reopening the same channel keeps
// the reply target, while edit mode always ends.
void composerChannelOpened(int64_t channelId) {
    static int64_t shown = 0;  // the channel the composer was last opened for
    if (composerState.editingMessage != 0) leaveEditMode();
    if (channelId != shown) composerState.replyTarget = 0;
    shown = channelId;
    composerAutocomplete = {};
}

// Walks from the back of the vector and returns the first normal message by me, or 0 when there is
// none, which editLastOwnMessage treats as nothing to edit.
int64_t lastOwnMessage(const std::vector<Msg>& messages, int64_t me) {
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
        if (it->author == me && isNormal(*it)) return it->id;
    return 0;
}
