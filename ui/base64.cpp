/*
 * Decodes Base64 through a 256-entry table, built at compile time, that maps each alphabet byte to
 * its 6-bit value and every other byte, "=" included, to kBad. base64Decode checks length and
 * output size first, then packs each group of four characters into 24 bits and emits three bytes,
 * fewer in a padded final group.
 */
#include "ui/base64.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::uint8_t kBad = 0xFF;

constexpr std::array<std::uint8_t, 256> makeTable() {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t) v = kBad;
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) t[std::uint8_t(alphabet[i])] = std::uint8_t(i);
    return t;
}

constexpr std::array<std::uint8_t, 256> kTable = makeTable();

}  // namespace

std::optional<std::string> base64Decode(std::string_view text, std::size_t maxBytes) {
    if (text.size() % 4 != 0) return std::nullopt;
    if (text.empty()) return std::string();
    // Only the last two characters decide pad, so an "=" earlier is a bad character and the loop
    // rejects it.
    const std::size_t pad = text.back() != '=' ? 0 : text[text.size() - 2] == '=' ? 2 : 1;
    const std::size_t size = text.size() / 4 * 3 - pad;
    if (size > maxBytes) return std::nullopt;

    std::string out;
    out.reserve(size);
    const std::size_t groups = text.size() / 4;
    for (std::size_t g = 0; g < groups; ++g) {
        const bool last = g + 1 == groups;
        std::uint32_t bits = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const std::uint8_t v = kTable[std::uint8_t(text[g * 4 + k])];
            // The only "=" allowed are the final `pad` characters, already counted.
            if (v == kBad && !(last && k >= 4 - pad)) return std::nullopt;
            bits = bits << 6 | (v == kBad ? 0 : v);
        }
        const std::size_t n = last ? 3 - pad : 3;
        // The bits under the padding must be zero, so each text has one meaning.
        if (last && pad > 0 && (bits & ((1u << (8 * pad)) - 1)) != 0) return std::nullopt;
        for (std::size_t k = 0; k < n; ++k) out.push_back(char(bits >> (16 - 8 * k) & 0xFF));
    }
    return out;
}
