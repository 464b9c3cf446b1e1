/*
 * Gives a user's shown badge bits: own earned minus hidden, another's stored badges, else 0.
 */
#include "state/badges.h"

#include "state/client_state.h"

int64_t shownBadges(int64_t userId) {
    const Me& me = clientState.me;
    if (userId != 0 && userId == me.uid) return me.earnedBadges & ~me.hiddenBadges;
    const User* u = findUser(userId);
    return u ? u->badges : 0;
}
