/*
 * Checks option parsing: its defaults, explicit values given as "--name value" or "--name=value",
 * refused arguments, a help request, the server binary's exit codes, and the words that --ws-port
 * accepts. The last test also checks webSharesPort, which tells whether the web port is the same
 * as the main port.
 */
#include <gtest/gtest.h>

#include "server/options.h"
#include "tests/support/server_process.h"

TEST(ServerOptions, ParsesValuesAndDefaults) {
    Options o;
    std::string err;
    // With no arguments parsing succeeds and every option keeps its default.
    ASSERT_EQ(parseOptions({}, o, err), ParseResult::Run);
    EXPECT_EQ(o.dataDir, "./parlenza-data");
    EXPECT_EQ(o.bind, "0.0.0.0");
    EXPECT_EQ(o.port, 47555);
    EXPECT_EQ(o.wsPort, 443);

    // Both forms are accepted, and a web port of 0 is valid here.
    ASSERT_EQ(parseOptions({"--data", "/x", "--bind", "::1", "--port", "1", "--ws-port=0",
                            "--idle-timeout", "5"}, o, err), ParseResult::Run);
    EXPECT_EQ(o.dataDir, "/x");
    EXPECT_EQ(o.bind, "::1");
    EXPECT_EQ(o.port, 1);
    EXPECT_EQ(o.wsPort, 0);
    EXPECT_EQ(o.idleTimeout, 5);
}

TEST(ServerOptions, RefusesBadArguments) {
    // Unknown flags, missing, empty, out-of-range or partly numeric values, an idle timeout of 0
    // and a stray word are each refused with a message.
    const std::vector<std::vector<std::string>> bad = {
        {"--frobnicate"}, {"--port"}, {"--port", "65536"}, {"--port", "-1"}, {"--port", "12x"},
        {"--ws-port", ""}, {"--data", ""}, {"--idle-timeout", "0"}, {"stray"},
    };
    for (const auto& args : bad) {
        Options o;
        std::string err;
        EXPECT_EQ(parseOptions(args, o, err), ParseResult::Error) << args[0];
        EXPECT_FALSE(err.empty());
    }
    Options o;
    std::string err;
    // --help wins even after valid options.
    EXPECT_EQ(parseOptions({"--port", "1", "--help"}, o, err), ParseResult::Help);
}

TEST(ServerOptions, ProcessExitCodes) {
    std::string out;
    // An unknown argument exits with 2 and prints the usage.
    EXPECT_EQ(runServerBinary({"--nope"}, out), 2);
    EXPECT_NE(out.find("unknown argument: --nope"), std::string::npos) << out;
    EXPECT_NE(out.find("usage: parlenza-server"), std::string::npos);
    out.clear();
    EXPECT_EQ(runServerBinary({"--help"}, out), 0);
    EXPECT_NE(out.find("--ws-port N"), std::string::npos) << out;
}

TEST(ServerOptions, WebPortWordsAndSharing) {
    struct Case { std::vector<std::string> args; int wsPort; bool shared; };
    // The web port counts as shared when it equals the main port or is "same"; when both are 0 it
    // does not.
    const Case cases[] = {
        {{}, 443, false},
        {{"--ws-port", "any"}, kWsPortAny, false},
        {{"--ws-port=same"}, kWsPortSame, true},
        {{"--port", "443"}, 443, true},
        {{"--ws-port", "47555"}, 47555, true},
        {{"--port", "0", "--ws-port", "0"}, 0, false},
    };
    for (const auto& k : cases) {
        Options o;
        std::string err;
        ASSERT_EQ(parseOptions(k.args, o, err), ParseResult::Run) << err;
        EXPECT_EQ(o.wsPort, k.wsPort);
        EXPECT_EQ(webSharesPort(o), k.shared) << o.port << " " << o.wsPort;
    }
    Options o;
    std::string err;
    // The words are case-sensitive: "ANY" is refused.
    EXPECT_EQ(parseOptions({"--ws-port", "ANY"}, o, err), ParseResult::Error);
}
