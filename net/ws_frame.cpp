/*
 * Builds and reads single WebSocket frames. wsEncodeFrame always sets FIN, picks the 7-bit, 16-bit
 * or 64-bit length form, and XORs the payload with a 4-byte mask when one is given. wsParseFrame
 * reads one frame from the front of a buffer, answers NeedMore until the header and the whole
 * payload are present, and unmasks the payload into the WsFrame.
 */
#include "net/ws_frame.h"

std::string wsEncodeFrame(int opcode, std::string_view payload, const unsigned char* mask) {
    std::string out;
    const uint64_t n = payload.size();
    out.reserve(payload.size() + 14);
    out.push_back(char(0x80 | (opcode & 0x0f)));
    const char maskBit = mask ? char(0x80) : 0;
    // For a payload of 100 bytes the length fits in the second byte; 300 gives 126 followed by
    // 0x01 0x2c; 70000 gives 127 followed by eight big-endian bytes.
    if (n < 126) {
        out.push_back(char(maskBit | char(n)));
    } else if (n <= 0xffff) {
        out.push_back(char(maskBit | 126));
        out.push_back(char(n >> 8));
        out.push_back(char(n));
    } else {
        out.push_back(char(maskBit | 127));
        for (int i = 7; i >= 0; --i) out.push_back(char(n >> (8 * i)));
    }
    if (!mask) {
        out.append(payload);
        return out;
    }
    out.append(reinterpret_cast<const char*>(mask), 4);
    const size_t start = out.size();
    out.append(payload);
    // Mask byte i % 4 repeats every four bytes, applied only to the payload copied after the four
    // mask bytes.
    for (size_t i = 0; i < payload.size(); ++i) out[start + i] = char(out[start + i] ^ mask[i % 4]);
    return out;
}

WsParse wsParseFrame(std::string_view buf, WsFrame& out, size_t& used) {
    auto byte = [&](size_t i) { return uint8_t(buf[i]); };
    if (buf.size() < 2) return WsParse::NeedMore;
    size_t p = 2;
    uint64_t n = byte(1) & 0x7f;
    if (n == 126) {
        if (buf.size() < 4) return WsParse::NeedMore;
        n = (uint64_t(byte(2)) << 8) | byte(3);
        p = 4;
    } else if (n == 127) {
        if (buf.size() < 10) return WsParse::NeedMore;
        n = 0;
        for (size_t i = 2; i < 10; ++i) n = (n << 8) | byte(i);
        // Only the 64-bit form can exceed the limit, since the 16-bit form is at most 65535.
        if (n > kWsMaxPayload) return WsParse::TooLong;
        p = 10;
    }
    const bool masked = byte(1) & 0x80;
    if (masked) p += 4;
    // Nothing is written to out or used before the whole frame is present, so a NeedMore caller
    // can retry with a longer buffer.
    if (buf.size() < p || buf.size() - p < n) return WsParse::NeedMore;
    out.opcode = byte(0) & 0x0f;
    out.fin = byte(0) & 0x80;
    out.masked = masked;
    out.payload.assign(buf.substr(p, size_t(n)));
    if (masked) {
        const size_t k = p - 4;
        for (size_t i = 0; i < out.payload.size(); ++i)
            out.payload[i] = char(out.payload[i] ^ buf[k + (i % 4)]);
    }
    used = p + size_t(n);
    return WsParse::Frame;
}
