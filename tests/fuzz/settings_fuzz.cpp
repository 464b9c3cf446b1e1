// settings.ini from a damaged or hostile file: whatever is read is written back as a file that
// reads to the same settings.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Settings s = parseSettings(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string once = formatSettings(s);
    if (formatSettings(parseSettings(once)) != once) __builtin_trap();
    return 0;
}
