// What the composer is doing besides holding text: answering a message or editing one (at most
// one of the two).
#pragma once

#include <cstdint>
#include <functional>

struct ComposerState {
    int64_t replyTarget = 0;     // message being answered
    int64_t editingMessage = 0;  // message being edited
};
extern ComposerState composerState;

// Gives the composer the keyboard focus with the caret at the end of its text. Set by the
// composer's window code; empty does nothing.
extern std::function<void()> focusComposer;

// "Reply": edit mode ends (its text cleared), the message becomes the reply target, the composer
// gets the focus.
void replyTo(int64_t messageId);
// Edit mode for a stored message: the reply target ends, the message's content goes into the
// composer, which gets the focus. Nothing for an unknown message.
void startEdit(int64_t messageId);
// Leaves edit mode and clears the composer's text.
void leaveEditMode();
// A message went away: edit mode and the reply target end when they were about it.
void composerMessageDeleted(int64_t messageId);
