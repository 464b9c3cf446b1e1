// The web route's untrusted input: the upgrade request head, then client WebSocket frames read
// in arbitrary pieces. The reader must never hold more than one frame header and one control
// payload, a complete head must always get an answer, and the server's streaming reader must
// agree with the client's whole-frame parser on what the frames carry: the same data bytes,
// the same control frames, and a refusal exactly where a frame breaks the rules.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "net/ws_frame.h"
#include "server/transport/http_upgrade.h"
#include "server/transport/ws_reader.h"

namespace {

using Controls = std::vector<std::pair<int, std::string>>;

// What the frames carry by the client's parser, up to the first frame a server must refuse.
struct Expected {
    std::string data;
    Controls controls;
    bool refused = false;   // a complete frame (or header) breaks the rules
    bool complete = true;   // false: the input ends inside a frame
};

Expected parseWhole(std::string_view rest) {
    Expected e;
    while (!rest.empty()) {
        const uint8_t b0 = uint8_t(rest[0]);
        const uint8_t b1 = rest.size() > 1 ? uint8_t(rest[1]) : 0;
        const int opcode = b0 & 0x0f;
        // The rules a server checks on the first two bytes.
        if (rest.size() >= 2 && (!(b1 & 0x80) || (b0 & 0x70) || (opcode >= 8 && ((b1 & 0x7f) > 125 || !(b0 & 0x80))))) {
            e.refused = true;
            return e;
        }
        WsFrame f;
        size_t used = 0;
        const WsParse p = wsParseFrame(rest, f, used);
        if (p == WsParse::NeedMore) {
            e.complete = false;
            return e;
        }
        if (p == WsParse::TooLong) {
            // Refused once the whole header (with its mask) is there.
            if (rest.size() >= 14) e.refused = true;
            else e.complete = false;
            return e;
        }
        if (f.opcode <= WsBinary) e.data += f.payload;
        else if (f.opcode == WsClose || f.opcode == WsPing || f.opcode == WsPong) e.controls.emplace_back(f.opcode, f.payload);
        rest.remove_prefix(used);
    }
    return e;
}

}  // namespace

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
    const std::string_view frames = all.substr(head);
    const size_t piece = 1 + data[0] % 31;
    WsReader r;
    std::string got;
    Controls controls;
    bool bad = false;
    std::string_view left = frames;
    while (!left.empty() && !bad) {
        std::string_view in = left.substr(0, piece);
        left.remove_prefix(in.size());
        while (!in.empty()) {
            const size_t before = in.size();
            const WsStep step = wsRead(r, in, got);
            if (r.control.size() > 125) __builtin_trap();
            if (in.size() > before) __builtin_trap();
            if (step == WsStep::Bad) {
                bad = true;
                break;
            }
            if (step == WsStep::NeedMore && !in.empty()) __builtin_trap();
            if (step == WsStep::Control) controls.emplace_back(r.controlOpcode, r.control);
        }
    }

    const Expected e = parseWhole(frames);
    if (controls != e.controls) __builtin_trap();
    if (e.refused) {
        if (!bad || got != e.data) __builtin_trap();
    } else if (e.complete) {
        if (bad || got != e.data) __builtin_trap();
    } else {
        // Inside the last frame: its payload so far may already be handed on.
        if (bad || got.compare(0, e.data.size(), e.data) != 0) __builtin_trap();
    }
    return 0;
}
