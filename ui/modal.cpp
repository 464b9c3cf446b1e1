/*
 * Keeps the single open dialog in the global modal record. modalStack holds dialogs covered by
 * confirmations, and modalAfterCodes holds one dialog deferred behind the recovery codes. The
 * *State functions change only that record, the shared edit slots and focusRequest. openModal,
 * openConfirm and closeModal add the lock checks and run the shell's hooks around them: beforeOpen
 * or beforeClose, then the state change, then afterChange.
 */
#include "ui/modal.h"

#include "ui/scroll.h"
#include "base/slot_text.h"

ModalState modal;
bool modalUpdateRequired = false;
std::vector<ModalState> modalStack;
int focusRequest = -1;
std::optional<ModalState> modalAfterCodes;

namespace {

// Edit slots the dialogs share: their first three fields, the settings search, the later
// fields, and the composer.
constexpr int kDialogFields[] = {SlotDialog, SlotDialogPassword, SlotDialogCode};
constexpr int kLaterFields[] = {SlotEmailPassword, SlotCurrentPassword, SlotNewPassword, SlotNewPasswordConfirm, SlotEmailTotp};

}  // namespace

void openModalState(int kind, uint32_t now) {
    // Opening a dialog directly drops any covered dialogs.
    modalStack.clear();
    if (kind == kModalUserSettings) clearSlot(SlotSettingsSearch);
    modal = {};
    modal.modalKind = kind;
    modal.openTick = now;
    for (int s : kDialogFields) clearSlot(s);
    switch (kind) {
    // Kinds 1, 2 and 10 focus the first dialog field and 6 the code field; others request no
    // focus.
    case 1: case 2: case 10: focusRequest = SlotDialog; break;
    case 6: focusRequest = SlotDialogCode; break;
    case kModalUserSettings: focusRequest = SlotSettingsSearch; break;
    default: focusRequest = -1; break;
    }
    resetScroll(ScrollSettings);
    resetScroll(ScrollModal);
}

void openConfirmState(uint32_t now) {
    // With no dialog, or a confirmation already showing, this is a normal open that replaces the
    // slot, so confirmations never stack on each other.
    if (modal.modalKind == 0 || modal.modalKind == kModalConfirm) {
        openModalState(kModalConfirm, now);
        return;
    }
    // Only the password and code slots are cleared, so the covered dialog's first field keeps its
    // text for when it returns.
    modalStack.push_back(modal);
    modal = {};
    modal.modalKind = kModalConfirm;
    modal.openTick = now;
    clearSlot(SlotDialogPassword);
    clearSlot(SlotDialogCode);
    focusRequest = -1;
}

void closeModalState(uint32_t now, bool composerOpen) {
    if (modal.modalKind == kModalConfirm && !modalStack.empty()) {
        modal = modalStack.back();
        modalStack.pop_back();
        modal.openTick = now - 1000;  // past its opening animation
        clearSlot(SlotDialogPassword);
        clearSlot(SlotDialogCode);
        focusRequest = -1;
        return;
    }
    modalStack.clear();
    modal = {};
    for (int s : kDialogFields) clearSlot(s);
    for (int s : kLaterFields) clearSlot(s);
    // A full close clears every dialog and later field; focus goes to the composer only when it is
    // open.
    focusRequest = composerOpen ? SlotComposer : -1;
}

ModalHooks modalHooks;

bool modalLocked() {
    return modal.modalKind == kModalRecoveryCodes || modal.modalKind == kModalServerIdentity ||
           (modal.modalKind == kModalUpdate && modalUpdateRequired);
}

namespace {

// Without a now hook, the open tick is 0.
uint32_t hookNow() { return modalHooks.now ? modalHooks.now() : 0; }
void run(const std::function<void()>& f) {
    if (f) f();
}

}  // namespace

void openModal(int kind) {
    // Example: with server identity (8) open, opening codes (7) saves 8 in modalAfterCodes and
    // then opens 7. Asking for an update (18) over 7 stores a fresh record of kind 18 and opens
    // nothing now. Any other kind is refused.
    if (modalLocked() && kind != modal.modalKind) {
        if (kind == kModalRecoveryCodes) {
            // Codes are shown once: the dialog they push aside comes back after them.
            modalAfterCodes = modal;
        } else if (modal.modalKind == kModalRecoveryCodes && kind == kModalUpdate) {
            ModalState waiting;
            waiting.modalKind = kind;
            modalAfterCodes = waiting;
            return;
        } else {
            return;
        }
    }
    run(modalHooks.beforeOpen);
    openModalState(kind, hookNow());
    run(modalHooks.afterChange);
}

void openConfirm() {
    if (modalLocked()) return;
    run(modalHooks.beforeOpen);
    openConfirmState(hookNow());
    run(modalHooks.afterChange);
}

void closeModal() {
    if (modal.modalKind == 0) return;
    // The refusal runs before beforeClose, while modal still holds the identity dialog.
    if (modal.modalKind == kModalServerIdentity && !modal.trustAnswered) run(modalHooks.refuseTrust);
    run(modalHooks.beforeClose);
    const bool codesClosed = modal.modalKind == kModalRecoveryCodes;
    closeModalState(hookNow(), modalHooks.composerOpen && modalHooks.composerOpen());
    // The deferred dialog takes the slot directly with a new open tick; beforeOpen is not run for
    // it.
    if (codesClosed && modalAfterCodes) {
        modal = std::move(*modalAfterCodes);
        modalAfterCodes.reset();
        modal.openTick = hookNow();
        focusRequest = -1;
    }
    run(modalHooks.afterChange);
}

bool escapeClosesModal() { return modal.modalKind != 0 && !modalLocked(); }
