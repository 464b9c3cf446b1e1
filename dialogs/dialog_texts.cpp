/*
 * Builds, without drawing or Windows calls, the strings the small dialogs show or copy: the
 * grouped two-factor key, the recovery codes for the clipboard or a file, a deletion's preview
 * line and a byte-count caption.
 */
#include "dialogs/dialog_texts.h"

#include <cstdint>
#include <cstdio>

#include "dialogs/confirmations.h"

std::vector<std::string> keyLines(std::string_view key) {
    std::vector<std::string> lines;
    // Each line holds 16 characters, cut into groups of 4: an 18-character key ABCDEFGHIJKLMNOPQR
    // gives "ABCD EFGH IJKL MNOP" and "QR", and an empty key gives no lines.
    for (size_t i = 0; i < key.size(); i += 16) {
        const std::string_view chunk = key.substr(i, 16);
        std::string line;
        for (size_t g = 0; g < chunk.size(); g += 4) {
            if (!line.empty()) line += ' ';
            line += chunk.substr(g, 4);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string recoveryCodesClipboard(const std::vector<std::string>& codes) {
    std::string out;
    for (const auto& c : codes) {
        // The separator goes only between codes, so there is no trailing CR LF, unlike the file
        // form; no codes gives an empty string.
        if (!out.empty()) out += "\r\n";
        out += c;
    }
    return out;
}

std::string recoveryCodesFile(const std::vector<std::string>& codes) {
    std::string out = "Parlenza recovery codes\r\n\r\n";
    for (const auto& c : codes) out += c + "\r\n";
    return out;
}

std::string messagePreviewLine(std::string_view content, int attachmentCount) {
    std::string line(content);
    const std::string files = attachmentLine(attachmentCount);
    if (!files.empty()) line += (line.empty() ? "" : "  ") + files;
    return line;
}

std::string byteSizeText(int64_t bytes) {
    char buf[32];
    // Negative counts print as 0 B; 1536 prints as 1.5 KB.
    if (bytes < 1024) std::snprintf(buf, sizeof buf, "%lld B", static_cast<long long>(bytes < 0 ? 0 : bytes));
    else if (bytes < 1024 * 1024) std::snprintf(buf, sizeof buf, "%.1f KB", double(bytes) / 1024);
    else if (bytes < int64_t(1024) * 1024 * 1024) std::snprintf(buf, sizeof buf, "%.1f MB", double(bytes) / (1024 * 1024));
    else std::snprintf(buf, sizeof buf, "%.1f GB", double(bytes) / (1024.0 * 1024 * 1024));
    return buf;
}
