/*
 * Turns the network state into the sign-in screen's status line: fixed text while connected or
 * connecting, otherwise the network's own status or "Offline".
 */
#include "session/auth_backdrop.h"
#include "ui/theme.h"

StatusLine authStatusLine(NetState state, const std::string& netStatus) {
    switch (state) {
    case Connected: return {"Connected to server", colSuccess};
    case Connecting: return {"Connecting to server...", colWarning};
    default: return {netStatus.empty() ? "Offline" : netStatus, colDanger};
    }
}
