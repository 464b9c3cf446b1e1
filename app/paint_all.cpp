// The main window's frame. Layers, bottom to top: the sign-in screen, or the signed-in
// layers (reconnect banner, update banner, rail, sidebar, content, deferred paints); then an
// open dialog and the ring of an incoming call. Layers whose painters do not exist yet draw
// nothing.
#include <string>

#include "app/shell_win.h"
#include "chat/nav_paint.h"
#include "dialogs/dialog_frame.h"
#include "net/net.h"
#include "session/auth_screen.h"
#include "session/auth_state.h"
#include "ui/cross_fade_win.h"
#include "ui/draw.h"
#include "ui/edit_slots.h"
#include "ui/fonts.h"
#include "ui/modal.h"
#include "ui/scroll.h"
#include "ui/theme.h"
#include "ui/units.h"

namespace {

// Across the top while signed in and not connected.
int reconnectBanner(const Rect& client) {
    if (Net::state() == Connected) return client.top;
    const Rect banner{client.left, client.top, client.right, client.top + px(30)};
    fillRect(banner, blend(bgRail, colWarning, isLight ? 0.126f : 0.18f));
    std::string line = Net::status();
    if (line.empty()) line = "Reconnecting to Parlenza...";
    drawText(std::string_view(line), banner, fontLabel, colWarning, TextLine | TextCenter);
    return banner.bottom;
}

void signedInLayers(const Rect& client) {
    fillRect(client, bgRail);
    const int top = reconnectBanner(client);
    const int railRight = client.left + px(72), sidebarRight = railRight + px(240);
    paintRail({client.left, top, railRight, client.bottom});
    paintSidebar({railRight, top, sidebarRight, client.bottom});
    const Rect content{sidebarRight, top, client.right, client.bottom};
    fillRect(content, bgContent);
    paintChat(content);
    runDeferredPaints();
}

}  // namespace

void paintAll(const Rect& client) {
    beginEditFrame();
    modalUnder = modal.modalKind != 0;
    if (authStep == AuthStep::SignedIn) signedInLayers(client);
    else paintAuth(client);
    modalUnder = false;
    if (modal.modalKind != 0) {
        // Under an open dialog nothing reacts or scrolls; the dialog registers its own regions.
        scrollViewports.clear();
        currentUi->regions.clear();
        paintModal(client);
    }
    // Toasts place themselves when they move or end (ui/toast_win.cpp): no frame runs for them.
    blendCrossFade(GetTickCount());
}
