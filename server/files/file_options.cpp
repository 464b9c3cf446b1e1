/*
 * Reads the file options from one table that pairs each flag with its FileOptions member and its
 * allowed range. isFileOption and parseFileOption walk the same table, so adding another integer
 * option takes one row.
 */
#include "server/files/file_options.h"

#include "server/options.h"

namespace {

struct IntOption {
    const char* name;
    // A pointer to an int member; parseFileOption writes through it with o.*i.field.
    int FileOptions::*field;
    int lo, hi;
};

constexpr IntOption kInts[] = {
    {"--limit-upload", &FileOptions::limitUpload, 0, 1000000},
    {"--upload-timeout", &FileOptions::uploadTimeout, 1, 3600},
    {"--unused-lifetime", &FileOptions::unusedLifetime, 1, 30 * 86400},
};

}  // namespace

bool isFileOption(const std::string& name) {
    for (const IntOption& o : kInts)
        if (name == o.name) return true;
    return false;
}

bool parseFileOption(const std::string& name, const std::string& value, FileOptions& o) {
    for (const IntOption& i : kInts)
        if (name == i.name) return parseIntOption(value, i.lo, i.hi, o.*i.field);
    return false;
}

const char* fileUsageText() {
    return "  --limit-upload N     uploads an account may begin per hour (default 30; 0: no limit)\n"
           "  --upload-timeout S   drop an upload whose data has not come in S seconds (default 60)\n"
           "  --unused-lifetime S  delete an upload not used as a picture within S seconds\n"
           "                       (default 86400)\n";
}
