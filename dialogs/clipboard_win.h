// Putting text on the clipboard. A secret (the two-factor key, recovery codes) also carries the
// registered formats that keep clipboard history, cloud sync and clipboard monitors away from it.
#pragma once

#include <string_view>

// UTF-8 text; false when the clipboard could not be opened or filled.
bool copyText(std::string_view utf8, bool secret = false);
