// Id lists on the wire: decimal ids joined by ",".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// At most this many ids are kept from one list; a longer list from the network is cut.
constexpr size_t kMaxIdList = 1000;

// Each piece read with toInt; pieces reading 0 are dropped; an empty text is the empty list.
std::vector<int64_t> decodeIdList(std::string_view text);

std::string joinIds(const std::vector<int64_t>& ids);
