// The sign-in screen's frame: backdrop, the card with its entrance movement and scrolling, the
// step's form, and the connection line under the card; and the pieces the forms share.
#include <algorithm>
#include <chrono>
#include <string>

#include "dialogs/dialog_frame.h"
#include "net/net.h"
#include "session/auth_backdrop.h"
#include "session/auth_forms.h"
#include "session/auth_screen.h"
#include "session/auth_screen_layout.h"
#include "session/auth_state.h"
#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/edit_slots.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/paint_win.h"
#include "ui/scroll.h"
#include "base/slot_text.h"
#include "ui/theme.h"
#include "ui/ui_context.h"
#include "ui/text_win.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

// Paints one frame of the sign-in screen: the backdrop, then a card sized by the height measured
// on the previous frame, then the step's form, then the connection line under the card. The form
// is laid out by moving the shared dialogCursor down as it draws. Each frame stores where the form
// ended as that step's card height and asks for another frame when it changed, so the card settles
// one frame after its content size changes. The helpers after paintAuth are the building blocks
// the form files call; each draws at dialogCursor, and several advance it past what they drew.
int64_t steadyNow() {
    // A steady clock keeps the entrance timing unaffected by wall-clock changes.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int stepForm(AuthStep step) {
    switch (step) {
    case AuthStep::Resuming: return resumingForm();
    case AuthStep::SignIn: return signInForm();
    case AuthStep::Register: return registerForm();
    case AuthStep::TwoFactor: return twoFactorForm();
    case AuthStep::VerifyEmail: return verifyEmailForm();
    case AuthStep::ResetPassword: return resetPasswordForm();
    // Steps without a form end their content right under the wordmark.
    default: return dialogCursor.y;
    }
}

void statusLine(int clientWidth, int top) {
    const StatusLine line = authStatusLine(Net::state(), Net::status());
    const StatusLineLayout at =
        authStatusLayout(clientWidth, top, measureText(fontCaption, std::string_view(line.text)).width);
    fillCircle(at.discX, at.discY, float(px(4)), line.disc);
    drawText(std::string_view(line.text), at.text, fontCaption, textMuted, TextLine);
}

}  // namespace

void paintAuth(const Rect& client) {
    paintAuthBackground(client);
    const int w = client.width(), h = client.height();

    bool moving = false;
    // authStepChangedAt must be taken from the same steady-clock milliseconds.
    const int offset = authEntranceOffset(steadyNow() - authStepChangedAt, reduceMotion, moving);
    if (moving) animating = true;

    const AuthStep step = authStep;
    const int cardH = authCardHeight(step);
    // The scroll range is computed without offset or scroll, so it depends only on the window and
    // the card height.
    scrollArea(client, ScrollSignIn, authCardLayout(w, h, cardH, 0, 0).scrollMax);
    const Rect card = authCardLayout(w, h, cardH, offset, scrollSlots[ScrollSignIn].scrollPos).card;
    fillRoundRect(card, 18 * uiScale, bgContent);
    strokeRoundRect(card, 18 * uiScale, divider, 1);

    // The content is inset 32 units on each side and 30 from the card's top.
    dialogCursor = {card.left + px(32), card.top + px(30), card.width() - px(64)};
    drawWordmark(dialogCursor.x, dialogCursor.y, px(32));
    advance(48);
    // The stored height is contentEnd + px(16) - card.top; with top 80 and content ending at 674
    // at scale 1, that is 610.
    const int contentEnd = stepForm(step);
    // A step shown for the first time (or whose content grew) is re-centred on the next frame.
    if (rememberAuthCardHeight(step, contentEnd + px(16) - card.top)) animating = true;

    statusLine(w, card.bottom + px(14));
}

// All vertical spacing goes through px, so it scales with uiScale.
void advance(float units) { dialogCursor.y += px(units); }

void authTitle(std::string_view title) {
    const DialogCursor& c = dialogCursor;
    drawText(title, {c.x, c.y, c.x + c.width, c.y + px(30)}, fontTitle, text, TextLine);
}

Rect authField(int slot, float units, std::function<void()> submit, float rightPadding) {
    const DialogCursor& c = dialogCursor;
    const Rect r{c.x, c.y, c.x + c.width, c.y + px(units)};
    // rightPadding keeps the text clear of an eye button or match mark drawn over the field's
    // right end.
    field(slot, r, std::move(submit), 0, px(rightPadding));
    return r;
}

void busyButton(std::string_view label, std::string_view busyLabel, std::function<void()> action) {
    const DialogCursor& c = dialogCursor;
    // The button is disabled unless the connection is up and no request is in flight.
    button({c.x, c.y, c.x + c.width, c.y + px(44)}, authBusy ? busyLabel : label, BtnPrimary, std::move(action), 0,
           authButtonEnabled(Net::state(), authBusy));
}

Rect authLink(std::string_view label, const Rect& area, LinkAlign align, bool quiet, std::function<void()> onClick) {
    // The width is clamped to the area, and the rectangle is placed flush right or left so the
    // click region covers only the text.
    const int width = std::min(measureText(fontLabel, label).width, area.width());
    const Rect r = align == LinkAlign::Right ? Rect{area.right - width, area.top, area.right, area.bottom}
                                             : Rect{area.left, area.top, area.left + width, area.bottom};
    const float h = hoverAmount(r);
    const Colour colour = quiet ? blend(textMuted, textDim, h) : blend(accent, accentHover, h);
    drawText(label, r, fontLabel, colour, TextLine);
    // The callback is moved into the region; a null callback is allowed, and every click
    // invalidates so the next frame repaints.
    addRegion(r, [onClick = std::move(onClick)] {
        if (onClick) onClick();
        invalidate();
    });
    return r;
}

void wrappedText(std::string_view utf8, Colour colour, float gap) {
    DialogCursor& c = dialogCursor;
    const std::wstring wide = wideText(utf8);
    // The text is measured with the same font and width it is drawn with; the cursor then moves
    // past it by that height plus gap.
    const int height = measureWrapped(wide, fontSmall, c.width);
    drawText(std::wstring_view(wide), {c.x, c.y, c.x + c.width, c.y + height}, fontSmall, colour, TextWrapped);
    c.y += height + px(gap);
}

void messageLine() {
    const AuthMessage m = authMessage(authError, authInfo);
    // With neither message set, nothing is drawn and the cursor stays put.
    if (m.text) wrappedText(*m.text, m.colour, 12);
}

void iconTile(int icon) {
    DialogCursor& c = dialogCursor;
    const Rect tile{c.x, c.y, c.x + px(44), c.y + px(44)};
    fillRoundRect(tile, 12 * uiScale, blend(bgContent, accent, isLight ? 0.091f : 0.13f));
    drawIcon(icon, float(c.x + px(11)), float(c.y + px(11)), 22 * uiScale, accentHover);
    // 58 units cover the 44-unit tile plus a 14-unit gap.
    advance(58);
}

void wrappedNote(std::string_view note) { wrappedText(note, textDim, 18); }

void passwordMatchMark(const Rect& confirmField, int confirmSlot, int passwordSlot) {
    const std::string& confirmation = slotText(confirmSlot);
    if (confirmation.empty()) return;
    const bool same = confirmation == slotText(passwordSlot);
    const float size = float(px(16));
    // The 16-pixel icon is centred vertically; in a 40-pixel field its top is field.top + 12.
    const float top = float(confirmField.top) + (float(confirmField.height()) - size) / 2;
    drawIcon(same ? IcCheck : IcX, float(confirmField.right - px(64)), top, size, same ? colSuccess : colDanger);
}
