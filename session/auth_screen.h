// The sign-in screen: the whole main window while no account is signed in. A card on the
// dark backdrop holds the form of the current step; the connection line sits under it.
#pragma once

#include <string_view>

#include "ui/colour.h"
#include "ui/rect.h"

// One frame of the sign-in screen into the current target (the main window's back buffer).
void paintAuth(const Rect& client);

// The four-segment strength meter with its level name and the checklist under it; its lowest
// line ends px(58) below y. Texts are UTF-8; username and e-mail may be empty.
void strengthMeter(int x, int y, int width, std::string_view password, std::string_view username,
                   std::string_view email);
// The robot-check picture box with its new-picture button.
void drawCaptcha(int x, int y, int width);
// Opens the country list for the phone number under the select box `anchor` (client pixels).
void countryPicker(const Rect& anchor);
// The two-colour product name, vertically centred in a box `height` high.
void drawWordmark(int x, int y, int height);
// Three bouncing dots, the busy indicator (keeps the frame animating).
void bouncingDots(int x, int y, Colour colour);
