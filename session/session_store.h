// session.dat: the resume token protected for the current Windows user, and beside it the
// server it belongs to, so a token is only ever offered to the server that issued it.
#pragma once

#include <string>
#include <string_view>

// The stored token if it belongs to host:port (a token stored without a server record counts
// as belonging); empty when there is none or it cannot be decrypted.
std::string loadSessionToken(const std::string& host, int port);

// Writes the token and its server; an empty token deletes both files. Failures are ignored.
void saveSessionToken(const std::string& token, const std::string& host, int port);

// The server record's content, and whether it names host:port (portable, tested natively).
std::string sessionServerLine(const std::string& host, int port);
bool sessionServerMatches(std::string_view record, const std::string& host, int port);
