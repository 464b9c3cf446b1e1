// The common dialog frame and the drawing operations that lay out a dialog's content from the
// top down. The sign-in screen lays its forms out with the same operations.
#pragma once

#include <string_view>

#include "ui/rect.h"

// The running layout position: content left, width and the y of the next element (pixels).
struct DialogCursor {
    int x = 0, y = 0, width = 0;
};
extern DialogCursor dialogCursor;

// One line in fontTitle (room for the close button at the right); advances 38.
void dialogTitle(std::string_view text);
// A wrapped paragraph in fontSmall, textDim; advances its height + 18.
void dialogText(std::string_view text);
// A field caption, upper-cased, in fontCaptionBold, textMuted, with "optional" at the right
// when asked; advances 22.
void dialogLabel(std::string_view text, bool optional = false);
// The error line of the open dialog in colDanger; advances 30.
void dialogError();

// The dialog layer of the main frame: backdrop, the open dialog's frame and content. A
// confirmation over another dialog shows that dialog beneath it, drawn but inert.
void paintModal(const Rect& client);
// The open dialog's frame in the client (pixels): its size and its place, lifted by the
// opening rise while that runs.
Rect dialogRect(const Rect& client);
