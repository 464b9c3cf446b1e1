// A small user directory for the markup tests, and runs and blocks written as short strings so
// that tables of cases stay readable.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/markup.h"
#include "chat/utf16.h"
#include "state/client_state.h"

struct MarkupTest : ::testing::Test {
    void SetUp() override {
        clientState = {};
        clientState.me.uid = 100;
        clientState.me.name = "me_user";
        clientState.me.display = "Me";
        clientState.users[7] = User{.name = "bob", .display = "Bobby"};
        clientState.users[9] = User{.name = "BOB", .display = "Second Bob"};  // same name, later id
        clientState.users[12] = User{.name = "ann.lee", .display = "Ann"};
        clientState.users[15] = User{.name = "nodisplay"};
        touchUserDirectory();
    }
    void TearDown() override { clientState = {}; }
};

// Style letters: 1-3 heading levels, B bold, I italic, U underline, S strike, C inline code,
// P spoiler (with its index), L link, M mention (with "#uid").
inline std::string describe(const std::vector<MarkupRun>& runs) {
    std::string out;
    const std::pair<StyleFlags, char> letters[] = {
        {StyleHeading1, '1'},    {StyleHeading2, '2'}, {StyleHeading3, '3'}, {StyleBold, 'B'},
        {StyleItalic, 'I'},      {StyleUnderline, 'U'}, {StyleStrike, 'S'},  {StyleInlineCode, 'C'},
        {StyleSpoiler, 'P'},     {StyleLink, 'L'},     {StyleMention, 'M'}};
    for (const MarkupRun& r : runs) {
        if (!out.empty()) out += " / ";
        for (const auto& [bit, letter] : letters)
            if (r.style & bit) out += letter;
        if (r.spoiler >= 0) out += std::to_string(r.spoiler);
        out += ":" + utf16ToUtf8(r.text);
        if (!r.link.empty()) out += "->" + utf16ToUtf8(r.link);
        if (r.style & StyleMention) out += "#" + std::to_string(r.mentionUid);
    }
    return out;
}

inline std::vector<MarkupRun> parseText(const std::string& text, StyleFlags style = 0) {
    std::vector<MarkupRun> runs;
    int32_t counter = 0;
    parseInline(utf8ToUtf16(text), style, -1, counter, runs);
    return runs;
}
