/*
 * Reads the executable's path into a buffer that grows as needed, and splits the folder off a
 * path.
 */
#include "base/exe_path.h"

#include <windows.h>

std::wstring exePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0) return {};
        // A path that does not fit returns the full buffer size, so any result below it fits; the
        // buffer doubles from 260 through 520 and upward until it reaches 66560.
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        // Cut off: the buffer was too small.
        if (path.size() >= 32768 * 2) return {};
        path.resize(path.size() * 2);
    }
}

std::wstring folderOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}
