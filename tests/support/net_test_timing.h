// Connection timings short enough for tests: quick back-off and connects, and nothing listening
// on the web route's or the fallback's port.
#pragma once

#include "net/net.h"
#include "tests/support/fake_tls_server.h"

inline Net::Timing quickTestTiming() {
    Net::Timing t;
    t.backoffStartMs = 50;
    t.backoffMaxMs = 400;
    t.connectMs = t.connectLastMs = 1000;
    t.socketTimeoutMs = 5000;
    t.idlePollMs = 50;
    t.webPort = closedPort();
    t.fallbackPort = closedPort();
    return t;
}
