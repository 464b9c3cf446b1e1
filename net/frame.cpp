#include "net/frame.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr size_t kKeptCapacity = 64 * 1024;  // kept between frames; a larger buffer goes
}

FrameReader::Result FrameReader::feed(std::string_view& in) {
    if (!inBody) {
        while (have < 4 && !in.empty()) {
            head[have++] = static_cast<unsigned char>(in.front());
            in.remove_prefix(1);
        }
        if (have < 4) return Result::NeedMore;
        need = readBe32(head);
        if (!frameLengthOk(need)) return Result::BadLength;
        inBody = true;
        size = 0;
        if (cap > kKeptCapacity) {
            buf.reset();
            cap = 0;
        }
    }
    const size_t take = std::min<size_t>(need - size, in.size());
    if (size + take > cap) {
        // Double, but never past the announced length.
        const size_t grown = std::min<size_t>(need, std::max({size + take, cap * 2, size_t(256)}));
        char* p = static_cast<char*>(std::realloc(buf.get(), grown));
        if (!p) return Result::BadLength;
        (void)buf.release();
        buf.reset(p);
        cap = grown;
    }
    if (take) std::memcpy(buf.get() + size, in.data(), take);
    size += take;
    in.remove_prefix(take);
    if (size < need) return Result::NeedMore;
    inBody = false;
    have = 0;
    return Result::Frame;
}
