// The forms of the sign-in steps and the pieces they share. The content is laid out from the
// top down at dialogCursor (content left, width, running y), in pixels.
#pragma once

#include <functional>
#include <string_view>

#include "ui/colour.h"
#include "ui/rect.h"

// Moves the running y down by `units` design units.
void advance(float units);
// A line `units` high at the running y from `left` to `right` (pixels), and one across the
// whole content.
Rect lineAt(int left, int right, float units);
Rect fullLine(float units);

// One line 30 high in fontTitle.
void authTitle(std::string_view text);
// A field across the content, `units` high, running `submit` on Enter, its text kept
// `rightPadding` units clear of the right end. Returns its rectangle.
Rect authField(int slot, float units, std::function<void()> submit, float rightPadding = 0);
// Password fields keep room for the eye button; confirmation fields end their text where the
// match mark starts, as the native field would cover the mark.
constexpr float kPasswordPadding = 30;
constexpr float kConfirmPadding = 52;
// The full-width primary button, 44 high: it reacts only while connected and idle, and shows
// `busyLabel` while a request is in flight.
void busyButton(std::string_view label, std::string_view busyLabel, std::function<void()> action);

enum class LinkAlign { Left, Right };
// A clickable text inside `area` (accent, or muted when quiet); the region covers the text.
Rect authLink(std::string_view text, const Rect& area, LinkAlign align, bool quiet, std::function<void()> onClick);

// Text word-wrapped across the content in fontSmall; advances its height + `gap` units.
void wrappedText(std::string_view utf8, Colour colour, float gap);
// The error line, else the information line, word-wrapped; advances its height + 12.
void messageLine();
// A 44 x 44 tinted tile with an icon of 22; advances 58.
void iconTile(int icon);
// A word-wrapped note in fontSmall, textDim; advances its height + 18.
void wrappedNote(std::string_view text);
// A check or a cross at the right of the confirmation field, once something is typed there.
void passwordMatchMark(const Rect& confirmField, int confirmSlot, int passwordSlot);

// The "Robot check" caption, the picture box and the answer field under it.
void robotCheck(const std::function<void()>& submit);
void backToSignIn();

// The forms; each returns the y its content ends at (pixels).
int resumingForm();
int signInForm();
int registerForm();
int twoFactorForm();
int verifyEmailForm();
int resetPasswordForm();
