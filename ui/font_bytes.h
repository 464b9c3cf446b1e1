// Big-endian reads from a font table that note a read past the end (ok becomes false and 0 is
// returned) instead of making it: font tables are outside input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct FontBytes {
    std::string_view data;
    bool ok = true;

    bool has(size_t at, size_t count) const { return at <= data.size() && count <= data.size() - at; }
    std::uint32_t u8(size_t at) {
        if (!has(at, 1)) return ok = false, 0;
        return std::uint8_t(data[at]);
    }
    std::uint32_t u16(size_t at) {
        if (!has(at, 2)) return ok = false, 0;
        return std::uint32_t(std::uint8_t(data[at])) << 8 | std::uint8_t(data[at + 1]);
    }
    std::uint32_t u32(size_t at) { return u16(at) << 16 | u16(at + 2); }
    int s16(size_t at) { return int(std::int16_t(std::uint16_t(u16(at)))); }
};
