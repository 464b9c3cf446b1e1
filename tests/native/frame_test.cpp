// Frame reading: the length rule and reassembly of frames from arbitrarily split input.
#include "net/frame.h"
#include "net/pkt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Four-byte big-endian length, e.g. prefix(1) is bytes 00 00 00 01.
std::string prefix(uint32_t n) {
    return {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
}

// A few frames of different shapes, and their bodies in order.
struct Stream {
    std::string bytes;
    std::vector<std::string> bodies;
};

// Mixes empty-bodied pings, a hello, a hand-built 1-byte frame "Z" (the smallest legal length) and
// a message with 300 bytes of content, so frames differ widely in size.
Stream sampleStream() {
    Stream s;
    Pkt hello("hello");
    hello.set("client", "Parlenza/2.0").set("ver", "9");
    Pkt msg("msg");
    msg.set("content", std::string(300, 'm')).set("mid", int64_t(42));
    const std::string frames[] = {encodePkt(Pkt("ping")), encodePkt(hello), prefix(1) + "Z",
                                  encodePkt(msg), encodePkt(Pkt("ping"))};
    for (const auto& f : frames) {
        s.bytes += f;
        // The body is the frame without its 4-byte prefix.
        s.bodies.push_back(f.substr(4));
    }
    return s;
}

// Feeds `bytes` in pieces of `chunk` bytes and collects every frame body.
std::vector<std::string> readAll(const std::string& bytes, size_t chunk, bool& bad, bool& mid) {
    FrameReader r;
    std::vector<std::string> out;
    bad = false;
    // Feeding stops after BadLength, since the stream cannot be resynchronised.
    for (size_t at = 0; at < bytes.size() && !bad; at += chunk) {
        std::string_view in = std::string_view(bytes).substr(at, chunk);
        while (!in.empty()) {
            const auto res = r.feed(in);
            if (res == FrameReader::Result::Frame) {
                out.emplace_back(r.body());
            } else if (res == FrameReader::Result::BadLength) {
                bad = true;
                break;
            } else {
                EXPECT_TRUE(in.empty()) << "NeedMore with input left";
                break;
            }
        }
    }
    mid = r.midFrame();
    return out;
}

}  // namespace

TEST(Frame, LengthRuleAndBigEndianPrefix) {
    // Allowed lengths run from 1 to 16777216 (2^24) inclusive; zero and anything larger are
    // refused.
    EXPECT_FALSE(frameLengthOk(0));
    EXPECT_TRUE(frameLengthOk(1));
    EXPECT_TRUE(frameLengthOk(16777216));
    EXPECT_FALSE(frameLengthOk(16777217));
    EXPECT_FALSE(frameLengthOk(0xFFFFFFFF));

    const unsigned char a[] = {0x01, 0x02, 0x03, 0x04};
    const unsigned char b[] = {0xFF, 0x80, 0x00, 0x7F};
    EXPECT_EQ(readBe32(a), 0x01020304u);
    EXPECT_EQ(readBe32(b), 0xFF80007Fu);
}

TEST(FrameReader, RefusesBadLengthRightAfterPrefix) {
    for (uint32_t n : {0u, 16777217u, 0x80000000u, 0xFFFFFFFFu}) {
        const std::string bytes = prefix(n) + "body bytes";
        // Prefix split in two feeds: the second one stops after exactly two bytes.
        FrameReader r;
        std::string_view in = std::string_view(bytes).substr(0, 2);
        EXPECT_EQ(r.feed(in), FrameReader::Result::NeedMore) << n;
        in = std::string_view(bytes).substr(2);
        EXPECT_EQ(r.feed(in), FrameReader::Result::BadLength) << n;
        // BadLength comes as soon as the fourth prefix byte is read, so the body stays unconsumed.
        EXPECT_EQ(in, "body bytes") << "no body byte may be consumed, n=" << n;
    }
}

TEST(FrameReader, AcceptsLargestFrameWithoutReservingItUpFront) {
    const uint32_t n = 16777216;
    FrameReader r;
    std::string head = prefix(n) + "abc";
    std::string_view in = head;
    EXPECT_EQ(r.feed(in), FrameReader::Result::NeedMore);
    EXPECT_TRUE(in.empty());
    EXPECT_TRUE(r.midFrame());
    // A peer announcing 16 MiB and sending three bytes must not cost 16 MiB.
    EXPECT_LT(r.capacity(), size_t(1) << 20);

    const std::string chunk(1 << 20, 'x');
    // Three body bytes already came with the prefix.
    size_t left = n - 3;
    FrameReader::Result res = FrameReader::Result::NeedMore;
    while (left > 0) {
        // Feeds 1 MiB pieces, with a shorter last one so the total is exactly n.
        std::string_view piece = std::string_view(chunk).substr(0, std::min(left, chunk.size()));
        left -= piece.size();
        res = r.feed(piece);
        // Every piece must be consumed whole, since the frame completes only with the last byte.
        EXPECT_TRUE(piece.empty());
    }
    ASSERT_EQ(res, FrameReader::Result::Frame);
    EXPECT_EQ(r.body().size(), n);
    // The first three body bytes are "abc" and then the first 'x' of the chunks.
    EXPECT_EQ(r.body().substr(0, 4), "abcx");
    EXPECT_FALSE(r.midFrame());
}

TEST(FrameReader, SmallestFrameAndIdleState) {
    FrameReader r;
    EXPECT_FALSE(r.midFrame());
    std::string_view empty;
    // Empty input gives NeedMore and leaves the reader idle.
    EXPECT_EQ(r.feed(empty), FrameReader::Result::NeedMore);
    EXPECT_FALSE(r.midFrame());

    const std::string bytes = prefix(1) + "Q";
    std::string_view in = std::string_view(bytes).substr(0, 1);
    // A single prefix byte already puts the reader mid-frame.
    EXPECT_EQ(r.feed(in), FrameReader::Result::NeedMore);
    EXPECT_TRUE(r.midFrame());
    in = std::string_view(bytes).substr(1);
    ASSERT_EQ(r.feed(in), FrameReader::Result::Frame);
    EXPECT_EQ(r.body(), "Q");
    EXPECT_FALSE(r.midFrame());
}

TEST(FrameReader, SeveralFramesInOneFeedComeOutOneByOne) {
    const Stream s = sampleStream();
    FrameReader r;
    std::string_view in = s.bytes;
    size_t consumed = 0;
    for (const auto& body : s.bodies) {
        // One call with the whole stream yields one frame at a time, with the rest left in `in`.
        ASSERT_EQ(r.feed(in), FrameReader::Result::Frame);
        EXPECT_EQ(r.body(), body);
        consumed += 4 + body.size();
        EXPECT_EQ(in.size(), s.bytes.size() - consumed) << "must stop at the frame's end";
    }
    EXPECT_TRUE(in.empty());
    EXPECT_EQ(r.feed(in), FrameReader::Result::NeedMore);
}

TEST(FrameReader, AnySplitGivesTheSameFrames) {
    const Stream s = sampleStream();
    // Tries every chunk size from 1 to the stream length, so splits land inside prefixes and
    // inside bodies.
    for (size_t chunk = 1; chunk <= s.bytes.size(); ++chunk) {
        bool bad = false, mid = true;
        const auto got = readAll(s.bytes, chunk, bad, mid);
        EXPECT_FALSE(bad) << "chunk " << chunk;
        EXPECT_FALSE(mid) << "chunk " << chunk;
        ASSERT_EQ(got, s.bodies) << "chunk " << chunk;
    }
    // Frames decode after reassembly byte by byte.
    bool bad = false, mid = true;
    const auto got = readAll(s.bytes, 1, bad, mid);
    ASSERT_EQ(got.size(), 5u);
    const auto hello = decodePkt(got[1]);
    ASSERT_TRUE(hello.has_value());
    EXPECT_EQ(hello->type, "hello");
    EXPECT_EQ(hello->get("client"), "Parlenza/2.0");
}

TEST(FrameReader, TruncatedStreamStaysMidFrame) {
    const Stream s = sampleStream();
    // Dropping the last byte leaves the final ping incomplete.
    const std::string cut = s.bytes.substr(0, s.bytes.size() - 1);
    bool bad = false, mid = false;
    const auto got = readAll(cut, 7, bad, mid);
    EXPECT_FALSE(bad);
    EXPECT_TRUE(mid);
    // Every frame but the last comes out.
    EXPECT_EQ(got.size(), s.bodies.size() - 1);
}

TEST(FrameReader, BadLengthAfterGoodFrames) {
    const Stream s = sampleStream();
    // A zero length between two copies: the first copy's frames come out, then BadLength stops
    // reading before the second.
    const std::string bytes = s.bytes + prefix(0) + s.bytes;
    bool bad = false, mid = false;
    const auto got = readAll(bytes, 3, bad, mid);
    EXPECT_TRUE(bad);
    EXPECT_EQ(got, s.bodies);
}
