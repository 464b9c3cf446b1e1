// The sign-in screen's backdrop and what its connection status line says.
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

// bgRail with the accent glow towards the top right (drawing primitives, so Windows only).
void paintAuthBackground(const Rect& client);

// The background and the status line under the initial card, without the card: what the
// window showed before the sign-in screen existed. paintAuth (session/auth_screen.h) paints
// the whole screen and replaces it.
void paintAuthBackdrop(const Rect& client);
