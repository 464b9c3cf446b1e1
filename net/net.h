// The client's single connection to its server: routes, TLS, pinning, queues, keep-alive
// and reconnection, run on one network thread. The user interface hears from it only through
// posted window messages.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "net/pkt.h"

enum NetState : int { Offline = 0, Connecting = 1, Connected = 2 };

// Posted with wParam and lParam 0 to the window given to Net::setWindow.
constexpr unsigned WM_NET_PACKETS = 0x8001;  // WM_APP+1
constexpr unsigned WM_NET_STATE = 0x8002;    // WM_APP+2
constexpr unsigned WM_NET_TRUST = 0x8003;    // WM_APP+3

namespace Net {

// Timing and the two fixed ports. The product uses these defaults; only tests change them
// (setTimingForTests), to run the same algorithms quickly and against local ports.
struct Timing {
    int backoffStartMs = 1000;
    int backoffMaxMs = 15000;
    int liveResetMs = 30000;   // a connection that lived longer resets the back-off
    int keepAliveMs = 25000;   // ping after this long without writing
    int silenceMs = 75000;     // give up after this long without receiving
    int connectMs = 3000;      // TCP connect time-out, 8000 for the last candidate
    int connectLastMs = 8000;
    int socketTimeoutMs = 20000;
    int bridgeTimeoutMs = 60000;
    int idlePollMs = 5000;
    int webPort = 443;         // the web route's port
    int fallbackPort = 443;    // the last direct candidate
};
const Timing& timing();
void setTimingForTests(const Timing& t);

// Before start: the server to connect to (from "--server", or the built-in default).
void setServer(const std::string& host, int port);
std::string host();
int port();

// Receives the posted messages; a HWND on Windows. May be set before or after start.
void setWindow(void* window);

// Run on the network thread for every decoded packet; true means consumed. Set once,
// before start.
extern std::function<bool(const Pkt&)> packetFilter;

void start();
void stop();

// Queue a packet; nothing happens unless connected. sendBulk is for upload chunks and
// screen frames, which wait while ordinary packets are queued.
void send(const Pkt& p);
void sendBulk(const Pkt& p);

void retryNow();
void answerTrust(bool trusted);

NetState state();
int connectionCount();
std::string status();
bool hold();
std::string pendingFingerprint();
int64_t queuedBytes();

// All packets received since the last call, in arrival order (user-interface thread).
std::deque<Pkt> takeIncoming();

}  // namespace Net
