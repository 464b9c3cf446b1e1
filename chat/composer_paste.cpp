// Where a picture pasted into the composer is saved before it is attached.
#include <cstdio>
#include <system_error>

#include "base/files.h"
#include "chat/composer.h"

std::string screenshotStem(const std::tm& t) {
    char name[96];
    std::snprintf(name, sizeof name, "screenshot-%04d%02d%02d-%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return name;
}

std::optional<std::filesystem::path> saveScreenshot(const std::filesystem::path& tempDir, const std::tm& local,
                                                    std::string_view png) {
    const std::filesystem::path folder = tempDir / "Parlenza";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) return std::nullopt;
    const std::string stem = screenshotStem(local);
    // Two pastes within one second share the time: the later ones get "-2", "-3"...
    for (int n = 1; n <= 100; ++n) {
        const std::string name = stem + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".png";
        const std::filesystem::path path = folder / name;
        switch (writeNewFile(path, png)) {
        case NewFileResult::Written: return path;
        case NewFileResult::Exists: continue;
        case NewFileResult::Failed: return std::nullopt;
        }
    }
    return std::nullopt;
}
