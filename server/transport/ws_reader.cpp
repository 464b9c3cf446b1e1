/*
 * Parses client WebSocket frames a piece at a time. The header collects in r.head in two stages,
 * because its length depends on its second byte. The payload is then unmasked straight into the
 * caller's `data` or into r.control as it arrives. WsReader holds partial headers and payloads
 * between calls, so any split of the input gives the same result. A finished control frame returns
 * Control, while data frames and unknown opcodes just keep the loop going.
 */
#include "server/transport/ws_reader.h"

#include <algorithm>

#include "net/ws_frame.h"

namespace {

// Header length once its first two bytes are known.
size_t headerLength(const unsigned char* h) {
    const unsigned len7 = h[1] & 0x7f;
    // 0xFE gives 2 + 2 + 4 = 8; 0xFF gives 2 + 8 + 4 = 14, the size of r.head; 0x85 gives 6.
    return 2 + (len7 == 126 ? 2 : len7 == 127 ? 8 : 0) + ((h[1] & 0x80) ? 4 : 0);
}

WsStep bad(WsReader& r, const char* why, uint16_t code = kWsCloseProtocol) {
    r.error = why;
    r.closeCode = code;
    return WsStep::Bad;
}

bool isData(int opcode) { return opcode == WsCont || opcode == WsText || opcode == WsBinary; }
bool isControl(int opcode) { return opcode >= 8; }

}  // namespace

WsStep wsRead(WsReader& r, std::string_view& in, std::string& data) {
    if (!r.error.empty()) return WsStep::Bad;
    while (!in.empty()) {
        if (!r.inPayload) {
            // The start of any new frame drops the previous control payload.
            if (r.have == 0) r.control.clear();
            const size_t want = r.have < 2 ? 2 : headerLength(r.head);
            const size_t n = std::min(want - r.have, in.size());
            std::copy_n(in.data(), n, r.head + r.have);
            r.have += n;
            in.remove_prefix(n);
            if (r.have < 2) continue;
            if (!(r.head[1] & 0x80)) return bad(r, "unmasked frame");
            if (r.head[0] & 0x70) return bad(r, "reserved bits set");
            r.opcode = r.head[0] & 0x0f;
            const unsigned len7 = r.head[1] & 0x7f;
            // Control frames must have FIN set and a length of at most 125.
            if (isControl(r.opcode) && (len7 > 125 || !(r.head[0] & 0x80)))
                return bad(r, "malformed control frame");
            if (r.have < headerLength(r.head)) continue;

            uint64_t len = len7;
            if (len7 == 126) len = (uint64_t(r.head[2]) << 8) | r.head[3];
            if (len7 == 127) {
                len = 0;
                for (int i = 2; i < 10; ++i) len = (len << 8) | r.head[i];
                // The size limit is checked only for the 8-byte length form.
                if (len > kWsMaxPayload) return bad(r, "frame above 64 MiB", kWsCloseTooBig);
            }
            r.left = len;
            r.done = 0;
            r.inPayload = true;
        }

        // The mask is the last four header bytes, present on every frame since unmasked frames
        // were rejected.
        const unsigned char* mask = r.head + r.have - 4;
        const size_t n = size_t(std::min<uint64_t>(r.left, in.size()));
        // Opcodes 3 to 7 have no sink, so their payload is consumed and dropped.
        std::string* sink = isData(r.opcode) ? &data : isControl(r.opcode) ? &r.control : nullptr;
        if (sink) {
            const size_t start = sink->size();
            sink->append(in.data(), n);
            char* p = sink->data() + start;
            // Indexing the mask by r.done continues it across chunks. For example, with done 5,
            // the first new byte uses mask[1].
            for (size_t i = 0; i < n; ++i) p[i] = char(p[i] ^ mask[(r.done + i) & 3]);
        }
        in.remove_prefix(n);
        r.left -= n;
        r.done += n;
        if (r.left > 0) continue;  // `in` is used up

        r.inPayload = false;
        r.have = 0;
        // Control opcodes 11 to 15 are read in full but dropped without returning.
        if (isControl(r.opcode) && r.opcode <= WsPong) {
            r.controlOpcode = r.opcode;
            return WsStep::Control;
        }
    }
    return WsStep::NeedMore;
}
