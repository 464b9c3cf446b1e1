// Helpers for tests of the account flows against the real server: the mail folder,
// authenticator codes from oathtool, and the packets of each step.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "net/pkt.h"
#include "tests/support/tls_client.h"

// The mails the server writes to DATA/mail, read in the order they appear.
struct MailBox {
    std::string dir;
    std::set<std::string> seen;
    // The whole text of the next mail to `to` (ignoring case) not returned before; empty
    // when there is none.
    std::string next(const std::string& to);
    // Mails not returned before, to anyone.
    int unread();
};

// The 6-digit code in a mail's body; empty when there is none.
std::string codeIn(const std::string& mail);

// The authenticator code for `unixTime`, computed by oathtool; empty on failure.
std::string oathtoolCode(const std::string& base32Secret, int64_t unixTime);
// The same code computed here (RFC 6238: HMAC-SHA1, 30-second steps, 6 digits), for places
// where oathtool cannot run (under Wine); empty for a bad secret.
std::string computeTotp(const std::string& base32Secret, int64_t unixTime);
// Sleeps while the current 30-second step has less than 5 seconds left, so codes computed
// now stay current for the next few requests.
void waitForFreshTotpStep();

// The next packet, or a packet of type "(nothing)" after the time-out.
Pkt nextPkt(TlsClient& c, int timeoutMs = 15000);

Pkt loginPkt(const std::string& id, const std::string& password);
Pkt registerPkt(const std::string& username, const std::string& email, const std::string& password);
Pkt pkt(const char* type, std::initializer_list<std::pair<const char*, std::string>> fields);
