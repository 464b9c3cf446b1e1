#include "net/frame.h"

#include <algorithm>

namespace {
constexpr size_t kKeptCapacity = 64 * 1024;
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
        buf.clear();
        if (buf.capacity() > kKeptCapacity) std::string().swap(buf);  // a large frame's memory goes with it
    }
    const size_t take = std::min<size_t>(need - buf.size(), in.size());
    buf.append(in.data(), take);
    in.remove_prefix(take);
    if (buf.size() < need) return Result::NeedMore;
    inBody = false;
    have = 0;
    return Result::Frame;
}
