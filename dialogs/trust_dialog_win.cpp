// The server-identity question: the fingerprint of a server met for the first time, trusted or
// refused with one of the two buttons (nothing else closes it).
#include <algorithm>
#include <string>

#include "dialogs/dialog_frame.h"
#include "dialogs/dialog_paint_win.h"
#include "dialogs/dialogs.h"
#include "dialogs/wrap_groups.h"
#include "net/net.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/modal.h"
#include "ui/theme.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

constexpr std::string_view kTrust = "Trust and connect";
constexpr std::string_view kCancel = "Cancel";

void answer(bool trusted) {
    modal.trustAnswered = true;
    Net::answerTrust(trusted);
    closeModal();
}

// The fingerprint in the code face, broken after its colons, in a sunken box.
void fingerprintBox(const std::string& fingerprint) {
    DialogCursor& c = dialogCursor;
    const int pad = px(14);
    const int inner = c.width - 2 * pad;
    const auto lines = wrapGroups(fingerprint, ':', [inner](std::string_view line) {
        return measureText(fontCode, line).width <= inner;
    });
    if (lines.empty()) return;
    const int lineH = measureText(fontCode, std::string_view("0")).height;
    const Rect box{c.x, c.y, c.x + c.width, c.y + int(lines.size()) * lineH + 2 * px(12)};
    fillRoundRect(box, 10 * uiScale, bgSidebar);
    strokeRoundRect(box, 10 * uiScale, divider, 1);
    int y = box.top + px(12);
    for (std::string_view line : lines) {
        drawText(line, {box.left + pad, y, box.right - pad, y + lineH}, fontCode, text, TextLine);
        y += lineH;
    }
    c.y = box.bottom + px(18);
}

}  // namespace

void openTrustQuestion() {
    openModal(kModalServerIdentity);
    // A dialog that must be answered first (recovery codes, a required update) keeps the slot;
    // the question is then refused rather than left waiting.
    if (modal.modalKind != kModalServerIdentity) Net::answerTrust(false);
}

void paintTrustDialog(const Rect& dialog) {
    dialogTitle("Verify the server");
    dialogText("First connection to the server. Check that this fingerprint matches the one Parlenza-Server "
               "printed when it started. If it doesn't, don't continue.");
    fingerprintBox(Net::pendingFingerprint());

    const int top = dialogButtonTop(dialog);
    modalButtons(dialog, top, kTrust, BtnPrimary, [] { answer(true); }, "");
    // "Cancel" stands where the button row's cancel button would, but answers the question.
    const int trustWidth = std::max(px(110), px(36) + measureText(fontSubhead, kTrust).width);
    const int cancelWidth = std::max(px(90), px(32) + measureText(fontSubhead, kCancel).width);
    const int right = dialog.right - px(24) - trustWidth - px(10);
    button({right - cancelWidth, top, right, top + px(40)}, kCancel, BtnGhost, [] { answer(false); });
}
