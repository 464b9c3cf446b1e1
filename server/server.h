// The server's connections and their shared state.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "net/frame.h"
#include "net/pkt.h"
#include "server/identity.h"
#include "server/loop.h"
#include "server/options.h"
#include "server/tls_pipe.h"

using Clock = std::chrono::steady_clock;

// Output above this stops reading from the connection until the peer catches up; above the
// hard cap the connection is closed. Droppable traffic (voice, screen frames) is not queued
// past the drop mark, so it never pushes answers out.
constexpr size_t kOutHighWater = 4u << 20;
constexpr size_t kOutDropMark = 1u << 20;
constexpr size_t kOutHardCap = 64u << 20;

struct Conn {
    uint64_t id = 0;
    int fd = -1;
    std::string peer;             // "address:port" for the log
    std::unique_ptr<TlsPipe> tls;
    FrameReader reader;
    std::string plain;            // decrypted bytes not yet framed
    std::string out;              // ciphertext waiting for the socket
    size_t outOff = 0;
    Clock::time_point lastRecv;
    Clock::time_point closeBy{};  // when closing: give up flushing at this time
    bool closing = false;         // flush what is queued, then close
    bool readPaused = false;
    uint32_t mask = 0;            // events registered with the loop

    size_t pending() const { return out.size() - outOff; }
};

struct Server {
    Options opt;
    Identity identity;
    SSL_CTX* ctx13 = nullptr;
    Loop loop;
    int listenFd = -1;
    int boundPort = 0;
    bool acceptPaused = false;
    uint64_t nextId = 1;
    std::unordered_map<int, std::unique_ptr<Conn>> conns;  // by socket
};

// Sets up the listening socket of the packet port. False with `error` on failure.
bool startListening(Server& s, std::string& error);

// Queues a packet for the connection. Droppable packets are skipped when its output is backed up.
void sendPkt(Server& s, Conn& c, const Pkt& p, bool droppable = false);

// Starts closing: queued output is flushed (briefly), then the socket is closed.
void closeConn(Server& s, Conn& c, const char* reason);

// Once a second: idle time-outs and closes that waited too long.
void tickConns(Server& s);

// Closes every connection at shutdown.
void closeAll(Server& s);

// Handles one decoded packet from a connection.
void handlePacket(Server& s, Conn& c, const Pkt& p);
