// What the composer is doing besides holding text: answering a message or editing one (at most
// one of the two).
#pragma once

#include <cstdint>

struct ComposerState {
    int64_t replyTarget = 0;     // message being answered
    int64_t editingMessage = 0;  // message being edited
};
extern ComposerState composerState;

// Leaves edit mode and clears the composer's text.
void leaveEditMode();
// A message went away: edit mode and the reply target end when they were about it.
void composerMessageDeleted(int64_t messageId);
