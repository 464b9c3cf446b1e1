// The registration form: e-mail, username with its availability, phone number with its
// country, password with the strength meter, confirmation, robot check and the two checkboxes.
#include <cstdio>
#include <string>

#include "dialogs/dialog_frame.h"
#include "dialogs/dialogs.h"
#include "session/auth.h"
#include "session/auth_forms.h"
#include "session/auth_screen.h"
#include "session/auth_screen_layout.h"
#include "session/country_table.h"
#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/edit_slots.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/images.h"
#include "base/slot_text.h"
#include "ui/theme.h"
#include "ui/ui_context.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

// Lays out the registration step from top to bottom by moving the shared dialogCursor: each row
// draws at the cursor's y, and advance then moves the cursor down by design units. Every field's
// Enter and the main button call the same submit, which passes the two checkbox flags to
// submitRegister. The username note reads usernameCheck, which the server's answer fills, and the
// country box opens countryPicker through a click region. registerForm returns the cursor's final
// y, which is where its content ends.
void submit() { submitRegister(ageConfirmed, termsAccepted); }

// What the server said about the typed username, at the right of the caption line below.
void usernameNote() {
    // A result of 0 draws nothing, and neither does an empty username field, so an old verdict
    // disappears once the name is cleared.
    if (usernameCheck.result == 0 || slotText(SlotRegUsername).empty()) return;
    const DialogCursor& c = dialogCursor;
    const std::string_view message = usernameCheck.message;
    const bool available = usernameCheck.result == 1;
    // The message is right-aligned px(2) inside the line, and the check icon sits px(18) to the
    // left of the measured text width, just before the words.
    const int right = c.x + c.width - px(2);
    const int width = measureText(fontCaption, message).width;
    drawText(message, {c.x, c.y, right, c.y + px(18)}, fontCaption, available ? colSuccess : colDanger,
             TextLine | TextRight);
    // Only an available name gets the icon; a taken name is shown by the danger colour alone.
    if (available) drawIcon(IcCheck, float(right - width - px(18)), float(c.y + px(2)), 14 * uiScale, colSuccess);
}

// The phone number's country: flag, dialling code and a chevron; a click opens the list.
void countrySelect() {
    const DialogCursor& c = dialogCursor;
    // The box is 118 units wide and the phone field starts at 126, which leaves an 8-unit gap
    // between them.
    const Rect box = lineAt(c.x, c.x + px(118), 40);
    // The hover amount (0..1) blends the fill from the sidebar colour towards the card colour.
    const float h = hoverAmount(box);
    fillRoundRect(box, 9 * uiScale, blend(bgSidebar, bgCard, h));
    strokeRoundRect(box, 9 * uiScale, border, 1);
    // phoneCountry can still be -1 before the server's greeting sets it, so the row is looked up
    // through countryRowOrFirst.
    const int row = countryRowOrFirst(phoneCountry);
    const float flagH = float(px(15));
    // The 20x15 flag is centred vertically; in a 40-pixel box its top is box.top + 12.5.
    drawFlag(row, float(c.x + px(10)), float(box.top) + (float(box.height()) - flagH) / 2, float(px(20)), flagH);
    char code[16];
    // Sixteen bytes hold "+" and any int; snprintf truncates rather than overruns.
    std::snprintf(code, sizeof code, "+%d", countryTable[row].dial);
    drawText(std::string_view(code), {c.x + px(36), box.top, c.x + px(98), box.bottom}, fontBody, text, TextLine);
    const float chevron = float(px(14));
    drawIcon(IcChevronDown, float(c.x + px(96)), float(box.top) + (float(box.height()) - chevron) / 2, chevron,
             textMuted);
    // The lambda copies box, so the picker can still anchor to it when the click comes after this
    // frame.
    addRegion(box, [box] { countryPicker(box); });
}

}  // namespace

int registerForm() {
    DialogCursor& c = dialogCursor;
    authTitle("Create an account");
    advance(44);
    dialogLabel("Email");
    authField(SlotRegEmail, 40, submit);
    advance(52);
    // Drawn before the label on the same cursor row, so the note shares the caption line with
    // "Username".
    usernameNote();
    dialogLabel("Username");
    authField(SlotRegUsername, 40, submit);
    advance(52);

    dialogLabel("Phone number", true);
    countrySelect();
    // The phone field takes the rest of the row to the right of the country box.
    field(SlotRegPhone, lineAt(c.x + px(126), c.x + c.width, 40), submit);
    advance(52);

    dialogLabel("Password");
    // Both password slots are passed, so one eye toggle reveals the password and its confirmation
    // together.
    eyeButton(authField(SlotRegPassword, 40, submit, kPasswordPadding), {SlotRegPassword, SlotRegConfirm});
    advance(50);
    strengthMeter(c.x, c.y, c.width, slotText(SlotRegPassword), slotTrimmed(SlotRegUsername),
                  slotTrimmed(SlotRegEmail));
    // The meter's lowest line ends px(58) below y, so 66 leaves 8 units before the next label.
    advance(66);
    dialogLabel("Confirm password");
    passwordMatchMark(authField(SlotRegConfirm, 40, submit, kConfirmPadding), SlotRegConfirm, SlotRegPassword);
    advance(54);
    robotCheck(submit);

    checkbox(fullLine(36), ageConfirmed, ageCheckboxLabel(), [] { ageConfirmed = !ageConfirmed; });
    advance(40);
    checkbox(lineAt(c.x, c.x + c.width - px(70), 22), termsAccepted, "I agree to the Terms and Privacy Policy.",
             [] { termsAccepted = !termsAccepted; });
    // Opening the terms through this link ticks the agreement box through openTerms' callback. The
    // checkbox ends 70 units before the right edge, and the link uses the last 64.
    authLink("Read", lineAt(c.x + c.width - px(64), c.x + c.width, 20), LinkAlign::Right, false,
             [] { openTerms([] { termsAccepted = true; }); });
    advance(36);
    messageLine();
    busyButton("Create account", "Creating account...", submit);
    advance(58);
    authLink("Already have an account? Log in", fullLine(20), LinkAlign::Left, false, backToSignIn);
    advance(30);
    // This y becomes the step's content end.
    return c.y;
}
