// The server's connections and their shared state.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/frame.h"
#include "net/pkt.h"
#include "server/accounts/state.h"
#include "server/community/state.h"
#include "server/files/state.h"
#include "server/messages/state.h"
#include "server/transport/identity.h"
#include "server/transport/loop.h"
#include "server/options.h"
#include "server/transport/tls_pipe.h"
#include "server/transport/web_route.h"

using Clock = std::chrono::steady_clock;

// Output above this stops reading from the connection until the peer catches up; above the
// hard cap the connection is closed. Droppable traffic (voice, screen frames) is not queued
// past the drop mark, so it never pushes answers out.
constexpr size_t kOutHighWater = 4u << 20;
constexpr size_t kOutDropMark = 1u << 20;
constexpr size_t kOutHardCap = 64u << 20;

// How a connection carries the packet stream. On a shared port the route is known once the
// first decrypted bytes arrive.
enum class Route { Packets, Web, Undecided };

// Socket bytes go through `tls`; on the packet route its plaintext is the packet stream, on
// the web route it holds the HTTP upgrade and WebSocket frames, and `web` unwraps the packet
// stream's own TLS from those. Either way the packets end in `plain`, and the output of both
// layers ends in `out`.
struct Conn {
    uint64_t id = 0;
    int fd = -1;
    std::string peer;             // "address:port" for the log
    Route route = Route::Packets;
    std::unique_ptr<TlsPipe> tls;  // TLS on the socket
    std::unique_ptr<WebRoute> web;
    std::string socketPlain;      // decrypted socket bytes for the web route or the route choice
    FrameReader reader;
    std::string plain;            // decrypted packet-stream bytes not yet framed
    std::string out;              // ciphertext waiting for the socket
    size_t outOff = 0;
    // Packet-stream bytes sent during this round of the loop, encrypted and written together
    // at its end: packets that go out in the same round share one record and one write.
    std::string plainOut;
    bool flushQueued = false;     // listed in Server::toFlush
    Clock::time_point lastRecv;
    Clock::time_point closeBy{};  // when closing: give up flushing at this time
    bool closing = false;         // flush what is queued, then close
    bool readPaused = false;
    uint32_t mask = 0;            // events registered with the loop
    ConnAuth auth;                // who is signed in on this connection

    size_t unsent() const { return out.size() - outOff; }  // ciphertext only
    size_t pending() const { return unsent() + plainOut.size(); }
};

// What a listening socket receives: packets, the web route, or both on one port.
enum class Entry { Packets, Web, Shared };

struct Listener {
    int fd = -1;
    int port = 0;  // as bound
    Entry entry = Entry::Packets;
};

// The server name the packet stream's client always sends.
constexpr const char* kPacketServerName = "parlenza-app";

struct Server {
    Options opt;
    Identity identity;
    SSL_CTX* ctx13 = nullptr;     // packet stream: TLS 1.3 only
    SSL_CTX* ctxOuter = nullptr;  // web route's outer TLS: 1.2 or 1.3
    Loop loop;
    std::vector<Listener> listeners;
    bool acceptPaused = false;
    uint64_t nextId = 1;
    std::unordered_map<int, std::unique_ptr<Conn>> conns;  // by socket
    // The open (not closing) signed-in connections of each user, kept by setConnUser and
    // closeConn, so finding a user's connections does not walk every connection.
    std::unordered_map<int64_t, std::vector<Conn*>> connsByUser;
    std::vector<std::pair<int, uint64_t>> toFlush;  // (socket, id) with plainOut to write
    Accounts accounts;
    Community community;
    Files files;
    Messages messages;
};

// Opens a listening socket on `port` (0 picks a free one) for `entry` and adds it to
// `s.listeners`. False with `error` on failure.
bool startListening(Server& s, int port, Entry entry, std::string& error);

// Queues a packet for the connection. Droppable packets are skipped when its output is backed up.
void sendPkt(Server& s, Conn& c, const Pkt& p, bool droppable = false);
// The same in two steps, for a packet that goes to many connections: encoded once (empty when
// it is too large for a frame), then sent to each. Either way the frame is queued and written
// when the loop's current round ends (flushQueued).
std::string encodeFrame(const Pkt& p);
void sendFrame(Server& s, Conn& c, const std::string& frame, bool droppable = false);
// Encrypts and writes what the round queued; the loop calls it after each round of events.
void flushQueued(Server& s);

// Signs the connection in as `uid` (0: signs it out), keeping s.connsByUser up to date. The
// only place that changes c.auth.uid.
void setConnUser(Server& s, Conn& c, int64_t uid);

// Starts closing: queued output is flushed (briefly), then the socket is closed.
void closeConn(Server& s, Conn& c, const char* reason);

// Once a second: idle time-outs and closes that waited too long.
void tickConns(Server& s);

// Closes every connection at shutdown.
void closeAll(Server& s);

// Handles one decoded packet from a connection.
void handlePacket(Server& s, Conn& c, const Pkt& p);
