// The per-user data folder: %APPDATA%\Parlenza, or the relative folder "Parlenza" when
// APPDATA is missing or 260 characters or longer. Created on every call (errors ignored).
#pragma once

#include <filesystem>

std::filesystem::path dataDir();
