// The sign-in screen's backdrop and its connection status line. The forms on their card are
// painted over it by the sign-in screen.
#pragma once

#include <string>

#include "net/net.h"
#include "ui/colour.h"
#include "ui/rect.h"

struct StatusLine {
    std::string text;
    Colour disc;
};

// What the line under the card says for a connection state and Net's status text.
StatusLine authStatusLine(NetState state, const std::string& netStatus);

// bgRail with the accent glow at the top right, and the status line where it sits under the
// card of the current step (drawing primitives, so Windows only).
void paintAuthBackdrop(const Rect& client);
