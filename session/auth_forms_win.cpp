// The forms of the waiting, sign-in, two-factor, e-mail verification and password reset steps.
#include <algorithm>
#include <string>

#include "base/settings.h"
#include "dialogs/dialog_frame.h"
#include "dialogs/dialogs.h"
#include "net/net.h"
#include "session/auth.h"
#include "session/auth_forms.h"
#include "session/auth_screen.h"
#include "session/auth_screen_layout.h"
#include "ui/draw.h"
#include "ui/edit_slots.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/paint_win.h"
#include "base/slot_text.h"
#include "ui/theme.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

// Builds the forms of the remaining steps with the same cursor-driven layout: each form draws at
// dialogCursor, advances the cursor and returns the y where its content ends. lineAt and fullLine
// turn the cursor's y and a height in design units into a row rectangle. robotCheck bundles the
// captcha picture, its answer field and the spacing around them for sign-in and registration.
// Enter in a field calls that step's submit function, and busyButton changes its label while
// authBusy is set.
void toggleKeepSignedIn() {
    keepSignedIn = !keepSignedIn;
    // The choice is written into settings and saved at once, not only when signing in.
    settings.keep = keepSignedIn;
    saveSettings();
    invalidate();
}

}  // namespace

Rect lineAt(int left, int right, float units) {
    const int y = dialogCursor.y;
    // Only the height is scaled; with y at 300 and a height of 40 units at scale 1, the row spans
    // 300..340.
    return {left, y, right, y + px(units)};
}

Rect fullLine(float units) { return lineAt(dialogCursor.x, dialogCursor.x + dialogCursor.width, units); }

void backToSignIn() { setAuthStep(AuthStep::SignIn); }

// The picture takes 84 units, then the answer field takes 42 with a 54-unit step after it.
void robotCheck(const std::function<void()>& submit) {
    dialogLabel("Robot check");
    drawCaptcha(dialogCursor.x, dialogCursor.y, dialogCursor.width);
    advance(84);
    authField(SlotCaptcha, 42, submit);
    advance(54);
}


int resumingForm() {
    authTitle("Getting things ready");
    advance(40);
    DialogCursor& c = dialogCursor;
    if (Net::hold()) {
        // The server's identity was refused: nothing retries until the user picks one.
        wrappedText(Net::status(), colDanger, 16);
        const Rect row = fullLine(40);
        // The row splits into two halves with a px(10) gap; at a width of 376, the left button
        // ends at 183 and the right one starts at 193.
        button({row.left, row.top, row.left + (c.width - px(10)) / 2, row.bottom}, "Try again", BtnSecondary,
               [] { Net::retryNow(); invalidate(); });
        button({row.left + (c.width + px(10)) / 2, row.top, row.right, row.bottom}, "Reset server trust", BtnDanger,
               [] { confirmResetServerTrust(); invalidate(); });
        // The cursor was not advanced past the buttons, so the 56 units for the button row are
        // added here.
        return c.y + px(56);
    }
    // This shows "Signing you in..." once connected, otherwise the network status, or a connecting
    // text when the status is empty.
    drawText(std::string_view(resumingText(Net::state(), Net::status())), fullLine(40), fontSmall, textDim,
             TextWrapped);
    bouncingDots(c.x, c.y + px(64), accent);
    // The 90 units cover the text row and the dots drawn 64 units down.
    return c.y + px(90);
}

int signInForm() {
    DialogCursor& c = dialogCursor;
    authTitle("Welcome back");
    advance(32);
    drawText("Sign in to pick up where your squad left off.", fullLine(20), fontSmall, textMuted, TextLine);
    advance(34);
    dialogLabel("Username or email");
    authField(SlotLoginId, 42, submitLogin);
    advance(56);
    dialogLabel("Password");
    eyeButton(authField(SlotLoginPassword, 42, submitLogin, kPasswordPadding), {SlotLoginPassword});
    advance(54);
    robotCheck(submitLogin);

    // The checkbox leaves 130 units for the reset link, which only appears when the server
    // announced mail support in its greeting.
    checkbox(lineAt(c.x, c.x + c.width - px(130), 22), keepSignedIn, "Keep me signed in", toggleKeepSignedIn);
    if (serverInfo.mail)
        authLink("Forgot password?", lineAt(c.x + c.width - px(130), c.x + c.width, 20), LinkAlign::Right, false,
                 forgotPassword);
    advance(34);
    messageLine();
    busyButton("Log in", "Signing in...", submitLogin);
    advance(60);

    const Rect line = fullLine(20);
    const std::string_view lead = "Need an account? ";
    // The lead's width is clamped to the line, so the Register link's rectangle never starts past
    // the line's right edge.
    const int leadWidth = std::min(measureText(fontSmall, lead).width, line.width());
    drawText(lead, {line.left, line.top, line.left + leadWidth, line.bottom}, fontSmall, textMuted, TextLine);
    // The link starts right where the measured lead text ends, so the two read as one sentence.
    authLink("Register", {line.left + leadWidth, line.top, line.right, line.bottom}, LinkAlign::Left, false,
             [] { setAuthStep(AuthStep::Register); });
    advance(30);
    return c.y;
}

int twoFactorForm() {
    iconTile(IcShield);
    authTitle("Two-factor authentication");
    advance(36);
    wrappedNote("Enter the 6-digit code from your authenticator app, or one of your recovery codes.");
    authField(SlotTwoFactorCode, 48, submitTwoFactor);
    advance(62);
    messageLine();
    busyButton("Verify", "Checking...", submitTwoFactor);
    advance(58);
    authLink("Back to sign in", fullLine(20), LinkAlign::Left, false, backToSignIn);
    // The cursor is not advanced after the link, so its 30 units are added here.
    return dialogCursor.y + px(30);
}

int verifyEmailForm() {
    DialogCursor& c = dialogCursor;
    iconTile(IcMail);
    authTitle("Check your email");
    advance(36);
    // verifyEmail is the address taken from the server's need_verify packet.
    wrappedNote("Enter the code we sent to " + verifyEmail +
                " to finish creating your account. It can take a minute to arrive - check your spam folder too.");
    authField(SlotVerifyCode, 48, submitVerifyEmail);
    advance(62);
    messageLine();
    busyButton("Verify email", "Checking...", submitVerifyEmail);
    advance(58);
    // The row is split at its middle: resend on the left, and a quiet back link right-aligned on
    // the right.
    const int middle = c.x + c.width / 2;
    authLink("Send a new code", lineAt(c.x, middle, 20), LinkAlign::Left, false, resendCode);
    authLink("Back to sign in", lineAt(middle, c.x + c.width, 20), LinkAlign::Right, true, backToSignIn);
    return c.y + px(30);
}

int resetPasswordForm() {
    DialogCursor& c = dialogCursor;
    iconTile(IcLock);
    authTitle("Reset your password");
    advance(36);
    // The form has two phases; resetCodeSent becomes true when the server's code_sent answer
    // arrives for the reset context.
    if (!resetCodeSent) {
        wrappedNote("Enter the email you signed up with and we'll send you a code to choose a new password.");
        dialogLabel("Email");
        authField(SlotResetEmail, 42, submitReset);
        advance(56);
        messageLine();
        busyButton("Send code", "Sending...", submitReset);
        advance(58);
    } else {
        // The message comes first in the second phase, so the "code is on its way" information
        // sits above the code field.
        messageLine();
        dialogLabel("Code");
        authField(SlotResetCode, 48, submitReset);
        advance(60);
        dialogLabel("New password");
        eyeButton(authField(SlotResetPassword, 40, submitReset, kPasswordPadding), {SlotResetPassword, SlotResetConfirm});
        advance(50);
        // No username exists at this point, so only the reset e-mail is passed with the password.
        strengthMeter(c.x, c.y, c.width, slotText(SlotResetPassword), {}, resetEmail);
        advance(66);
        dialogLabel("Confirm new password");
        passwordMatchMark(authField(SlotResetConfirm, 40, submitReset, kConfirmPadding), SlotResetConfirm, SlotResetPassword);
        advance(56);
        busyButton("Set new password", "Saving...", submitReset);
        advance(58);
        authLink("Use a different email", lineAt(c.x, c.x + c.width / 2, 20), LinkAlign::Left, false,
                 useDifferentEmail);
        advance(30);
    }
    // The back link is shown in both phases.
    authLink("Back to sign in", fullLine(20), LinkAlign::Left, true, backToSignIn);
    advance(30);
    return c.y;
}
