/*
 * Holds the composer's reply and edit state and the moves between them, each of which leaves at
 * most one of the two set. replyTo and startEdit then ask the window code for the focus through
 * focusComposer, which does nothing while unset.
 */
#include "chat/composer_state.h"

#include "base/slot_text.h"
#include "chat/composer.h"
#include "chat/msg_store.h"

ComposerState composerState;
std::function<void()> focusComposer;

namespace {
void focus() {
    if (focusComposer) focusComposer();
}
}  // namespace

void replyTo(int64_t messageId) {
    if (composerState.editingMessage != 0) leaveEditMode();
    composerState.replyTarget = messageId;
    focus();
}

void startEdit(int64_t messageId) {
    const Msg* m = findMessage(messageId);
    if (!m) return;
    composerState.replyTarget = 0;
    composerState.editingMessage = messageId;
    setSlotText(SlotComposer, toFieldLineBreaks(m->content));
    focus();
}

void leaveEditMode() {
    composerState.editingMessage = 0;
    setSlotText(SlotComposer, "");
}

void composerMessageDeleted(int64_t messageId) {
    if (messageId == 0) return;
    if (composerState.editingMessage == messageId) leaveEditMode();
    if (composerState.replyTarget == messageId) composerState.replyTarget = 0;
}
