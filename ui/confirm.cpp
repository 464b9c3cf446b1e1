// The confirmation dialog's state: opened over the open dialog (kind 5) with its texts and
// callback, and its confirm action, which asks for the password first when one is needed.
#include "ui/modal.h"
#include "base/slot_text.h"
#include "ui/widgets.h"

namespace {

constexpr int kPasswordSlot = SlotDialogPassword;

}  // namespace

void confirm(std::string title, std::string text, std::string buttonLabel, bool danger, bool needsPassword,
             std::function<void()> onConfirm) {
    openConfirm();
    if (modal.modalKind != kModalConfirm) return;  // a dialog that must be answered stays
    modal.confirmTitle = std::move(title);
    modal.confirmText = std::move(text);
    modal.confirmButton = std::move(buttonLabel);
    modal.confirmDanger = danger;
    modal.confirmNeedsPassword = needsPassword;
    modal.confirmAction = std::move(onConfirm);
    if (needsPassword) focusRequest = kPasswordSlot;
}

void confirmSubmit() {
    if (modal.modalKind != kModalConfirm) return;
    if (modal.confirmNeedsPassword && slotText(kPasswordSlot).empty()) {
        modal.error = "Enter your password.";
        if (modalHooks.afterChange) modalHooks.afterChange();  // repaint
        return;
    }
    if (!modal.error.empty()) {
        modal.error.clear();
        if (modalHooks.afterChange) modalHooks.afterChange();
    }
    // Copied: the action may close the dialog, which resets the record holding it.
    auto action = modal.confirmAction;
    if (action) action();
}
