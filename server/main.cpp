// parlenza-server: the reference server for the Parlenza client.
#include <csignal>
#include <cstdio>
#include <openssl/ssl.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "server/log.h"
#include "server/server.h"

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
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // SIGINT and SIGTERM arrive through a descriptor in the loop; SIGPIPE is never wanted.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGTERM);
    sigprocmask(SIG_BLOCK, &mask, nullptr);
    int sigfd = signalfd(-1, &mask, SFD_NONBLOCK | SFD_CLOEXEC);

    if (!ensureDataDir(s.opt.dataDir, error) || !loadOrCreateIdentity(s.opt.dataDir, s.identity, error)) {
        std::fprintf(stderr, "parlenza-server: %s\n", error.c_str());
        return 1;
    }
    s.ctx13 = makeServerContext(TLS1_3_VERSION, s.identity.key, s.identity.cert);
    if (!s.ctx13) {
        std::fprintf(stderr, "parlenza-server: cannot set up TLS\n");
        return 1;
    }
    if (!startListening(s, error)) {
        std::fprintf(stderr, "parlenza-server: %s\n", error.c_str());
        return 1;
    }
    std::printf("fingerprint %s\n", s.identity.fingerprint.c_str());
    const bool v6 = s.opt.bind.find(':') != std::string::npos;
    std::printf("listening on %s%s%s:%d (packets, TLS 1.3)\n", v6 ? "[" : "", s.opt.bind.c_str(),
                v6 ? "]" : "", s.boundPort);
    if (s.opt.wsPort != 0) std::printf("web route: not available in this build\n");

    s.loop.add(sigfd, EPOLLIN, [&](uint32_t) {
        signalfd_siginfo si;
        while (::read(sigfd, &si, sizeof si) == sizeof si) {
            logLine("signal %u: stopping", si.ssi_signo);
            s.loop.stop();
        }
    });
    s.loop.run(1000, [&] { tickConns(s); });

    closeAll(s);
    s.loop.remove(sigfd);
    ::close(sigfd);
    SSL_CTX_free(s.ctx13);
    return 0;
}
