// WebSocket frames: the three length forms, masking, and parsing of partial and hostile input.
#include <gtest/gtest.h>

#include "net/ws_frame.h"

namespace {

const unsigned char kMask[4] = {0x11, 0x22, 0x33, 0x44};

std::string bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s.push_back(char(b));
    return s;
}

TEST(WsFrame, ClientFramesAreMaskedWithTheShortestLengthForm) {
    // 3 bytes: 82 83, mask, payload XOR mask.
    EXPECT_EQ(wsEncodeFrame(WsBinary, "abc", kMask),
              bytes({0x82, 0x83, 0x11, 0x22, 0x33, 0x44, 'a' ^ 0x11, 'b' ^ 0x22, 'c' ^ 0x33}));
    const std::string mid = wsEncodeFrame(WsBinary, std::string(300, 'x'), kMask);
    EXPECT_EQ(mid.substr(0, 4), bytes({0x82, 0xFE, 0x01, 0x2C}));
    EXPECT_EQ(mid.size(), 4u + 4 + 300);
    const std::string big = wsEncodeFrame(WsBinary, std::string(70000, 'x'), kMask);
    EXPECT_EQ(big.substr(0, 10), bytes({0x82, 0xFF, 0, 0, 0, 0, 0, 0x01, 0x11, 0x70}));
    EXPECT_EQ(big.size(), 10u + 4 + 70000);
    // Boundaries of the forms: 125 short, 126 and 65535 two-byte, 65536 eight-byte.
    EXPECT_EQ(uint8_t(wsEncodeFrame(WsBinary, std::string(125, 'x'), nullptr)[1]), 125);
    EXPECT_EQ(uint8_t(wsEncodeFrame(WsBinary, std::string(126, 'x'), nullptr)[1]), 126);
    EXPECT_EQ(uint8_t(wsEncodeFrame(WsBinary, std::string(65535, 'x'), nullptr)[1]), 126);
    EXPECT_EQ(uint8_t(wsEncodeFrame(WsBinary, std::string(65536, 'x'), nullptr)[1]), 127);
    // Server frames carry no mask.
    EXPECT_EQ(wsEncodeFrame(WsClose, "", nullptr), bytes({0x88, 0x00}));
}

TEST(WsFrame, RoundTripsEveryLengthFormMaskedAndNot) {
    for (size_t n : {0u, 1u, 125u, 126u, 65535u, 65536u, 200000u}) {
        std::string payload(n, '\0');
        for (size_t i = 0; i < n; ++i) payload[i] = char(i * 7);
        for (const unsigned char* mask : {kMask, static_cast<const unsigned char*>(nullptr)}) {
            const std::string wire = wsEncodeFrame(WsText, payload, mask);
            WsFrame f;
            size_t used = 0;
            ASSERT_EQ(wsParseFrame(wire + "tail", f, used), WsParse::Frame) << n;
            EXPECT_EQ(used, wire.size());
            EXPECT_EQ(f.opcode, WsText);
            EXPECT_TRUE(f.fin);
            EXPECT_EQ(f.masked, mask != nullptr);
            EXPECT_EQ(f.payload, payload);
            // Every proper prefix is incomplete, never a frame or an error.
            for (size_t cut : {size_t(0), size_t(1), wire.size() / 2, wire.size() - 1}) {
                if (cut >= wire.size()) continue;
                EXPECT_EQ(wsParseFrame(std::string_view(wire).substr(0, cut), f, used), WsParse::NeedMore)
                    << n << " cut " << cut;
            }
        }
    }
}

TEST(WsFrame, HostileLengths) {
    WsFrame f;
    size_t used = 0;
    // 64 MiB exactly is allowed (incomplete here); one byte more ends the stream at once.
    EXPECT_EQ(wsParseFrame(bytes({0x82, 0x7F, 0, 0, 0, 0, 0x04, 0, 0, 0}), f, used), WsParse::NeedMore);
    EXPECT_EQ(wsParseFrame(bytes({0x82, 0x7F, 0, 0, 0, 0, 0x04, 0, 0, 1}), f, used), WsParse::TooLong);
    EXPECT_EQ(wsParseFrame(bytes({0x82, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), f, used),
              WsParse::TooLong);
    // A fragment without FIN keeps its opcode and flag.
    ASSERT_EQ(wsParseFrame(bytes({0x00, 0x02, 'h', 'i'}), f, used), WsParse::Frame);
    EXPECT_EQ(f.opcode, WsCont);
    EXPECT_FALSE(f.fin);
    EXPECT_EQ(f.payload, "hi");
}

}  // namespace
