#include "chat/composer_state.h"

#include "base/slot_text.h"

ComposerState composerState;

void leaveEditMode() {
    composerState.editingMessage = 0;
    setSlotText(SlotComposer, "");
}

void composerMessageDeleted(int64_t messageId) {
    if (messageId == 0) return;
    if (composerState.editingMessage == messageId) leaveEditMode();
    if (composerState.replyTarget == messageId) composerState.replyTarget = 0;
}
