// Breaks a text without spaces, such as a certificate fingerprint "AB:CD:...", into lines
// after its separators, so that every line passes `fits` where possible.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

// Greedy: each line takes as many separator-ended groups as still fit; a single group that
// does not fit alone stands on a line of its own. An empty text gives no lines.
std::vector<std::string_view> wrapGroups(std::string_view text, char separator,
                                         const std::function<bool(std::string_view line)>& fits);
