// What the dialog slot needs from the window: popups close, the frame fades, the focus returns
// to the main window, and the frame repaints. An identity question closed without an answer is
// refused, so the network thread never waits for ever.
#include "app/shell_win.h"
#include "net/net.h"
#include "session/auth_state.h"
#include "state/client_state.h"
#include "ui/modal.h"
#include "ui/overlay_win.h"

void wireModalHooks() {
    modalHooks.now = [] { return uint32_t(GetTickCount()); };
    modalHooks.beforeOpen = [] {
        closeOverlays(OverlayMenu | OverlayCard | OverlayPanel | OverlayTooltip);
        hideTooltip();
    };
    modalHooks.beforeClose = [] { crossFade(); };
    modalHooks.afterChange = [] {
        if (mainWindow && modal.modalKind == 0) SetFocus(mainWindow);
        requestFrame();
        invalidate();
    };
    modalHooks.refuseTrust = [] { Net::answerTrust(false); };
    modalHooks.composerOpen = [] { return authStep == AuthStep::SignedIn && clientState.currentChannel != 0; };
}
