// Settings of the message part of the server (command-line options).
#pragma once

#include <string>

struct MessageOptions {
    int limitMessages = 10;  // messages (and edits) an account may send per 5 seconds (0: no limit)
    int historyPage = 50;    // messages per "history" page
};

bool isMessageOption(const std::string& name);
// Sets the option from its text value; false when the value is not acceptable.
bool parseMessageOption(const std::string& name, const std::string& value, MessageOptions& o);
const char* messageUsageText();
