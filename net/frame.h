// Frame length rule and an incremental frame reader for non-blocking streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

constexpr uint32_t kMaxFrameBody = 0x1000000;  // 16 MiB

inline uint32_t readBe32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// A body length is acceptable when 1 <= n <= 16 MiB.
inline bool frameLengthOk(uint32_t n) { return n >= 1 && n <= kMaxFrameBody; }

// Collects bytes as they arrive and hands out whole frame bodies. The body buffer grows with
// the bytes actually received, never to the announced length up front; it grows by realloc,
// which can extend a large block in place instead of copying it (a 16 MiB frame trickling in
// must not stall its reader on copies of the part already received).
struct FrameReader {
    enum class Result { NeedMore, Frame, BadLength };

    // Consumes bytes from `in` (advancing it) until one frame body is complete or `in` is
    // used up. On Frame, `body()` holds the body until the next call. BadLength also when
    // memory for the body cannot be had.
    Result feed(std::string_view& in);
    std::string_view body() const { return {buf.get(), size}; }
    bool midFrame() const { return have > 0 || inBody; }
    size_t capacity() const { return cap; }

private:
    struct Free {
        void operator()(char* p) const { std::free(p); }
    };
    unsigned char head[4] = {};
    size_t have = 0;      // bytes of the length prefix seen
    uint32_t need = 0;    // body length once the prefix is complete
    bool inBody = false;
    std::unique_ptr<char, Free> buf;
    size_t size = 0, cap = 0;
};
