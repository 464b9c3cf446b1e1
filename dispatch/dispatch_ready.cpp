// "ready": the whole state after signing in, also after every reconnection.
#include "base/settings.h"
#include "net/net.h"
#include "session/auth.h"
#include "state/client_state.h"
#include "dispatch/dispatch.h"
#include "state/navigation.h"
#include "state/records.h"
#include "requests/requests.h"
#include "state/state_hooks.h"

std::optional<Pkt> gameModePresence() {
    if (!settings.game || clientState.me.status == "dnd") return std::nullopt;
    return presencePkt("dnd", clientState.me.custom);
}

namespace {

// Back to where the user was, as far as it still exists.
void restoreView(int64_t guild, int64_t channel) {
    ClientState& s = clientState;
    if (guild != 0 && s.guilds.count(guild)) {
        s.currentGuild = guild;
        openChannel(findChannel(channel) ? channel : firstTextChannel(guild));
    } else if (channel != 0 && findChannel(channel)) {
        s.currentGuild = 0;
        openChannel(channel);
    } else if (!s.guilds.empty()) {
        selectGuild(s.guilds.begin()->first);
    } else {
        goHome();
    }
}

}  // namespace

void handleReady(const Pkt& p) {
    ClientState& s = clientState;
    const int64_t guild = s.currentGuild, channel = s.currentChannel, voice = s.voiceChannel;

    clearState();
    for (const auto& r : p.records) applyRecord(r);

    if (stateHooks.applyTheme) stateHooks.applyTheme();
    setAuthStep(AuthStep::SignedIn);
    if (auto presence = gameModePresence()) {
        Net::send(*presence);
        s.me.status = "dnd";
    }
    restoreView(guild, channel);
    if (voice != 0) {
        leaveVoiceLocal(false);
        if (findChannel(voice) && stateHooks.joinVoice) stateHooks.joinVoice(voice);
    }
    if (stateHooks.setWindowTitle) stateHooks.setWindowTitle("Parlenza - " + displayName(s.me.uid));
}
