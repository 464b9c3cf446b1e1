// A second client for the end-to-end tests: signs in to the server as the user and signs out
// every session of the account, so the client under test is told it was signed out.
// Usage: e2e_driver logout-all PORT USERNAME PASSWORD
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/account_steps.h"
#include "tests/support/tls_client.h"

int main(int argc, char** argv) {
    if (argc != 5 || std::string(argv[1]) != "logout-all") {
        std::fprintf(stderr, "usage: %s logout-all PORT USERNAME PASSWORD\n", argv[0]);
        return 2;
    }
    TlsClient c;
    if (!c.connect(std::atoi(argv[2]))) {
        std::fprintf(stderr, "cannot connect: %s\n", c.error.c_str());
        return 1;
    }
    c.send(pkt("hello", {{"client", "Parlenza/e2e"}, {"ver", "9"}}));
    if (nextPkt(c).type != "hello_ok") return 1;
    c.send(loginPkt(argv[3], argv[4]));
    for (;;) {
        const Pkt p = nextPkt(c);
        if (p.type == "auth_ok") break;
        if (p.type == "(nothing)" || p.type == "error") {
            std::fprintf(stderr, "sign-in failed: %s %s\n", p.type.c_str(), p.get("msg").c_str());
            return 1;
        }
    }
    c.send(pkt("logout", {{"all", "1"}}));
    c.waitClosed(1000);
    std::printf("signed out every session of %s\n", argv[3]);
    return 0;
}
