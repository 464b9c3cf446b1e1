// Outgoing mail. Nothing goes over the network yet: each mail is written as one RFC 5322
// file in the mail folder, for the operator (or a test) to read.
#pragma once

#include <string>

// Writes the mail to a new file in `dir` (created owner-only when missing). Returns the
// file's path, or empty with `error` set. `to` must already be a checked address.
std::string writeMail(const std::string& dir, const std::string& to, const std::string& subject,
                      const std::string& body, std::string& error);
