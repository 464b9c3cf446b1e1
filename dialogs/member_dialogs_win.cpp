// The own status with its custom text, and banning a member with a reason.
#include <string>

#include "base/slot_text.h"
#include "base/text.h"
#include "dialogs/confirmations.h"
#include "dialogs/dialog_frame.h"
#include "dialogs/dialog_paint_win.h"
#include "dialogs/dialogs.h"
#include "requests/requests.h"
#include "state/client_state.h"
#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/edit_slots.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/modal.h"
#include "ui/paint_win.h"
#include "ui/theme.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

// Kind numbers; dialogSize gives kind 10 a height of 390 and kind 15 a height of 290.
constexpr int kStatus = 10, kBan = 15;

// An unchosen status saves as "online"; the dialog closes at once instead of waiting for a reply.
void saveStatus() {
    const std::string status = modal.status.empty() ? "online" : modal.status;
    setStatus(status, customStatusText(slotText(SlotDialog)));
    closeModal();
}

void submitBan() {
    modal.error.clear();
    // The dialog stays open. The cleared error hides any old one until the reply, whose handling,
    // set by installDialogHooks, closes the dialog or shows a new error.
    sendRequest(banPkt(modal.guildId, modal.userId, slotText(SlotDialog)));  // the reason as typed, may be empty
    invalidate();
}

void statusRow(const Rect& r, const char* name, const char* label) {
    const bool on = modal.status == name;
    const float h = hoverAmount(r);
    // The selected row takes an accent tint; otherwise a card fill fades in with hover.
    if (on) fillRoundRect(r, 9 * uiScale, blend(bgContent, accent, isLight ? 0.112f : 0.16f));
    else if (h > 0.01f) fillRoundRect(r, 9 * uiScale, bgCard, int(h * 255));
    // The dot is drawn on the same colour as the row under it.
    const Colour under = on ? blend(bgContent, accent, isLight ? 0.112f : 0.16f) : bgContent;
    statusDot(float(r.left + px(20)), float(r.top) + float(r.height()) / 2, 6 * uiScale, name, under);
    drawText(std::string_view(label), {r.left + px(38), r.top, r.right - px(10), r.bottom}, fontLabel,
             on ? text : blend(textDim, text, h), TextLine);
    // Clicking a row only selects it; nothing is sent until Save.
    addRegion(r, [n = std::string(name)] {
        modal.status = n;
        invalidate();
    });
}

}  // namespace

void openCustomStatus() {
    openModal(kStatus);
    if (modal.modalKind != kStatus) return;
    // The dialog starts on the current status, or "online" when none is known, and the field
    // starts on the current custom text.
    modal.status = clientState.me.status.empty() ? "online" : clientState.me.status;
    setFieldText(SlotDialog, clientState.me.custom);
}

void openBanDialog(int64_t guildId, int64_t userId) {
    openModal(kBan);
    if (modal.modalKind != kBan) return;
    modal.guildId = guildId;
    modal.userId = userId;
}

void paintStatusDialog(const Rect& dialog) {
    DialogCursor& c = dialogCursor;
    dialogTitle("Set your status");
    static const char* const kRows[][2] = {
        {"online", "Online"}, {"idle", "Idle"}, {"dnd", "Do not disturb"}, {"invisible", "Invisible"}};
    for (const auto& row : kRows) {
        statusRow({c.x, c.y, c.x + c.width, c.y + px(38)}, row[0], row[1]);
        // Rows are 38 high on a 40 step, so the four take 160, then 8 more before the field.
        c.y += px(40);
    }
    c.y += px(8);
    // Enter in the field saves just as the button does.
    dialogField("Custom status", SlotDialog, saveStatus);
    modalButtons(dialog, dialogButtonTop(dialog), "Save", BtnPrimary, saveStatus);
}

void paintBanDialog(const Rect& dialog) {
    dialogTitle("Ban " + displayName(modal.userId) + "?");
    dialogText("They'll be removed and can't rejoin with an invite until you unban them in Server settings.");
    dialogField("Reason (optional)", SlotDialog, submitBan);
    // The error line shows only when a reply set one.
    if (!modal.error.empty()) dialogError();
    modalButtons(dialog, dialogButtonTop(dialog), "Ban", BtnDanger, submitBan);
}
