// The Terms of Service and Privacy Policy shown in the terms dialog: plain text, LF line ends.
#pragma once

#include <string_view>

std::string_view termsDocument();
