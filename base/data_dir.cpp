/*
 * Picks the data folder from APPDATA and creates it, along with any missing parents, on every
 * call; a failed creation is not reported, so callers still get the path.
 */
#include "base/data_dir.h"

#include <cstdlib>
#include <string>
#include <system_error>

std::filesystem::path dataDir() {
    std::filesystem::path dir = "Parlenza";
#ifdef _WIN32
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (appData && *appData && std::wstring(appData).size() < 260) dir = std::filesystem::path(appData) / L"Parlenza";
#else
    const char* appData = std::getenv("APPDATA");
    if (appData && *appData && std::string(appData).size() < 260) dir = std::filesystem::path(appData) / "Parlenza";
#endif
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}
