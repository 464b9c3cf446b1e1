// Protocol packet: a type name plus records of key/value byte strings, and its frame codec.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"  // toInt

struct Pkt {
    // Keys ordered byte-wise (std::string compares as unsigned bytes), unique per record.
    using Record = std::map<std::string, std::string, std::less<>>;

    std::string type;
    std::vector<Record> records;

    Pkt() = default;
    explicit Pkt(std::string t) : type(std::move(t)) {}

    // Sets the key in the first record, creating it when there is none. Chains.
    Pkt& set(std::string_view key, const char* value);
    Pkt& set(std::string_view key, std::string value);
    Pkt& set(std::string_view key, int32_t value);
    Pkt& set(std::string_view key, int64_t value);

    // Value of the key in the first record; empty when absent.
    const std::string& get(std::string_view key) const;
};

// Value of the key in any record; empty when absent.
const std::string& recordGet(const Pkt::Record& record, std::string_view key);


// Encoder limits: longer types and keys are cut, extra records and keys dropped.
constexpr size_t kMaxTypeLen = 255;
constexpr size_t kMaxKeyLen = 255;
constexpr size_t kMaxRecords = 1000;
constexpr size_t kMaxFields = 64;

// One complete frame, 4-byte big-endian length prefix included.
std::string encodePkt(const Pkt& pkt);

// Parses one frame body (the bytes after the prefix); nothing on any malformation.
std::optional<Pkt> decodePkt(std::string_view body);
