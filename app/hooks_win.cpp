#include <string>

#include "base/settings.h"
#include "app/shell_win.h"
#include "chat/chat_hooks.h"
#include "chat/composer_win.h"
#include "chat/msg_store.h"
#include "chat/nav_paint.h"
#include "dialogs/confirmations.h"
#include "dialogs/dialogs.h"
#include "session/auth.h"
#include "session/auth_state.h"
#include "state/state_hooks.h"
#include "ui/edit_slots.h"
#include "ui/modal.h"
#include "ui/overlay_win.h"
#include "ui/text_win.h"
#include "ui/theme.h"
#include "ui/toast_win.h"

namespace {

// The user's region as two letters, for the phone field's country.
std::string windowsRegion() {
    wchar_t iso[8] = {};
    const GEOID geo = GetUserGeoID(GEOCLASS_NATION);
    if (geo == GEOID_NOT_AVAILABLE || GetGeoInfoW(geo, GEO_ISO2, iso, 8, 0) <= 0) return {};
    std::string out;
    for (const wchar_t* c = iso; *c; ++c) out += char(*c);
    return out;
}

}  // namespace

void wireHooks() {
    authHooks.repaint = invalidate;
    authHooks.focusSlot = focusSlot;
    authHooks.regionCountryCode = windowsRegion;
    stateHooks.repaint = invalidate;
    stateHooks.applyTheme = [] {
        applyTheme(settings.theme, settings.accent, settings.ctheme, settings.caccent);
        reapplyWindowTheme();
    };
    stateHooks.repaintPopups = repaintOverlays;
    stateHooks.toast = [](const Toast& t) {
        showToast(t.title, t.text, colourFromHex(t.colour), t.icon, uint32_t(t.durationMs > 0 ? t.durationMs : 0));
    };
    stateHooks.closeModal = closeModal;
    // Signing out leaves no dialog or popup of the account behind; toasts stay.
    authHooks.clearClientState = [] {
        closeOverlays(OverlayMenu | OverlayCard | OverlayPanel | OverlayTooltip);
        closeModal();
    };
    stateHooks.setWindowTitle = [](const std::string& title) { SetWindowTextW(mainWindow, wideText(title).c_str()); };
    installNavHooks();
    installComposerHooks();  // after the navigation's: it wraps channelOpened
    chatHooks.windowFocused = isFocused;
    installMessageHooks();   // after clearClientState: it wraps it to forget the messages
    installDialogHooks();
    // The sign-in flow's two-factor answers open their dialogs (set here: the dialogs sit below it).
    authHooks.openTotpSetup = openTotpSetup;
    authHooks.openRecoveryCodes = openRecoveryCodes;
    confirmationHooks.signedOutEverywhere = [] { signOut("You signed out on all devices."); };
}
