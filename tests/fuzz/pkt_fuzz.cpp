// libFuzzer target for the packet decoder and the frame reader.
//
// 1. The input as a frame body: whatever decodes and fits the encoder's limits must encode to a
//    frame whose prefix is its body length and whose body decodes to the same packet.
// 2. The input as a byte stream: a FrameReader fed in small chunks must yield exactly the frames
//    (and the length refusal) that a straightforward whole-buffer parse finds.
#include "net/frame.h"
#include "net/pkt.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

#define PZ_CHECK(cond)                  \
    do {                                \
        if (!(cond)) __builtin_trap();  \
    } while (0)

bool withinEncoderLimits(const Pkt& p) {
    if (p.type.size() > kMaxTypeLen || p.records.size() > kMaxRecords) return false;
    for (const auto& rec : p.records) {
        if (rec.size() > kMaxFields) return false;
        for (const auto& [k, v] : rec)
            if (k.size() > kMaxKeyLen) return false;
    }
    return true;
}

void checkRoundTrip(std::string_view body) {
    const auto p = decodePkt(body);
    if (!p || !withinEncoderLimits(*p)) return;
    const std::string frame = encodePkt(*p);
    PZ_CHECK(frame.size() >= 5);
    PZ_CHECK(readBe32(reinterpret_cast<const unsigned char*>(frame.data())) == frame.size() - 4);
    const auto again = decodePkt(std::string_view(frame).substr(4));
    PZ_CHECK(again.has_value());
    PZ_CHECK(again->type == p->type);
    PZ_CHECK(again->records == p->records);
    // Encoding is stable: the decoded copy encodes to the same bytes.
    PZ_CHECK(encodePkt(*again) == frame);
}

struct Parsed {
    std::vector<std::string> bodies;
    bool bad = false;
};

// Reference: walk the whole buffer at once.
Parsed parseWhole(std::string_view s) {
    Parsed out;
    while (s.size() >= 4) {
        const uint32_t n = readBe32(reinterpret_cast<const unsigned char*>(s.data()));
        if (!frameLengthOk(n)) {
            out.bad = true;
            break;
        }
        if (s.size() - 4 < n) break;
        out.bodies.emplace_back(s.substr(4, n));
        s.remove_prefix(4 + size_t(n));
    }
    return out;
}

void checkFrameReader(std::string_view data) {
    if (data.empty()) return;
    // The first byte picks the chunk size pattern; the rest is the stream.
    const uint8_t seed = uint8_t(data[0]);
    std::string_view stream = data.substr(1);
    const Parsed want = parseWhole(stream);

    FrameReader reader;
    Parsed got;
    size_t at = 0;
    size_t step = 0;
    while (at < stream.size() && !got.bad) {
        const size_t chunk = 1 + ((seed + step * 7) % 17);
        ++step;
        std::string_view in = stream.substr(at, chunk);
        at += in.size();
        while (!in.empty()) {
            const auto res = reader.feed(in);
            if (res == FrameReader::Result::Frame) {
                PZ_CHECK(frameLengthOk(uint32_t(reader.body().size())));
                got.bodies.emplace_back(reader.body());
                checkRoundTrip(reader.body());
            } else if (res == FrameReader::Result::BadLength) {
                got.bad = true;
                break;
            } else {
                PZ_CHECK(in.empty());
            }
        }
    }
    PZ_CHECK(got.bad == want.bad);
    PZ_CHECK(got.bodies == want.bodies);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkRoundTrip(input);
    checkFrameReader(input);
    return 0;
}
