// Opening and closing the dialog slot from the window: popups close, the focus returns to the
// main window, and the frame repaints. The dialogs themselves paint in the frame's dialog layer.
#include "app/shell_win.h"
#include "session/auth_state.h"
#include "state/client_state.h"
#include "ui/modal.h"
#include "ui/overlay_win.h"

void openModal(int kind) {
    closeOverlays(OverlayMenu | OverlayCard | OverlayPanel | OverlayTooltip);
    openModalState(kind, GetTickCount());
    requestFrame();
    invalidate();
}

void openConfirm() {
    hideTooltip();
    openConfirmState(GetTickCount());
    requestFrame();
    invalidate();
}

void closeModal() {
    const bool composerOpen = authStep == AuthStep::SignedIn && clientState.currentChannel != 0;
    crossFade();
    closeModalState(GetTickCount(), composerOpen);
    if (mainWindow) SetFocus(mainWindow);
    invalidate();
}
