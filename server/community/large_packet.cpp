/*
 * Builds one frame. It reserves a 4-byte length slot, then writes the type after a one-byte
 * length, a 2-byte record count, and for each record a 2-byte field count followed by each key
 * (one-byte length) and value (4-byte length). Every number is big-endian, and the slot is filled
 * once the body size is known.
 */
#include "server/community/large_packet.h"

#include "net/frame.h"

namespace {

void be(std::string& out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::string encodeLargePkt(const Pkt& p) {
    if (p.type.size() > 255 || p.records.size() > kMaxReadRecords) return {};
    std::string out(4, '\0');
    out.push_back(char(p.type.size()));
    out += p.type;
    be(out, p.records.size(), 2);
    for (const auto& rec : p.records) {
        if (rec.size() > 65535) return {};
        be(out, rec.size(), 2);
        for (const auto& [k, v] : rec) {
            if (k.size() > 255 || v.size() > kMaxFrameBody) return {};
            out.push_back(char(k.size()));
            out += k;
            be(out, v.size(), 4);
            out += v;
        }
        // Checked after each record, so an oversized packet is rejected before the remaining
        // records are encoded.
        if (out.size() - 4 > kMaxFrameBody) return {};
    }
    const uint64_t body = out.size() - 4;
    // The body length excludes the 4 slot bytes themselves; for example, a 300-byte body writes 00
    // 00 01 2C.
    for (int i = 0; i < 4; ++i) out[size_t(i)] = char((body >> (8 * (3 - i))) & 0xFF);
    return out;
}
