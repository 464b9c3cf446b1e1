// A message as the client keeps it: decoded once from its record (text converted to UTF-16, the
// mention test run, attachments and reactions unpacked), with its laid-out text cached for the
// width it was built for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chat/rich_text.h"
#include "net/pkt.h"

struct Att {
    std::string fid;        // the file id "file_get" asks for
    std::string name;       // UTF-8
    std::u16string nameWide;
    int64_t size = 0;       // bytes
    bool image = false;     // the server treats it as a picture
    int32_t w = 0, h = 0;   // pixels, 0 when unknown
    bool spoiler = false;
};

struct Reaction {
    std::string emoji;            // UTF-8
    std::vector<int64_t> users;   // never empty
};

struct Msg {
    int64_t id = 0, author = 0;
    int64_t ts = 0;           // ms since 1970, UTC
    int64_t reply = 0;        // replied-to message, 0 for none
    int64_t replyAuthor = 0;
    int64_t kind = 0;         // 0 normal, 1 join notice, anything else a leave notice
    std::string content;      // UTF-8 markup (laid out as UTF-16 when drawn, not kept twice)
    std::u16string replyPreview;  // one-line preview of the replied-to text
    bool edited = false, mentionsMe = false, everyone = false, replyDeleted = false, pinned = false;
    std::vector<Att> atts;
    std::vector<Reaction> reactions;
    std::shared_ptr<const RtLayout> layout;  // empty until first drawn
    int layoutWidth = -1;                    // width the layout was built for
};

// 0x1E between entries, 0x1F between fields; short entries skipped.
std::vector<Att> decodeAtts(std::string_view packed);
std::vector<Reaction> decodeReactions(std::string_view packed);

// A message record; false (and `out` untouched) without "mid". Missing keys read as 0, empty or
// false.
bool decodeMsg(const Pkt::Record& record, Msg& out);

inline bool isNormal(const Msg& m) { return m.kind == 0; }
