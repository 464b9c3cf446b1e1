// Two-factor setup (the QR code of the authenticator link, the key written out, the code) and
// the recovery codes shown once after it was turned on. The key and the codes are secrets: they
// are copied with the clipboard's private formats and never written anywhere else.
#include <algorithm>
#include <string>

#include "base/slot_text.h"
#include "base/text.h"
#include "dialogs/clipboard_win.h"
#include "dialogs/confirmations.h"
#include "dialogs/dialog_frame.h"
#include "dialogs/dialog_paint_win.h"
#include "dialogs/dialog_texts.h"
#include "dialogs/dialogs.h"
#include "ui/draw.h"
#include "ui/edit_slots.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/modal.h"
#include "ui/paint_win.h"
#include "ui/qr.h"
#include "ui/text_win.h"
#include "ui/theme.h"
#include "ui/toast_win.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

constexpr int kTotpSetup = 6;

void submitCode() {
    modal.error.clear();
    sendRequest(Pkt("totp_enable").set("code", std::string(trimSpace(slotText(SlotDialogCode)))));
    invalidate();
}

void copyKey() {
    if (copyText(modal.totpSecret, true)) showToast("Key copied", "", textMuted, IcCheck, 1500);
}

void copyCodes() {
    if (copyText(recoveryCodesClipboard(modal.recoveryCodes), true)) showToast("Codes copied", "", textMuted, IcCheck, 1500);
}

}  // namespace

void openTotpSetup(const std::string& secret, const std::string& uri) {
    openModal(kTotpSetup);
    if (modal.modalKind != kTotpSetup) return;
    modal.totpSecret = secret;
    modal.qr = encodeQr(uri);  // empty for a link too long for the encoder; the key still works
}

void openRecoveryCodes(const std::vector<std::string>& codes) {
    openModal(kModalRecoveryCodes);
    if (modal.modalKind != kModalRecoveryCodes) return;
    modal.recoveryCodes = codes;
}

void paintTotpSetupDialog(const Rect& dialog) {
    DialogCursor& c = dialogCursor;
    dialogTitle("Set up two-factor authentication");
    dialogText("1. Scan this QR code with an authenticator app such as Google Authenticator, Microsoft Authenticator, "
               "Aegis, 2FAS or Authy.");

    const int side = px(180);
    drawQr(modal.qr, c.x, c.y, side);
    const int x = c.x + side + px(20), right = c.x + c.width;
    int y = c.y + px(4);
    drawText(std::string_view("Can't scan it? Enter this key:"), {x, y, right, y + px(36)}, fontSmall, textDim,
             TextWrapped);
    y += measureWrapped(wideText("Can't scan it? Enter this key:"), fontSmall, right - x) + px(8);
    const int lineH = measureText(fontCode, std::string_view("0")).height;
    for (const std::string& line : keyLines(modal.totpSecret)) {
        drawText(line, {x, y, right, y + lineH}, fontCode, text, TextLine);
        y += lineH;
    }
    y += px(12);
    button({x, y, x + px(110), y + px(34)}, "Copy key", BtnSecondary, copyKey, IcCopy);
    c.y += side + px(18);

    dialogText("2. Enter the 6-digit code the app shows.");
    field(SlotDialogCode, {c.x, c.y, c.x + c.width, c.y + px(42)}, submitCode);
    c.y += px(54);
    if (!modal.error.empty()) dialogError();
    modalButtons(dialog, dialogButtonTop(dialog), "Turn on", BtnPrimary, submitCode);
}

void paintRecoveryCodesDialog(const Rect& dialog) {
    DialogCursor& c = dialogCursor;
    dialogTitle("Save your recovery codes");
    dialogText("Two-factor authentication is on. If you lose your phone, each of these codes lets you sign in once. "
               "Store them somewhere safe; they won't be shown again.");

    // One code per line, in two columns when there are more than five.
    const auto& codes = modal.recoveryCodes;
    const int columns = codes.size() > 5 ? 2 : 1;
    const int rows = int((codes.size() + size_t(columns) - 1) / size_t(columns));
    const int lineH = measureText(fontCode, std::string_view("0")).height + px(4);
    const Rect box{c.x, c.y, c.x + c.width, c.y + rows * lineH + px(24)};
    fillRoundRect(box, 10 * uiScale, bgSidebar);
    strokeRoundRect(box, 10 * uiScale, divider, 1);
    const int colW = (box.width() - px(28)) / columns;
    for (size_t i = 0; i < codes.size(); ++i) {
        const int col = int(i) / rows, row = int(i) % rows;
        const int x = box.left + px(14) + col * colW, y = box.top + px(12) + row * lineH;
        drawText(codes[i], {x, y, x + colW, y + lineH}, fontCode, text, TextLine);
    }
    c.y = box.bottom + px(18);

    const int top = dialogButtonTop(dialog);
    modalButtons(dialog, top, "Done", BtnPrimary, [] { closeModal(); }, "");
    const int doneWidth = std::max(px(110), px(36) + measureText(fontSubhead, std::string_view("Done")).width);
    int right = dialog.right - px(24) - doneWidth - px(10);
    button({right - px(110), top, right, top + px(40)}, "Save file", BtnSecondary,
           [] { saveTextFile(recoveryCodesFile(modal.recoveryCodes), L"parlenza-recovery-codes.txt"); }, IcDownload);
    right -= px(110) + px(10);
    button({right - px(110), top, right, top + px(40)}, "Copy all", BtnSecondary, copyCodes, IcCopy);
}
