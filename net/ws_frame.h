// WebSocket frames (RFC 6455): encoding and incremental parsing, shared by the client's
// bridge and the server's web route.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr uint64_t kWsMaxPayload = 64ull << 20;  // larger 64-bit lengths end the stream

enum WsOpcode : int { WsCont = 0, WsText = 1, WsBinary = 2, WsClose = 8, WsPing = 9, WsPong = 10 };

struct WsFrame {
    int opcode = 0;
    bool fin = false;
    bool masked = false;
    std::string payload;  // unmasked
};

// One frame with FIN set. With `mask` (4 bytes) the payload is masked, as a client must.
std::string wsEncodeFrame(int opcode, std::string_view payload, const unsigned char* mask);

enum class WsParse { NeedMore, Frame, TooLong };

// Parses the frame at the start of `buf`. On Frame, `used` is the number of bytes it took.
// TooLong: a 64-bit length above kWsMaxPayload.
WsParse wsParseFrame(std::string_view buf, WsFrame& out, size_t& used);
