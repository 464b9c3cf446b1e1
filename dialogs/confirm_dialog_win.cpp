// The confirmation dialog's content, and the confirmation that forgets the pinned server.
#include <filesystem>
#include <system_error>

#include "base/data_dir.h"
#include "base/files.h"
#include "dialogs/dialog_frame.h"
#include "dialogs/dialog_paint_win.h"
#include "dialogs/dialog_texts.h"
#include "dialogs/dialogs.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/theme.h"
#include "net/net.h"
#include "net/pins.h"
#include "state/client_state.h"
#include "ui/edit_slots.h"
#include "ui/modal.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

constexpr int kPasswordSlot = SlotDialogPassword;
constexpr int kCodeSlot = SlotDialogCode;

// A labelled field whose Enter confirms.
void confirmField(std::string_view label, int slot) {
    DialogCursor& c = dialogCursor;
    dialogLabel(label);
    field(slot, {c.x, c.y, c.x + c.width, c.y + px(42)}, [] { confirmSubmit(); });
    c.y += px(54);
}

// The message being deleted, in a box: painted by the message list when it offers to, else its
// text on one line with the file count.
void messagePreview() {
    DialogCursor& c = dialogCursor;
    const Rect box{c.x, c.y, c.x + c.width, c.y + px(92)};
    fillRoundRect(box, 10 * uiScale, bgSidebar);
    strokeRoundRect(box, 10 * uiScale, divider, 1);
    if (dialogHooks.paintMessagePreview) {
        dialogHooks.paintMessagePreview(box);
    } else {
        const std::string line = messagePreviewLine(modal.previewContent, modal.previewFiles);
        drawText(line, {box.left + px(14), box.top + px(12), box.right - px(14), box.top + px(40)}, fontBody, text,
                 TextLine);
    }
    c.y = box.bottom + px(18);
}

}  // namespace

void paintConfirmDialog(const Rect& dialog) {
    dialogTitle(modal.confirmTitle);
    dialogText(modal.confirmText);
    if (modal.confirmPreview) messagePreview();
    if (modal.confirmNeedsPassword) {
        confirmField("Password", kPasswordSlot);
        if (clientState.me.totp) confirmField("Two-factor code", kCodeSlot);
    }
    if (!modal.error.empty()) dialogError();
    modalButtons(dialog, dialogButtonTop(dialog), modal.confirmButton, modal.confirmDanger ? BtnDanger : BtnPrimary,
                 [] { confirmSubmit(); }, "Cancel");
}

void confirmResetServerTrust() {
    confirm("Reset server trust?",
            "Only do this if the server owner told you the server's certificate changed. You'll be asked to "
            "verify the new fingerprint.",
            "Reset", true, false, [] {
                // Only this server's pin goes; the other servers' pins are kept.
                const auto path = dataDir() / "known_server.txt";
                std::string file;
                if (readFile(path, file)) writeFileAtomic(path, pinRemove(file, Net::host(), Net::port()));
                Net::retryNow();
                closeModal();
            });
}
