/*
 * Parses the server's command line into Options. The data, bind, port, web-port and idle-timeout
 * options are handled here; account, file and message options are recognised and parsed by their
 * own helpers, which also contribute to the usage text. Each option takes a value, either inline
 * after '=' or as the next argument.
 */
#include "server/options.h"

#include <charconv>

bool parseIntOption(const std::string& s, int lo, int hi, int& out) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be consumed, so "80x", "" and " 80" fail. A leading '+' also fails,
    // because from_chars does not accept it.
    if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

const char* usageText() {
    // Built once; because it is static, the returned pointer stays valid for the program's life.
    static const std::string text = std::string(
           "usage: parlenza-server [options]\n"
           "  --data DIR           data folder (default ./parlenza-data)\n"
           "  --bind ADDR          address to listen on (default 0.0.0.0)\n"
           "  --port N             packet port, TLS 1.3 (default 47555; 0 picks a free port)\n"
           "  --ws-port N          web route port (default 443; 0 turns it off; the packet\n"
           "                       port's number, or \"same\", shares that port; \"any\" picks\n"
           "                       a free port)\n"
           "  --idle-timeout S     close connections silent for S seconds (default 90)\n"
           "  --help               show this text\n") + accountUsageText() +
           fileUsageText() + messageUsageText();
    return text.c_str();
}

ParseResult parseOptions(const std::vector<std::string>& args, Options& opt, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        bool inlineValue = false;
        // Only arguments starting with "--" are split: "--port=80" gives the name "--port" and the
        // value "80".
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
            inlineValue = true;
        }
        // Help wins over anything later on the line, but an error found in an earlier argument has
        // already returned.
        if (name == "--help" || name == "-h") return ParseResult::Help;
        const bool known = name == "--data" || name == "--bind" || name == "--port" ||
                           name == "--ws-port" || name == "--idle-timeout" || isAccountOption(name) ||
                           isFileOption(name) || isMessageOption(name);
        if (!known) {
            error = "unknown argument: " + args[i];
            return ParseResult::Error;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return ParseResult::Error;
            }
            // The next argument is taken as the value even when it looks like an option: "--data
            // --port" sets the data folder to "--port".
            value = args[++i];
        }
        bool ok = true;
        // The comma operator evaluates ok first, then assigns. An empty value is still stored, but
        // ok is false, so parsing fails.
        if (name == "--data") ok = !value.empty(), opt.dataDir = value;
        else if (name == "--bind") ok = !value.empty(), opt.bind = value;
        else if (name == "--port") ok = parseIntOption(value, 0, 65535, opt.port);
        else if (name == "--ws-port" && value == "any") opt.wsPort = kWsPortAny;
        else if (name == "--ws-port" && value == "same") opt.wsPort = kWsPortSame;
        else if (name == "--ws-port") ok = parseIntOption(value, 0, 65535, opt.wsPort);
        else if (name == "--idle-timeout") ok = parseIntOption(value, 1, 86400, opt.idleTimeout);
        else if (isFileOption(name)) ok = parseFileOption(name, value, opt.files);
        else if (isMessageOption(name)) ok = parseMessageOption(name, value, opt.messages);
        else ok = parseAccountOption(name, value, opt.acct);
        if (!ok) {
            error = "bad value for " + name + ": " + value;
            return ParseResult::Error;
        }
    }
    return ParseResult::Run;
}
