// WebSocket frame parser on arbitrary bytes: never reads past the input, and whatever it parses
// re-encodes to the same frame.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/ws_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    while (!in.empty()) {
        WsFrame f;
        size_t used = 0;
        WsParse r = wsParseFrame(in, f, used);
        if (r != WsParse::Frame) break;
        if (used == 0 || used > in.size() || f.payload.size() > kWsMaxPayload) __builtin_trap();
        if (f.fin) {
            const unsigned char mask[4] = {1, 2, 3, 4};
            std::string again = wsEncodeFrame(f.opcode, f.payload, f.masked ? mask : nullptr);
            WsFrame g;
            size_t used2 = 0;
            if (wsParseFrame(again, g, used2) != WsParse::Frame || used2 != again.size() ||
                g.payload != f.payload || g.opcode != f.opcode || g.masked != f.masked)
                __builtin_trap();
        }
        in.remove_prefix(used);
    }
    return 0;
}
