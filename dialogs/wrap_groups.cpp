#include "dialogs/wrap_groups.h"

std::vector<std::string_view> wrapGroups(std::string_view text, char separator,
                                         const std::function<bool(std::string_view)>& fits) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        // The end of the first group, then as many more as fit.
        size_t end = text.find(separator, start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        while (end < text.size()) {
            size_t next = text.find(separator, end);
            next = next == std::string_view::npos ? text.size() : next + 1;
            if (!fits(text.substr(start, next - start))) break;
            end = next;
        }
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}
