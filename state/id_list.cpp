/*
 * Converts between the comma-joined decimal text used on the wire and vectors of ids.
 */
#include "state/id_list.h"

#include "net/pkt.h"

std::vector<int64_t> decodeIdList(std::string_view text) {
    std::vector<int64_t> ids;
    while (!text.empty() && ids.size() < kMaxIdList) {
        const size_t comma = text.find(',');
        if (int64_t id = toInt(text.substr(0, comma)); id != 0) ids.push_back(id);
        if (comma == std::string_view::npos) break;
        // A trailing comma leaves the text empty, so "4," ends the loop with {4}; when no comma is
        // left, substr(0, npos) took the whole remainder.
        text.remove_prefix(comma + 1);
    }
    return ids;
}

std::string joinIds(const std::vector<int64_t>& ids) {
    std::string out;
    for (int64_t id : ids) {
        if (!out.empty()) out += ',';
        out += std::to_string(id);
    }
    return out;
}
