/*
 * Writes a session's server record as "host:port\n" and compares a stored record with host and
 * port, ignoring trailing newlines, carriage returns and spaces.
 */
#include "session/session_store.h"

std::string sessionServerLine(const std::string& host, int port) {
    return host + ":" + std::to_string(port) + "\n";
}

bool sessionServerMatches(std::string_view record, const std::string& host, int port) {
    while (!record.empty() && (record.back() == '\n' || record.back() == '\r' || record.back() == ' '))
        record.remove_suffix(1);
    if (record.empty()) return true;  // stored before servers were recorded
    std::string want = sessionServerLine(host, port);
    want.pop_back();
    return record == want;
}
