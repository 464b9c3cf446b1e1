// The web route's untrusted input: the upgrade request head, then client WebSocket frames read
// in arbitrary pieces. The reader must never hold more than one frame header and one control
// payload, and a complete head must always get an answer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "server/http_upgrade.h"
#include "server/ws_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t head = requestHeadLength(all.substr(0, kMaxRequestHead));
    if (head > all.size() || head > kMaxRequestHead) __builtin_trap();
    if (head) {
        const UpgradeAnswer a = answerUpgrade(all.substr(0, head));
        if (a.status != 101 && a.status != 400 && a.status != 404) __builtin_trap();
        if (a.response.rfind("HTTP/1.1 ", 0) != 0) __builtin_trap();
    }
    // Frames after the head (or the whole input), fed in pieces sized by the first byte.
    std::string_view frames = all.substr(head);
    const size_t piece = 1 + data[0] % 31;
    WsReader r;
    std::string payload;
    while (!frames.empty()) {
        std::string_view in = frames.substr(0, piece);
        frames.remove_prefix(in.size());
        while (!in.empty()) {
            const size_t before = in.size();
            const WsStep step = wsRead(r, in, payload);
            if (r.control.size() > 125) __builtin_trap();
            if (step == WsStep::Bad) return 0;
            if (step == WsStep::NeedMore && !in.empty()) __builtin_trap();
            if (in.size() > before) __builtin_trap();
            payload.clear();
        }
    }
    return 0;
}
