/*
 * Parses the message settings from the command line. A table pairs each option name with the
 * MessageOptions field it sets, as a pointer to member, and with its allowed bounds. Both lookup
 * functions scan that table.
 */
#include "server/messages/message_options.h"

#include "server/options.h"

namespace {

struct IntOption {
    const char* name;
    int MessageOptions::*field;
    int lo, hi;
};

constexpr IntOption kInts[] = {
    {"--limit-messages", &MessageOptions::limitMessages, 0, 100000},
    {"--history-page", &MessageOptions::historyPage, 1, 500},
};

}  // namespace

bool isMessageOption(const std::string& name) {
    for (const IntOption& o : kInts)
        if (name == o.name) return true;
    return false;
}

bool parseMessageOption(const std::string& name, const std::string& value, MessageOptions& o) {
    for (const IntOption& i : kInts)
        if (name == i.name) return parseIntOption(value, i.lo, i.hi, o.*i.field);
    return false;
}

const char* messageUsageText() {
    return "  --limit-messages N   messages and edits an account may send per 5 seconds (default 10;\n"
           "                       0: no limit)\n"
           "  --history-page N     messages per history page (default 50)\n";
}
