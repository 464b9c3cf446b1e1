/*
 * Turns packets into length-prefixed binary frames and parses frame bodies back. A frame is a
 * 4-byte big-endian body length followed by the body: a 1-byte type length and the type, a 2-byte
 * record count, and for each record a 2-byte field count and its fields. Each field is a 1-byte
 * key length, the key, a 4-byte big-endian value length and the value. encodePkt writes the
 * prefix; decodePkt takes the body without it and rejects input that is short or has bytes left
 * over.
 */
#include "net/pkt.h"

#include <algorithm>
#include <charconv>

namespace {

// A static empty string lets get and recordGet return a reference for absent keys that stays
// valid.
const std::string kEmpty;

// Only the low 16 bits of v are written.
void putBe16(std::string& out, uint32_t v) {
    out.push_back(char((v >> 8) & 0xff));
    out.push_back(char(v & 0xff));
}

void putBe32(std::string& out, uint32_t v) {
    out.push_back(char((v >> 24) & 0xff));
    out.push_back(char((v >> 16) & 0xff));
    out.push_back(char((v >> 8) & 0xff));
    out.push_back(char(v & 0xff));
}

// A packet with no records gets its first one here, so every setter writes to records.front().
Pkt::Record& firstRecord(Pkt& p) {
    if (p.records.empty()) p.records.emplace_back();
    return p.records.front();
}

void store(Pkt& p, std::string_view key, std::string value) {
    auto& rec = firstRecord(p);
    auto it = rec.find(key);
    if (it != rec.end()) it->second = std::move(value);
    else rec.emplace(std::string(key), std::move(value));
}

// Bounds-checked reader over a frame body.
struct Cursor {
    std::string_view s;
    size_t p = 0;
    // u8, u16, u32 and take do no checks of their own, so each read must follow a has for its
    // size.
    bool has(size_t n) const { return s.size() - p >= n; }
    uint32_t u8() { return uint8_t(s[p++]); }
    uint32_t u16() { uint32_t v = (uint8_t(s[p]) << 8) | uint8_t(s[p + 1]); p += 2; return v; }
    uint32_t u32() {
        uint32_t v = (uint32_t(uint8_t(s[p])) << 24) | (uint32_t(uint8_t(s[p + 1])) << 16) |
                     (uint32_t(uint8_t(s[p + 2])) << 8) | uint32_t(uint8_t(s[p + 3]));
        p += 4;
        return v;
    }
    std::string_view take(size_t n) { auto v = s.substr(p, n); p += n; return v; }
};

}  // namespace

Pkt& Pkt::set(std::string_view key, const char* value) {
    // A null pointer stores an empty value instead of dropping the key.
    store(*this, key, value ? std::string(value) : std::string());
    return *this;
}

Pkt& Pkt::set(std::string_view key, std::string value) {
    store(*this, key, std::move(value));
    return *this;
}

Pkt& Pkt::set(std::string_view key, int32_t value) {
    store(*this, key, std::to_string(value));
    return *this;
}

Pkt& Pkt::set(std::string_view key, int64_t value) {
    store(*this, key, std::to_string(value));
    return *this;
}

const std::string& Pkt::get(std::string_view key) const {
    return records.empty() ? kEmpty : recordGet(records.front(), key);
}

const std::string& recordGet(const Pkt::Record& record, std::string_view key) {
    auto it = record.find(key);
    return it == record.end() ? kEmpty : it->second;
}

std::string encodePkt(const Pkt& pkt) {
    // Overlong types and keys are cut to their limits, and extra records and fields are dropped;
    // values are written whole.
    const size_t t = std::min(pkt.type.size(), kMaxTypeLen);
    const size_t r = std::min(pkt.records.size(), kMaxRecords);

    // Example: type "ping" with no records gives a total of 4 + 1 + 4 + 2 = 11, and a body length
    // of 7 in the prefix.
    size_t total = 4 + 1 + t + 2;
    for (size_t i = 0; i < r; ++i) {
        total += 2;
        size_t f = 0;
        for (const auto& [k, v] : pkt.records[i]) {
            if (f++ == kMaxFields) break;
            total += 1 + std::min(k.size(), kMaxKeyLen) + 4 + v.size();
        }
    }

    std::string out;
    out.reserve(total);
    out.append(4, '\0');
    out.push_back(char(t));
    out.append(pkt.type, 0, t);
    putBe16(out, uint32_t(r));
    for (size_t i = 0; i < r; ++i) {
        const auto& rec = pkt.records[i];
        const size_t f = std::min(rec.size(), kMaxFields);
        putBe16(out, uint32_t(f));
        size_t n = 0;
        for (const auto& [k, v] : rec) {
            // Fields follow the record's iteration order, so only the first f are written, which
            // matches the count already sent.
            if (n++ == f) break;
            const size_t kl = std::min(k.size(), kMaxKeyLen);
            out.push_back(char(kl));
            out.append(k, 0, kl);
            putBe32(out, uint32_t(v.size()));
            out.append(v);
        }
    }
    const uint32_t body = uint32_t(out.size() - 4);
    out[0] = char(body >> 24);
    out[1] = char(body >> 16);
    out[2] = char(body >> 8);
    out[3] = char(body);
    return out;
}

std::optional<Pkt> decodePkt(std::string_view body) {
    Cursor c{body};
    if (!c.has(1)) return std::nullopt;
    const uint32_t t = c.u8();
    if (!c.has(t)) return std::nullopt;
    Pkt pkt;
    pkt.type = std::string(c.take(t));
    if (!c.has(2)) return std::nullopt;
    const uint32_t r = c.u16();
    // Each record needs at least its 2-byte field count: refuse before allocating for a
    // count the body cannot hold.
    if (!c.has(size_t(r) * 2)) return std::nullopt;
    pkt.records.resize(r);
    for (auto& rec : pkt.records) {
        if (!c.has(2)) return std::nullopt;
        const uint32_t f = c.u16();
        for (uint32_t i = 0; i < f; ++i) {
            if (!c.has(1)) return std::nullopt;
            const uint32_t k = c.u8();
            if (!c.has(size_t(k) + 4)) return std::nullopt;
            std::string_view key = c.take(k);
            const uint32_t v = c.u32();
            if (!c.has(v)) return std::nullopt;
            std::string_view value = c.take(v);
            auto it = rec.find(key);
            // A key repeated within one record keeps its last value.
            if (it != rec.end()) it->second.assign(value);
            else rec.emplace_hint(it, std::string(key), std::string(value));
        }
    }
    if (c.p != body.size()) return std::nullopt;  // trailing bytes
    return pkt;
}
