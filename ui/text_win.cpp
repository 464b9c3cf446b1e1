/*
 * Converts between UTF-8 and UTF-16 in two passes: the first call only measures the output length,
 * and the second writes into a string of exactly that size.
 */
#include "ui/text_win.h"

#include <windows.h>

std::wstring wideText(std::string_view utf8) {
    if (utf8.empty()) return {};
    // A failed measure returns 0, which leaves the result empty rather than failing.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

std::string utf8Text(std::wstring_view text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}
