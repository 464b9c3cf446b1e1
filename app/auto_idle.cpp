#include "app/auto_idle.h"

#include "base/settings.h"
#include "net/net.h"
#include "session/auth_state.h"
#include "state/client_state.h"
#include "requests/requests.h"

bool autoIdled = false;

bool autoIdleCheck(uint32_t sinceInputMs) {
    if (authStep != AuthStep::SignedIn || !settings.idle || settings.game) return false;
    Me& me = clientState.me;
    if (!autoIdled) {
        // Only "online" goes idle, so a status the user chose meanwhile is never undone.
        if (sinceInputMs <= kIdleAfterMs || me.status != "online") return false;
        Net::send(presencePkt("idle", me.custom));
        me.status = "idle";
        autoIdled = true;
        return true;
    }
    if (me.status != "idle") {  // the user chose another status meanwhile: keep it
        autoIdled = false;
        return false;
    }
    if (sinceInputMs > kBackWithinMs) return false;
    Net::send(presencePkt("online", me.custom));
    me.status = "online";
    autoIdled = false;
    return true;
}
