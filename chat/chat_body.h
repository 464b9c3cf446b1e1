// The conversation under the chat header of a text or DM channel: the message list above, the
// composer below it (with its banner, typing line and popups). Windows only.
#pragma once

#include <cstdint>

#include "ui/rect.h"

// The messages of `channelId` in `list`, scrolled by the messages scroll offset (0 = newest at
// the bottom).
void paintMessages(const Rect& list, int64_t channelId);

// Height taken at the bottom of the chat body by the composer: its box, the reply or edit
// banner above it and the typing band below it.
int composerBandHeight(const Rect& body, int64_t channelId);
// The composer in its band at the bottom of the body; its floating parts (emoji autocomplete,
// selection toolbar) go through deferPaint so they are drawn over everything else.
void paintComposer(const Rect& band, int64_t channelId);

// The list and composer of a text or DM channel in `body`.
void paintChatBody(const Rect& body, int64_t channelId);
