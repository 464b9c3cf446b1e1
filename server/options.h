// Command line of parlenza-server.
#pragma once

#include <string>
#include <vector>

#include "server/accounts/account_options.h"
#include "server/files/file_options.h"
#include "server/messages/message_options.h"

constexpr int kWsPortAny = -1;   // "--ws-port any": a free port (tests)
constexpr int kWsPortSame = -2;  // "--ws-port same": share the packet port

struct Options {
    std::string dataDir = "./parlenza-data";
    std::string bind = "0.0.0.0";
    int port = 47555;        // 0 picks a free port (tests)
    int wsPort = 443;        // 0 turns the web route off; or kWsPortAny, kWsPortSame
    int idleTimeout = 90;    // seconds without any received byte before a connection is closed
    AccountOptions acct;
    FileOptions files;
    MessageOptions messages;
};

// The web route shares the packet port's listener.
inline bool webSharesPort(const Options& o) {
    return o.wsPort == kWsPortSame || (o.wsPort != 0 && o.wsPort == o.port);
}

enum class ParseResult { Run, Help, Error };

// Fills `opt` from argv; on Error, `error` says what was wrong.
ParseResult parseOptions(const std::vector<std::string>& args, Options& opt, std::string& error);

const char* usageText();

// Whole text as a decimal int within lo..hi; false otherwise.
bool parseIntOption(const std::string& text, int lo, int hi, int& out);
