// Whole-file reads and crash-safe whole-file writes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// Reads the file; false when it is missing, unreadable or larger than `maxBytes`.
bool readFile(const std::filesystem::path& path, std::string& out, size_t maxBytes = 1u << 20);

// Writes to a temporary file in the same folder and moves it over `path`, so a crash
// leaves either the old or the new content, never an empty file.
bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes);

enum class NewFileResult { Written, Exists, Failed };

// Creates `path` only when nothing is there yet (never replacing a file) and writes the bytes;
// a write that fails halfway removes the file again.
NewFileResult writeNewFile(const std::filesystem::path& path, std::string_view bytes);
