// Texts the small dialogs show or copy, kept apart from painting so they are tested natively.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The two-factor key written out: groups of four characters separated by a space, four groups
// to a line.
std::vector<std::string> keyLines(std::string_view key);
// "Copy all": the recovery codes joined by CR LF.
std::string recoveryCodesClipboard(const std::vector<std::string>& codes);
// "Save file": a heading, an empty line, then one code per CR LF line.
std::string recoveryCodesFile(const std::vector<std::string>& codes);
// The preview line of a message deletion: its text, then "[n file]" / "[n files]" (two spaces
// between when both are there).
std::string messagePreviewLine(std::string_view content, int attachmentCount);
// A byte count for the image viewer's caption: "512 B", "1.5 KB", "2.0 MB".
std::string byteSizeText(int64_t bytes);
