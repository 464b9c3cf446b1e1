// What the message list leaves to features that come later: attachments, reactions, GIF
// messages and the image viewer. Each hook is empty until its feature sets it; the list then
// draws nothing for that part, but still reserves the space its rules give (attachment boxes
// are reserved from their preview size even while nothing draws into them).
#pragma once

#include <cstdint>
#include <functional>

#include "chat/msg.h"
#include "ui/rect.h"

struct MessageHooks {
    // Draws attachment `index` of a message into `box` (its preview size at the list's text
    // width); empty: the box stays blank.
    std::function<void(const Att& att, const Rect& box, int64_t messageId, int index)> drawAtt;
    // The reaction chips of a message at (x, y) within `width`: draws them when `draw` is set and
    // returns their height either way. Empty: reactions take no room.
    std::function<int(const Msg& m, int x, int y, int width, bool draw, bool mayReact)> reactionRow;
    // The reaction picker for a message, opened beside `anchor` (main-window pixels).
    std::function<void(int64_t messageId, const Rect& anchor)> openReactionPicker;
    // Whether a message is only a GIF address (shown as the GIF, its text not drawn), and the
    // height and drawing of that GIF box for the text width.
    std::function<bool(const Msg& m)> isGifMessage;
    std::function<int(const Msg& m, int width)> gifBoxHeight;
    std::function<void(const Msg& m, int x, int y, int width)> drawGif;
    // Saves attachment `index` of a message to a file the user picks; empty: the message menu
    // offers no "Save" rows.
    std::function<void(int64_t messageId, int index)> saveAttachment;
    // Opens the image viewer on attachment `index` of a message.
    std::function<void(int64_t messageId, int index)> openImageViewer;
};

extern MessageHooks messageHooks;
