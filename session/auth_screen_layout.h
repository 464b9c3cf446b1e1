// Geometry and choices of the sign-in screen that need no drawing: where the card sits, how
// far it scrolls, where the status line goes, what the strength meter shows and which text the
// waiting step shows. Lengths are pixels at the current uiScale.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "net/net.h"
#include "session/auth_state.h"
#include "net/password_strength.h"
#include "ui/colour.h"
#include "ui/rect.h"

// Length of the entrance movement after a step change.
constexpr int64_t kAuthEntranceMs = 240;

// Downward offset of the card `elapsedMs` after the step changed: px(8) easing out to 0 over
// 240 ms; 0 under reduceMotion. `moving` is set while the movement has not ended.
int authEntranceOffset(int64_t elapsedMs, bool reduceMotion, bool& moving);

struct AuthCardLayout {
    Rect card;        // the card, scrolled and moved by the entrance offset
    float scrollMax;  // how far scroll slot 6 may go: the card height + 80 beyond the window
};

// The card of height `cardH` in a client of w x h: at most 440 wide and 16 clear of each side,
// centred, its top centred over the room left by the status line (never above 16).
AuthCardLayout authCardLayout(int w, int h, int cardH, int entranceOffset, float scrollPos);

// The remembered height of a step's card (pixels): px(initial) on first use, then whatever
// the last frame measured. Resuming 260, SignIn 610, Register 920, TwoFactor 400,
// VerifyEmail 430, ResetPassword 420.
int authCardHeight(AuthStep step);
// Stores a measured height; true when it differs from the remembered one (the card moves on
// the next frame).
bool rememberAuthCardHeight(AuthStep step, int height);
// Forgets every remembered height (tests).
void resetAuthCardHeights();

struct StatusLineLayout {
    int left = 0, width = 0;     // the line, centred in the client
    float discX = 0, discY = 0;  // centre of the disc of radius px(4)
    Rect text;                   // one line, 18 high
};

// The connection line whose top is `top`, for a text `textWidth` wide in a client `w` wide.
StatusLineLayout authStatusLayout(int w, int top, int textWidth);

// What the waiting step says under its title while no identity refusal is held.
std::string resumingText(NetState state, const std::string& netStatus);

// The step's main button reacts only while connected and with no request in flight.
bool authButtonEnabled(NetState state, bool busy);

// The message line: the error wins over the information; null text when neither is set.
struct AuthMessage {
    const std::string* text = nullptr;
    Colour colour = 0;
};
AuthMessage authMessage(const std::string& error, const std::string& info);

// The strength meter's level colour by score: danger for 0 and 1, warning, accent, success.
Colour strengthColour(int score);

// One of the four checklist items under a password field.
struct ChecklistItem {
    const char* text;
    bool checked;   // met with a password typed: check icon and colSuccess
    Colour colour;  // of the text and the icon or dot
};
// "8+ characters", "3 of: a-z, A-Z, 0-9, symbol", "Not common or your name",
// "12+ for extra safety", in that order (two columns, two rows).
std::array<ChecklistItem, 4> strengthChecklist(const PasswordCheck& r, size_t passwordBytes);

// Segment i of the meter is filled while a password is typed and i < score.
inline bool strengthSegmentOn(int i, int score, size_t passwordBytes) { return passwordBytes > 0 && i < score; }
// Width of one of the four segments in a meter `width` wide: the level name keeps 110 and
// the three gaps 6 each.
int strengthSegmentWidth(int width);

// How high the busy indicator's dot i (0..2) is lifted at `tick` ms, 0..1.
float bouncingDotLift(uint32_t tick, int i);

// A robot-check picture is due while none is shown: more than 4000 ms since the last request.
bool captchaDue(int64_t nowMs, int64_t requestedAtMs);

// "I am at least 16 years old, or older if my country requires it."
std::string ageCheckboxLabel();
