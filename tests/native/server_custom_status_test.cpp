// The custom status at its byte limit: 128 bytes are accepted whatever the width of the last
// character, one byte more is refused, and so is text that is not valid UTF-8.
#include "base/text.h"
#include "tests/native/community_fixture.h"

namespace {

// The custom status in the next "sync" of the user's own record (up to 5 s); "(none)" when none came.
std::string ownCustom(Account& a) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end)
        if (auto q = a.c->recv(200))
            if (auto* r = findRec(*q, "u", "uid", a.uid); r && q->type == "sync") return recordGet(*r, "custom");
    return "(none)";
}

}  // namespace

TEST_F(ServerCommunity, CustomStatusIsCheckedInBytesAndAsUtf8) {
    Account ann = account("ann");
    drain(ann);
    const std::string tooLong = "The custom status can be up to 128 bytes.";
    const std::string broken = "The custom status must be plain text on one line.";
    const struct {
        const char* what;
        std::string custom;
        std::string refusal;  // empty: accepted and stored trimmed
    } cases[] = {
        {"ends in a 2-byte character", std::string(126, 'a') + "\xC3\xA9", ""},
        {"ends in a 3-byte character", std::string(125, 'b') + "\xE2\x82\xAC", ""},
        {"ends in a 4-byte character", std::string(124, 'c') + "\xF0\x9F\x98\x80", ""},
        {"128 bytes inside spaces", "  " + std::string(128, 'd') + " ", ""},
        {"129 ASCII bytes", std::string(129, 'e'), tooLong},
        {"129 bytes ending in a 2-byte character", std::string(127, 'f') + "\xC3\xA9", tooLong},
        {"129 bytes ending in a 4-byte character", std::string(125, 'g') + "\xF0\x9F\x98\x80", tooLong},
        {"3-byte character cut short", std::string(126, 'h') + "\xE2\x82", broken},
        {"stray continuation byte", "\x80hello", broken},
        {"overlong slash", "a\xC0\xAF", broken},
        {"surrogate half", "a\xED\xA0\x80", broken},
        {"past U+10FFFF", "a\xF4\x90\x80\x80", broken},
        {"invalid lead byte", "a\xFF", broken},
        {"control character", "a\x01z", broken},
    };
    std::string stored;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const Pkt p = pkt("presence", {{"status", "online"}, {"custom", k.custom}});
        if (k.refusal.empty()) {
            ann.c->send(p);
            stored = std::string(trimSpace(k.custom));
            EXPECT_EQ(ownCustom(ann), stored);
        } else {
            EXPECT_EQ(refused(ann, p), k.refusal);
        }
    }
    // The refusals left the last accepted status in place.
    EXPECT_EQ(recordGet(freshReady("ann").records[0], "custom"), stored);
}
