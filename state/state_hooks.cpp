/*
 * Defines the single StateHooks instance that the state code calls through; when no hooks are set,
 * every ask* call does nothing.
 */
#include "state/state_hooks.h"

StateHooks stateHooks;

void askRepaint() {
    if (stateHooks.repaint) stateHooks.repaint();
}

void askRepaintPopups() {
    if (stateHooks.repaintPopups) stateHooks.repaintPopups();
}

void askToast(const Toast& t) {
    if (stateHooks.toast) stateHooks.toast(t);
}

void askErrorToast(const std::string& msg) { askToast({"Something went wrong", msg, kColourDanger, 26, 4500}); }

void askCloseModal() {
    if (stateHooks.closeModal) stateHooks.closeModal();
}

void askCloseAskingDialog(const std::string& request) {
    if (stateHooks.closeAskingDialog) stateHooks.closeAskingDialog(request);
    else askCloseModal();
}
