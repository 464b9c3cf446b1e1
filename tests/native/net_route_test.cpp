// Routes, server addresses and the pinned-identity file.
#include <gtest/gtest.h>

#include "net/pins.h"
#include "net/route.h"

// The host is always replaced; the port changes only when a port part follows the host. A port of
// 0, a non-number (read as 0) or one above 65535 falls back to 47555 instead of keeping the
// caller's value. Brackets are stripped from IPv6 literals, and a bare address with several colons
// is taken as the host alone.
TEST(ServerAddress, Forms) {
    struct Case { const char* text; const char* host; int port; };
    const Case cases[] = {
        {"example.org", "example.org", 1234},          // no colon: port unchanged
        {"example.org:8443", "example.org", 8443},
        {"example.org:0", "example.org", 47555},       // out of range
        {"example.org:x", "example.org", 47555},       // not a number reads as 0
        {"example.org:70000", "example.org", 47555},
        {"[::1]:9000", "::1", 9000},
        {"[::1]", "::1", 1234},
        {"fe80::1", "fe80::1", 1234},                  // bare IPv6: host alone
        {"[fe80::1", "fe80::1", 1234},                 // no closing bracket: the rest is the host
    };
    for (const auto& c : cases) {
        // Both outputs start with values the parser must replace or keep, so "left unchanged" can
        // be told from "set".
        std::string host = "old";
        int port = 1234;
        parseServerAddress(c.text, host, port);
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

// A route is "ws" or a decimal port from 1 to 65535, after trimming surrounding whitespace and
// line endings; trailing letters, "wss", zero, negatives and binary junk all give kRouteNone.
// routeText turns a route back into the file form.
TEST(Route, FileContent) {
    struct Case { const char* text; int route; };
    const Case cases[] = {
        {"ws", kRouteWeb}, {" ws\r\n", kRouteWeb}, {"8443", 8443}, {"443\n", 443},
        {"", kRouteNone}, {"0", kRouteNone}, {"65536", kRouteNone}, {"-1", kRouteNone},
        {"12abc", kRouteNone}, {"wss", kRouteNone}, {"\x01\xff garbage", kRouteNone},
    };
    for (const auto& c : cases) EXPECT_EQ(parseRoute(c.text), c.route) << c.text;
    EXPECT_EQ(routeText(kRouteWeb), "ws");
    EXPECT_EQ(routeText(443), "443");
}

// The remembered route goes first, then the configured port, then 443, with the web route last;
// with nothing remembered the web route leads. Repeats collapse: remembering 443 gives 443, 47555,
// web, and a remembered web route with port 443 gives just web, 443.
TEST(Route, CandidateOrder) {
    using V = std::vector<int>;
    EXPECT_EQ(routeCandidates(kRouteNone, 47555), (V{kRouteWeb, 47555, 443}));
    EXPECT_EQ(routeCandidates(8443, 47555), (V{8443, 47555, 443, kRouteWeb}));
    EXPECT_EQ(routeCandidates(443, 47555), (V{443, 47555, kRouteWeb}));
    EXPECT_EQ(routeCandidates(47555, 47555), (V{47555, 443, kRouteWeb}));
    EXPECT_EQ(routeCandidates(kRouteWeb, 443), (V{kRouteWeb, 443}));
    EXPECT_EQ(routeLabel(kRouteWeb), "web");
    EXPECT_EQ(routeLabel(47555), "47555");
}

// The key must be "host:port" at the start of a line followed by whitespace: "myexample.com:47555"
// is not matched as a suffix, "example.com:475550" not as a prefix, and port 4755 finds nothing.
// The fingerprint comes back without the extra spaces or the trailing CR, and the last line needs
// no LF.
TEST(Pins, LookupMatchesWholeKeyAtLineStart) {
    const std::string fp(95, 'A');
    const std::string file = "myexample.com:47555 " + std::string(95, 'B') + "\n"
                             "example.com:475550 " + std::string(95, 'C') + "\n"
                             "example.com:47555  " + fp + " \r\n";
    EXPECT_EQ(pinLookup(file, "example.com", 47555), fp);
    EXPECT_EQ(pinLookup(file, "example.com", 4755), "");
    EXPECT_EQ(pinLookup("", "example.com", 47555), "");
    EXPECT_EQ(pinLookup("example.com:47555 " + fp, "example.com", 47555), fp);  // no final LF
}

// pinSave drops any line with the same host:port and appends the new one, so re-saving a.org moves
// it after b.org. pinKnown matches fingerprints across all lines and never matches an empty one;
// pinRemove leaves the file as it was when the key is absent.
TEST(Pins, SaveReplacesOnlyItsOwnLine) {
    std::string file = pinSave("", "a.org", 1, "FP1");
    EXPECT_EQ(file, "a.org:1 FP1\n");
    file = pinSave(file, "b.org", 2, "FP2");
    file = pinSave(file, "a.org", 1, "FP3");
    EXPECT_EQ(file, "b.org:2 FP2\na.org:1 FP3\n");
    EXPECT_EQ(pinLookup(file, "b.org", 2), "FP2");
    EXPECT_TRUE(pinKnown(file, "FP3"));
    EXPECT_FALSE(pinKnown(file, "FP1"));
    EXPECT_FALSE(pinKnown(file, ""));
    EXPECT_EQ(pinRemove(file, "a.org", 1), "b.org:2 FP2\n");  // only its own line goes
    EXPECT_EQ(pinRemove(file, "a.org", 10), file);
    EXPECT_EQ(pinRemove("", "a.org", 1), "");
}
