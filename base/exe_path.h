// Where the running executable lives (Windows).
#pragma once

#include <string>

// Full path of the running executable, read whatever its length; empty when unreadable.
std::wstring exePath();
// The folder part of a path (without the last backslash); "." when it has none.
std::wstring folderOf(const std::wstring& path);
