// Packet codec: exact wire bytes, encoder limits, decoder rejection of malformed bodies, and
// the small helpers (set/get/toInt).
#include "net/pkt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// "00 0a FF" -> bytes; spaces are ignored.
std::string hex(std::string_view text) {
    // Maps one hex digit to its value; on any other character it records a non-fatal test failure
    // and returns 0, so the rest of the string is still converted and the test reports every bad
    // digit.
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        ADD_FAILURE() << "bad hex digit " << c;
        return 0;
    };
    std::string out;
    // Holds the pending high nibble, or -1 when none is waiting. Spaces are skipped before
    // pairing, so "0 a" gives the same byte as "0a".
    int hi = -1;
    for (char c : text) {
        if (c == ' ') continue;
        if (hi < 0) {
            hi = nibble(c);
        } else {
            // Joins the pending digit with this one, e.g. "FF": hi = 15, (15 << 4) | 15 = 255.
            out.push_back(char((hi << 4) | nibble(c)));
            hi = -1;
        }
    }
    // A trailing unpaired digit never reaches out, so it is flagged here instead of being lost
    // silently.
    EXPECT_LT(hi, 0) << "odd number of hex digits";
    return out;
}

// Formats bytes in the same spaced, upper-case form that hex() reads, so a failed comparison
// prints readable bytes on both sides.
std::string toHex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        if (!out.empty()) out.push_back(' ');
        // Iterating as unsigned char keeps bytes of 0x80 and above from becoming negative indexes
        // into digits.
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Reads two bytes big-endian starting at at; there is no bounds check, so the caller must know
// that at + 1 is inside s.
uint32_t be16(std::string_view s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 8) | uint8_t(s[at + 1]);
}

// Four-byte big-endian read, with the same precondition: at + 3 must be inside s.
uint32_t be32(std::string_view s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint8_t(s[at + 3]);
}

// Body of an encoded frame, after checking that the prefix announces exactly its length.
std::string bodyOf(const std::string& frame) {
    // EXPECT rather than ASSERT, because ASSERT cannot return a value from a non-void function;
    // the early return below then avoids reading a prefix that is not there.
    EXPECT_GE(frame.size(), 4u);
    if (frame.size() < 4) return {};
    // The prefix counts only the body, not itself: the 11-byte ping frame announces 7.
    EXPECT_EQ(be32(frame, 0), frame.size() - 4);
    return frame.substr(4);
}

}  // namespace

TEST(PktEncode, PingWithoutRecordsIsElevenBytes) {
    // 4-byte length 7, then type length 04, the four type bytes, and a record count of 00 00: 4 +
    // 1 + 4 + 2 = 11 bytes.
    EXPECT_EQ(toHex(encodePkt(Pkt("ping"))), "00 00 00 07 04 70 69 6E 67 00 00");
}

TEST(PktEncode, HelloIsWrittenWithKeysInOrder) {
    Pkt p("hello");
    // "ver" is set before "client" but encoded after it, so fields go out sorted by key, not in
    // insertion order. 42 = 6 (type) + 2 + 2 + 23 (client) + 9 (ver).
    p.set("ver", "9").set("client", "Parlenza/2.0");
    const std::string expected = hex(
        "00 00 00 2A"                                  // body length 42
        "05 68 65 6C 6C 6F"                            // "hello"
        "00 01"                                        // one record
        "00 02"                                        // two fields
        "06 63 6C 69 65 6E 74 00 00 00 0C"             // "client", 12 bytes
        "50 61 72 6C 65 6E 7A 61 2F 32 2E 30"          // "Parlenza/2.0"
        "03 76 65 72 00 00 00 01 39");                 // "ver" = "9"
    EXPECT_EQ(toHex(encodePkt(p)), toHex(expected));
}

TEST(PktEncode, KeysAreOrderedAsUnsignedBytes) {
    // 0x80 must sort after ASCII, upper case before lower case.
    Pkt p("k");
    // Expected order is Z (0x5A), a, b, 0x80; a signed-char comparison would put 0x80 first,
    // because it reads as negative.
    p.set("b", "2").set("\x80", "4").set("a", "1").set("Z", "0");
    const std::string body = bodyOf(encodePkt(p));
    EXPECT_EQ(toHex(body), toHex(hex("01 6B 00 01 00 04"
                                     "01 5A 00 00 00 01 30"
                                     "01 61 00 00 00 01 31"
                                     "01 62 00 00 00 01 32"
                                     "01 80 00 00 00 01 34")));
}

TEST(PktDecode, HandWrittenFixture) {
    // "members": record 0 {name="Ana", uid="7"}, record 1 empty, record 2 {""="", "bin"=00 FF 0A}.
    const std::string body = hex(
        "07 6D 65 6D 62 65 72 73"
        "00 03"
        "00 02"
        "04 6E 61 6D 65 00 00 00 03 41 6E 61"
        "03 75 69 64 00 00 00 01 37"
        "00 00"
        "00 02"
        "00 00 00 00 00"
        "03 62 69 6E 00 00 00 03 00 FF 0A");
    // decodePkt takes the body alone, without the four-byte length prefix.
    const auto p = decodePkt(body);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->type, "members");
    ASSERT_EQ(p->records.size(), 3u);

    EXPECT_EQ(p->records[0].size(), 2u);
    EXPECT_EQ(recordGet(p->records[0], "name"), "Ana");
    EXPECT_EQ(recordGet(p->records[0], "uid"), "7");
    // Pkt::get reads only the first record.
    EXPECT_EQ(p->get("uid"), "7");

    EXPECT_TRUE(p->records[1].empty());

    ASSERT_EQ(p->records[2].size(), 2u);
    ASSERT_EQ(p->records[2].count(""), 1u);
    EXPECT_EQ(p->records[2].at(""), "");
    EXPECT_EQ(recordGet(p->records[2], "bin"), std::string("\x00\xFF\x0A", 3));
    // recordGet gives "" for a missing key, the same result as a key whose value is empty.
    EXPECT_EQ(recordGet(p->records[2], "name"), "");

    // The fixture is in canonical form, so encoding gives the same bytes back.
    EXPECT_EQ(toHex(bodyOf(encodePkt(*p))), toHex(body));
}

TEST(PktDecode, EmptyTypeAndNoRecords) {
    // Type length 0 and record count 0, with nothing after them, is a complete, valid body.
    const auto p = decodePkt(hex("00 00 00"));
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->type, "");
    EXPECT_TRUE(p->records.empty());
}

TEST(PktDecode, DuplicateKeyKeepsLaterValue) {
    // Key "a" appears twice; the record ends with two fields and the second value for "a".
    const auto p = decodePkt(hex("01 78 00 01 00 03"
                                 "01 61 00 00 00 01 31"
                                 "01 62 00 00 00 01 32"
                                 "01 61 00 00 00 02 33 33"));
    ASSERT_TRUE(p.has_value());
    ASSERT_EQ(p->records.size(), 1u);
    EXPECT_EQ(p->records[0].size(), 2u);
    EXPECT_EQ(p->get("a"), "33");
    EXPECT_EQ(p->get("b"), "2");
}

TEST(PktDecode, MalformedBodiesAreRefused) {
    struct Case {
        const char* name;
        std::string body;
    };
    // Valid reference: "x", one record {a="1"}  ->  01 78 00 01 00 01 01 61 00 00 00 01 31
    ASSERT_TRUE(decodePkt(hex("01 78 00 01 00 01 01 61 00 00 00 01 31")).has_value());
    // Each body breaks one rule: a length or count promises more bytes than remain, or bytes are
    // left after the last record. In "huge record count", FF FF promises 65535 records, but none
    // follow.
    const std::vector<Case> cases = {
        {"empty body", ""},
        {"type length past end", hex("05 61 62")},
        {"no record count", hex("01 78")},
        {"half a record count", hex("01 78 00")},
        {"record count promises more records", hex("01 78 00 02 00 00")},
        {"record count with nothing after it", hex("01 78 00 01")},
        {"half a field count", hex("01 78 00 01 00")},
        {"field count promises more fields", hex("01 78 00 01 00 02 01 61 00 00 00 01 31")},
        {"key length past end", hex("01 78 00 01 00 01 05 61")},
        {"value length cut short", hex("01 78 00 01 00 01 01 61 00 00 00")},
        {"value length points past end", hex("01 78 00 01 00 01 01 61 00 00 00 02 31")},
        {"huge value length", hex("01 78 00 01 00 01 01 61 FF FF FF FF 31")},
        {"one byte left over", hex("01 78 00 01 00 01 01 61 00 00 00 01 31 00")},
        {"trailing bytes after no records", hex("01 78 00 00 00 00")},
        {"huge record count", hex("00 FF FF")},
    };
    // On any of these, decodePkt gives an empty optional, not a partially filled packet.
    for (const auto& c : cases) EXPECT_FALSE(decodePkt(c.body).has_value()) << c.name;
}

TEST(PktDecode, AcceptsCountsBeyondEncoderLimits) {
    // 65535 empty records.
    std::string body = hex("01 72 FF FF");
    for (int i = 0; i < 65535; ++i) body += hex("00 00");
    auto p = decodePkt(body);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->records.size(), 65535u);

    // One record with 65535 distinct fields: two-byte keys, empty values.
    body = hex("01 66 00 01 FF FF");
    // Keys are the two big-endian bytes of i, so all 65535 are distinct, and a map keeps every one
    // of them; each value has length 0.
    for (uint32_t i = 0; i < 65535; ++i) {
        body += hex("02");
        body.push_back(char(i >> 8));
        body.push_back(char(i & 0xff));
        body += hex("00 00 00 00");
    }
    p = decodePkt(body);
    ASSERT_TRUE(p.has_value());
    ASSERT_EQ(p->records.size(), 1u);
    EXPECT_EQ(p->records[0].size(), 65535u);
}

TEST(PktEncode, RoundTripKeepsBinaryAndEmptyData) {
    Pkt p("msg");
    p.records.resize(3);
    // The length argument keeps the embedded NUL, which a plain literal would end at.
    p.records[0]["content"] = std::string("a\0b\xFF\r\n", 6);
    p.records[0][""] = "empty key";
    p.records[0]["e"] = "";
    // The 70000-byte value is past 16 bits, so it uses the full four-byte value length. Record 1
    // stays empty and must also come back as an empty record.
    p.records[2][std::string("\0k", 2)] = std::string(70000, 'v');
    const auto back = decodePkt(bodyOf(encodePkt(p)));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->type, p.type);
    EXPECT_EQ(back->records, p.records);
}

TEST(PktEncode, LongValueIsNotTruncated) {
    Pkt p("v");
    p.set("k", std::string(70000, 'x'));
    const std::string body = bodyOf(encodePkt(p));
    // 01 76 | 00 01 | 00 01 | 01 6B | length
    EXPECT_EQ(be32(body, 8), 70000u);
    EXPECT_EQ(body.size(), 12u + 70000u);
}

TEST(PktEncode, RecordsBeyondLimitAreDropped) {
    Pkt p("list");
    // 1001 records; the encoder writes only the first 1000, so record 1000 is dropped.
    for (int i = 0; i < 1001; ++i) {
        p.records.emplace_back();
        p.records.back()["i"] = std::to_string(i);
    }
    const std::string body = bodyOf(encodePkt(p));
    // Offset 5 skips the type length byte and the four type bytes.
    EXPECT_EQ(be16(body, 5), 1000u);  // after 04 "list"
    const auto back = decodePkt(body);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->records.size(), 1000u);
    EXPECT_EQ(recordGet(back->records.front(), "i"), "0");
    EXPECT_EQ(recordGet(back->records.back(), "i"), "999");
}

TEST(PktEncode, KeysBeyondLimitKeepTheSmallest) {
    Pkt p("r");
    // Inserted largest first so that insertion order cannot be what decides.
    for (int i = 64; i >= 0; --i) {
        const std::string key = {'k', char('0' + i / 10), char('0' + i % 10)};
        p.set(key, i);
    }
    ASSERT_EQ(p.records[0].size(), 65u);
    const std::string body = bodyOf(encodePkt(p));
    // Offset 4 skips the 2 type bytes and the 2-byte record count.
    EXPECT_EQ(be16(body, 2 + 2), 64u);  // 01 72 | 00 01 | field count
    const auto back = decodePkt(body);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->records[0].size(), 64u);
    EXPECT_EQ(back->records[0].begin()->first, "k00");
    EXPECT_EQ(back->records[0].rbegin()->first, "k63");
    EXPECT_EQ(back->get("k63"), "63");
    EXPECT_EQ(back->get("k64"), "");
}

TEST(PktEncode, LongTypeAndKeyAreCutTo255Bytes) {
    std::string type(300, 't');
    std::string key(300, 'k');
    // Index 255 is the first byte past the cut, so the key that survives is 255 'k's with no 'X'.
    key[255] = 'X';  // beyond the cut
    Pkt p(type);
    p.set(key, "v");
    const std::string body = bodyOf(encodePkt(p));
    EXPECT_EQ(uint8_t(body[0]), 0xFF);
    // Type length byte + 255 type bytes + record count + field count = 260, where the key's length
    // byte sits.
    const size_t keyAt = 1 + 255 + 2 + 2;
    EXPECT_EQ(uint8_t(body[keyAt]), 0xFF);
    const auto back = decodePkt(body);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->type, std::string(255, 't'));
    EXPECT_EQ(back->get(std::string(255, 'k')), "v");
}

TEST(PktSet, CreatesOneRecordAndReplaces) {
    Pkt p("x");
    // get on a packet with no records gives "" and creates no record.
    EXPECT_EQ(p.get("a"), "");  // no record yet
    p.set("a", "1");
    ASSERT_EQ(p.records.size(), 1u);
    p.set("a", std::string("2")).set("b", "3");
    ASSERT_EQ(p.records.size(), 1u);
    EXPECT_EQ(p.records[0].size(), 2u);
    EXPECT_EQ(p.get("a"), "2");
    EXPECT_EQ(p.get("b"), "3");
    EXPECT_EQ(p.get("c"), "");
    // A null const char* still creates the key, with an empty value.
    p.set("c", static_cast<const char*>(nullptr));
    EXPECT_EQ(p.records[0].count("c"), 1u);
    EXPECT_EQ(p.get("c"), "");
}

// set always writes records[0], even when more records exist.
TEST(PktSet, WritesOnlyTheFirstRecord) {
    Pkt p("x");
    p.records.resize(2);
    p.records[1]["a"] = "second";
    p.set("a", "first");
    EXPECT_EQ(recordGet(p.records[0], "a"), "first");
    EXPECT_EQ(recordGet(p.records[1], "a"), "second");
}

TEST(PktSet, IntegersAreDecimalText) {
    Pkt p("n");
    // set returns the packet, so calls chain, and it takes both int32_t and int64_t, including
    // each type's minimum.
    p.set("a", int32_t(-5))
        .set("b", std::numeric_limits<int32_t>::min())
        .set("c", int32_t(0))
        .set("d", std::numeric_limits<int64_t>::min())
        .set("e", std::numeric_limits<int64_t>::max())
        .set("f", int64_t(1234567890123));
    EXPECT_EQ(p.get("a"), "-5");
    EXPECT_EQ(p.get("b"), "-2147483648");
    EXPECT_EQ(p.get("c"), "0");
    EXPECT_EQ(p.get("d"), "-9223372036854775808");
    EXPECT_EQ(p.get("e"), "9223372036854775807");
    EXPECT_EQ(p.get("f"), "1234567890123");
    p.set("a", int64_t(7));
    EXPECT_EQ(p.get("a"), "7");
}

TEST(PktToInt, Table) {
    struct Case {
        const char* text;
        int64_t want;
    };
    // Leading whitespace is skipped, then an optional sign that must be followed directly by a
    // digit. Digits are read up to the first non-digit, and a value outside int64_t gives 0 rather
    // than being clamped: "- 5" gives 0 and "1 2" gives 1.
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"+", 0},
        {"  ", 0},
        {"12abc", 12},
        {"-5", -5},
        {"  7", 7},
        {"\t\n 8", 8},
        {"+3", 3},
        {"-0", 0},
        {"007", 7},
        {"- 5", 0},
        {"+-5", 0},
        {"1 2", 1},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"9223372036854775808", 0},
        {"-9223372036854775809", 0},
        {"99999999999999999999", 0},
        {"18446744073709551617", 0},  // 2^64 + 1: a wrapping parser gives 1
    };
    for (const auto& c : cases) EXPECT_EQ(toInt(c.text), c.want) << '"' << c.text << '"';
    // Bytes after an embedded NUL are not digits.
    EXPECT_EQ(toInt(std::string_view("4\0" "2", 3)), 4);
}
