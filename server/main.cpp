// parlenza-server: the reference server for the Parlenza client.
#include <csignal>
#include <cstdio>
#include <openssl/ssl.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "server/accounts/handlers.h"
#include "server/fd_limit.h"
#include "server/files/files.h"
#include "server/messages/handlers.h"
#include "server/transport/http_upgrade.h"
#include "server/log.h"
#include "server/server.h"

// Startup runs in a fixed order: options, then signals, then the data directory, identity,
// accounts and files, then the TLS contexts, then the listeners, and only then the loop. Shutdown
// after the loop undoes the started parts. Exit codes are 0 for help or a normal stop, 2 for bad
// options and 1 for any setup failure.
int main(int argc, char** argv) {
    Server s;
    std::string error;
    switch (parseOptions(std::vector<std::string>(argv + 1, argv + argc), s.opt, error)) {
    case ParseResult::Help:
        std::fputs(usageText(), stdout);
        return 0;
    case ParseResult::Error:
        std::fprintf(stderr, "parlenza-server: %s\n%s", error.c_str(), usageText());
        return 2;
    case ParseResult::Run:
        break;
    }
    // Line buffering makes the fingerprint and listening lines reach a reader of stdout as each is
    // printed, even when stdout is a pipe rather than a terminal.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // SIGINT and SIGTERM arrive through a descriptor in the loop; SIGPIPE is never wanted.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGTERM);
    // SIGINT and SIGTERM must be blocked for signalfd to receive them; otherwise their default
    // action ends the process before the loop can read them.
    sigprocmask(SIG_BLOCK, &mask, nullptr);
    int sigfd = signalfd(-1, &mask, SFD_NONBLOCK | SFD_CLOEXEC);

    // The checks short-circuit, so the first failing step leaves its reason in error and no later
    // step runs.
    if (!ensureDataDir(s.opt.dataDir, error) || !loadOrCreateIdentity(s.opt.dataDir, s.identity, error) ||
        !startAccounts(s, error) || !startFiles(s, error)) {
        std::fprintf(stderr, "parlenza-server: %s\n", error.c_str());
        return 1;
    }
    startMessages(s);
    logLine("open-file limit raised: room for about %ld connections", raiseOpenFileLimit());
    s.ctx13 = makeServerContext(TLS1_3_VERSION, s.identity.key, s.identity.cert);
    const bool web = s.opt.wsPort != 0;
    // When the web route shares the packet port, no second listener is opened for it.
    const bool shared = webSharesPort(s.opt);
    if (web) {
        s.ctxOuter = makeServerContext(TLS1_2_VERSION, s.identity.key, s.identity.cert);
        // On a shared port the packet stream's name still gets TLS 1.3 only.
        if (s.ctxOuter && shared) requireTls13ForName(s.ctxOuter, kPacketServerName);
    }
    if (!s.ctx13 || (web && !s.ctxOuter)) {
        std::fprintf(stderr, "parlenza-server: cannot set up TLS\n");
        return 1;
    }
    // On a shared port the single listener is opened as Shared so that it serves both routes.
    if (!startListening(s, s.opt.port, shared ? Entry::Shared : Entry::Packets, error)) {
        std::fprintf(stderr, "parlenza-server: %s\n", error.c_str());
        return 1;
    }
    // listeners.back() is the listener just opened; its port is read back from it to be printed.
    const int packetPort = s.listeners.back().port;
    int webPort = 0;
    if (web && !shared) {
        // kWsPortAny becomes port 0, and the port actually bound is read back. A failure here only
        // turns the web route off; the server still starts.
        if (startListening(s, s.opt.wsPort == kWsPortAny ? 0 : s.opt.wsPort, Entry::Web, error))
            webPort = s.listeners.back().port;
        else
            std::fprintf(stderr, "parlenza-server: web route off: %s\n", error.c_str());
    }

    // The packet port's line comes last: once it is out, every listener is open.
    std::printf("fingerprint %s\n", s.identity.fingerprint.c_str());
    // A bind address containing ':' is taken as IPv6 and bracketed; for example "::1" prints as
    // "[::1]:port".
    const bool v6 = s.opt.bind.find(':') != std::string::npos;
    const std::string addr = (v6 ? "[" : "") + s.opt.bind + (v6 ? "]" : "");
    if (webPort) std::printf("listening on %s:%d (web route %s)\n", addr.c_str(), webPort, kWebRoutePath.data());
    std::printf("listening on %s:%d (packets, TLS 1.3%s)\n", addr.c_str(), packetPort,
                shared ? "; web route /app on the same port" : "");

    // The descriptor is non-blocking, so the read loop drains every queued signal and ends on the
    // first short read.
    s.loop.add(sigfd, EPOLLIN, [&](uint32_t) {
        signalfd_siginfo si;
        while (::read(sigfd, &si, sizeof si) == sizeof si) {
            logLine("signal %u: stopping", si.ssi_signo);
            s.loop.stop();
        }
    });
    s.loop.run(1000, [&] { tickConns(s); }, [&] { flushQueued(s); });

    // After the loop returns, connections close first, then the files and accounts parts stop in
    // the reverse of their start order.
    closeAll(s);
    stopFiles(s);
    stopAccounts(s);
    s.loop.remove(sigfd);
    ::close(sigfd);
    // SSL_CTX_free does nothing on a null pointer, so ctxOuter may still be null here when the web
    // route is off.
    SSL_CTX_free(s.ctx13);
    SSL_CTX_free(s.ctxOuter);
    return 0;
}
