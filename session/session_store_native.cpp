// Native builds (tests) have no protected storage: the token is kept in memory only, so no
// secret ever reaches the disk in the clear.
#include "session/session_store.h"

namespace {

std::string gToken, gServer;

}  // namespace

std::string loadSessionToken(const std::string& host, int port) {
    return sessionServerMatches(gServer, host, port) ? gToken : std::string();
}

void saveSessionToken(const std::string& token, const std::string& host, int port) {
    gToken = token;
    gServer = token.empty() ? std::string() : sessionServerLine(host, port);
}
