// The message list's Windows pieces, shared by its painter files: one row, the embed under a
// message's text, the hover toolbar, the message menu, deleting and the pinned-messages popup.
#pragma once

#include <cstdint>

#include "chat/msg.h"
#include "chat/msg_list.h"
#include "ui/rect.h"

// What every row of one frame shares.
struct RowContext {
    Rect list;
    ListGeometry geo;
    int64_t channelId = 0;
    int64_t guildId = 0;     // 0 in a DM
    int64_t now = 0;         // tick (ms)
};

// Draws message `m` in `row` (its full height) and registers its regions; `hovered` shows the
// continuation time, `hover` (0..1) is the fading hover fill. The layout must be current for the
// list's text width.
void paintMessageRow(const Msg& m, const Rect& row, bool groupStart, bool hovered, float hover, const RowContext& ctx);

// The GIF or invite card of a message, its top at y (the bottom of the text).
void drawEmbed(const Msg& m, int x, int y, int width);

// The bar of buttons over the hovered row; returns its rectangle.
Rect paintHoverToolbar(const Msg& m, const Rect& row, const RowContext& ctx);

// The message's context menu at the pointer.
void messageMenu(const Msg& m, int64_t channelId);
// Deletes at once with Shift held, else after the "Delete message?" confirmation.
void deleteMsg(int64_t messageId);

// The pinned messages of a channel in a 420 x 460 popup under `buttonScreen` (screen pixels),
// right edges aligned.
void openPins(int64_t channelId, const Rect& buttonScreen);
// The pins popup's contents into `r` of the current surface (also for off-screen tests).
void paintPins(const Rect& r, float& scroll);

// Client rectangle of the main window to screen pixels.
Rect messageScreenRect(const Rect& r);
