/*
 * Saves the Game Mode setting, then shows and sends "dnd" while on, or returns to the saved status
 * when off, returning the toast's text.
 */
#include "app/game_mode.h"

#include "base/settings.h"
#include "net/net.h"
#include "state/client_state.h"
#include "requests/requests.h"

GameModeNotice applyGameMode(bool on) {
    settings.game = on;
    saveSettings();
    if (on) {
        clientState.me.status = "dnd";  // the saved status stays the user's own choice
        Net::send(presencePkt("dnd", clientState.me.custom));
        return {"Game Mode on", "Notifications muted, status set to Do not disturb."};
    }
    // A saved "dnd", or no saved status, becomes "online".
    const std::string back = settings.status == "dnd" || settings.status.empty() ? "online" : settings.status;
    setStatus(back, clientState.me.custom);
    return {"Game Mode off", "Notifications are back on."};
}
