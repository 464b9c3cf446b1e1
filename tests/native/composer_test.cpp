// The composer's rules: formatting, emoji suggestions, typing notices and the typing line,
// what sending does, the Up-arrow edit, the context menu's rows and pasted pictures' files.
#include "chat/composer.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "base/slot_text.h"
#include "chat/composer_state.h"
#include "chat/emoji_table.h"
#include "chat/utf16.h"
#include "state/records.h"
#include "tests/native/state_fixture.h"

namespace {

// Finds a format by its menu label. It throws instead of returning a reference to nothing, so a
// wrong label fails the test.
const TextFormat& format(std::string_view label) {
    for (const TextFormat& f : kTextFormats)
        if (label == f.label) return f;
    throw std::runtime_error("no format");
}

std::string utf8(std::u16string_view s) { return utf16ToUtf8(s); }

}  // namespace

TEST(ComposerFormat, WrapsUnwrapsAndQuotesLines) {
    const std::u16string text = u"say hello now";
    // Offsets are UTF-16 indices: 4 to 9 covers "hello". The selection afterwards still covers the
    // word inside the markers.
    const EditResult bold = applyFormat(text, 4, 9, format("Bold"));
    EXPECT_EQ(utf8(bold.text), "say **hello** now");
    EXPECT_EQ(utf8(bold.text.substr(bold.selStart, bold.selEnd - bold.selStart)), "hello");
    // Applying Bold again to the selection inside the markers removes them and restores the
    // offsets to 4 and 9.
    const EditResult back = applyFormat(bold.text, bold.selStart, bold.selEnd, format("Bold"));
    EXPECT_EQ(back.text, text);
    EXPECT_EQ(back.selStart, 4u);
    EXPECT_EQ(back.selEnd, 9u);

    // A selection made right to left, an empty one, and one past the end.
    EXPECT_EQ(utf8(applyFormat(text, 9, 4, format("Spoiler")).text), "say ||hello|| now");
    // With an empty selection at 3, both markers are inserted at the caret and the caret moves
    // between them, to 4.
    const EditResult empty = applyFormat(text, 3, 3, format("Code"));
    EXPECT_EQ(utf8(empty.text), "say`` hello now");
    EXPECT_EQ(empty.selStart, 4u);
    // An end past the text is clamped to its size of 13, so 10 to 13 wraps "now".
    EXPECT_EQ(utf8(applyFormat(text, 10, 99, format("Strikethrough")).text), "say hello ~~now~~");
    // Wrapped only on one side: wrapped again.
    EXPECT_EQ(utf8(applyFormat(u"__x", 2, 3, format("Underline")).text), "____x__");

    // Quote on two lines of the field (CR LF): each line starts with "> ".
    const std::u16string lines = u"first\r\nsecond";
    // The whole text is selected, and the selection afterwards spans the whole quoted text,
    // prefixes included.
    const EditResult quote = applyFormat(lines, 0, lines.size(), format("Quote"));
    EXPECT_EQ(utf8(quote.text), "> first\r\n> second");
    EXPECT_EQ(quote.selStart, 0u);
    EXPECT_EQ(quote.selEnd, quote.text.size());
    // The selection starts at 2, the "b" line, so "a" gets no prefix while "b" and "c" do.
    EXPECT_EQ(utf8(applyFormat(u"a\nb\nc", 2, 5, format("Quote")).text), "a\n> b\n> c");
}

TEST(ComposerFormat, SevenFormatsInMenuOrder) {
    std::vector<std::string> labels;
    for (const TextFormat& f : kTextFormats) labels.push_back(f.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Bold", "Italic", "Underline", "Strikethrough", "Spoiler", "Code", "Quote"}));
    // Quote is the seventh entry. It works on whole lines, has a left double quotation mark as its
    // glyph, and adds nothing after the text.
    EXPECT_TRUE(kTextFormats[6].lineMode);
    EXPECT_EQ(kTextFormats[6].glyph, u"\u201C");
    EXPECT_TRUE(kTextFormats[6].suffix.empty());
}

TEST(ComposerAutocomplete, RangeNeedsTwoNameCharactersAfterAFreeColon) {
    const struct {
        const char16_t* text;
        bool shown;
        const char* query;
    } cases[] = {
        {u" :x", false, ""},
        {u" :xy", true, "xy"},
        {u":xy", true, "xy"},
        {u"a:xy", false, ""},
        {u"9:xy", false, ""},
        {u"(:smi_le2", true, "smi_le2"},
        {u" :x y", false, ""},
        {u" :x-y", false, ""},
        {u"no colon", false, ""},
        {u":", false, ""},
    };
    // A list shows only when the colon is at the start, or follows a space or "(", and is followed
    // by two or more name characters up to the caret. A letter or digit before the colon, or a
    // space or hyphen after it, shows nothing.
    for (const auto& c : cases) {
        const std::u16string_view text(c.text);
        const auto r = autocompleteRange(text, text.size());
        EXPECT_EQ(r.has_value(), c.shown) << utf8(text);
        if (r && c.shown) {
            EXPECT_EQ(r->query, c.query) << utf8(text);
            EXPECT_EQ(r->caret, text.size());
            EXPECT_EQ(text[r->colon], u':');
        }
    }
    // The caret, not the text's end, decides; a caret outside the text shows nothing.
    EXPECT_TRUE(autocompleteRange(u"hi :smile there", 9).has_value());
    // 15 is the end of the text, after "there", where no colon starts the word, so nothing shows.
    EXPECT_FALSE(autocompleteRange(u"hi :smile there", 15).has_value());
    // ":ab" has 3 units, so a caret at 4 lies outside it.
    EXPECT_FALSE(autocompleteRange(u":ab", 4).has_value());
}

TEST(ComposerAutocomplete, ResultsFollowTheFieldAndInsertTheEmoji) {
    Autocomplete ac;
    const std::u16string text = u"hi :heart";
    // The arguments are the text, the selection start and end, and whether the field has focus.
    // from is 3, the colon's index.
    updateAutocomplete(ac, text, text.size(), text.size(), true);
    ASSERT_TRUE(ac.open());
    EXPECT_LE(ac.results.size(), size_t(kAutocompleteMax));
    EXPECT_EQ(std::string(emojiTable[size_t(ac.results[0])].name), "heart");
    EXPECT_EQ(ac.from, 3u);

    // Down and Up wrap around.
    moveAutocomplete(ac, -1);
    // Moving up from the first result wraps to the last one, and moving down from there wraps back
    // to 0.
    EXPECT_EQ(ac.selected, int(ac.results.size()) - 1);
    moveAutocomplete(ac, 1);
    EXPECT_EQ(ac.selected, 0);

    // The range from the colon to the caret is replaced with the selected emoji and a space, and
    // the caret is left after that space.
    const auto ins = insertAutocomplete(ac, text);
    ASSERT_TRUE(ins);
    const std::string expected = std::string("hi ") + emojiTable[size_t(ac.results[0])].emoji + " ";
    EXPECT_EQ(utf8(ins->text), expected);
    EXPECT_EQ(ins->selStart, ins->text.size());
    EXPECT_EQ(ins->selEnd, ins->selStart);

    // A selection, no focus or a caret elsewhere closes the list.
    using State = std::tuple<size_t, size_t, bool>;
    // The three states are a selection from the colon to the end, no focus, and a caret at 2,
    // before the colon.
    for (auto [a, b, focused] : {State{3, text.size(), true}, State{text.size(), text.size(), false}, State{2, 2, true}}) {
        Autocomplete other = ac;
        updateAutocomplete(other, text, a, b, focused);
        EXPECT_FALSE(other.open());
    }
    // Esc keeps it closed for this name; typing on opens it again.
    dismissAutocomplete(ac);
    updateAutocomplete(ac, text, text.size(), text.size(), true);
    EXPECT_FALSE(ac.open());
    const std::u16string more = text + u"_";
    updateAutocomplete(ac, more, more.size(), more.size(), true);
    EXPECT_TRUE(ac.open());
    // A stale range (the text shrank under it) inserts nothing.
    EXPECT_FALSE(insertAutocomplete(ac, u"hi"));
}

// The fixture adds guild 1 with channels 10 and 11, and users 7, 8 and 9, whose names the typing
// line uses.
struct ComposerTest : StateTest {
    void SetUp() override {
        StateTest::SetUp();
        composerState = {};
        composerAutocomplete = {};
        clearSlot(SlotComposer);
        for (const auto& r : {guild(1, "One"), channel(10, 1), channel(11, 1), user(7, "ann"), user(8, "bob"),
                              user(9, "cy")})
            applyRecord(r);
    }
    void TearDown() override {
        clearSlot(SlotComposer);
        composerState = {};
        StateTest::TearDown();
    }
};

// A notice goes out only when there is text, a channel and no edit in progress, and more than 4000
// ms have passed since the last notice sent. 5000 is exactly 4000 after 1000, so it stays silent,
// while 5001 sends. 9000 is 3999 after 5001, so it is refused, and 9002 sends. The refused steps
// at 1000 do not start the window.
TEST_F(ComposerTest, TypingNoticeAtMostEveryFourSeconds) {
    TypingThrottle t;
    const struct {
        int64_t at, channel;
        bool editing;
        const char* text;
        bool sent;
    } steps[] = {
        {1000, 10, false, "", false},      // empty
        {1000, 0, false, "h", false},      // no channel
        {1000, 10, true, "h", false},      // editing
        {1000, 10, false, "h", true},
        {2000, 10, false, "he", false},
        {5000, 10, false, "hel", false},   // exactly 4000 ms later
        {5001, 10, false, "hell", true},
        {9000, 10, false, "hello", false},
        {9002, 10, false, "hello!", true},
    };
    for (const auto& s : steps)
        EXPECT_EQ(typingDue(t, s.channel, s.editing, s.text, s.at), s.sent) << s.at << " " << s.text;
}

// typing maps a channel to each user's expiry time. An expiry equal to now already counts as
// expired, and the signed-in user is never named.
TEST_F(ComposerTest, TypingLineNamesOthersStillTyping) {
    const int64_t now = 50000;
    auto& typing = clientState.typing;
    typing[10][kMe] = now + 1000;  // the signed-in user never shows
    EXPECT_EQ(typingLine(10, now), "");
    typing[10][7] = now + 1000;
    EXPECT_EQ(typingLine(10, now), "ann is typing");
    typing[10][8] = now + 6000;
    EXPECT_EQ(typingLine(10, now), "ann and bob are typing");
    typing[10][9] = now;  // expired
    typing[11][9] = now + 500;  // another channel
    EXPECT_EQ(typingLine(10, now), "ann and bob are typing");
    typing[10][9] = now + 1;
    // With user 9 moved to now + 1, three others are typing in channel 10, which is reported as
    // several people.
    EXPECT_EQ(typingLine(10, now), "Several people are typing");
    EXPECT_EQ(typingLine(12, now), "");

    // The timer's tick drops expired entries and says whether any remain.
    EXPECT_TRUE(typingTick(now + 1000));
    EXPECT_EQ(typing[10].size(), 1u);
    // At now + 6000 the last entry goes, and channels left with no entries are removed from the
    // map.
    EXPECT_FALSE(typingTick(now + 6000));
    EXPECT_TRUE(typing.empty());
}

// The cases show that 2500 ASCII characters pass while 2001 four-byte emoji are refused, so the
// limit is not a plain count of characters. Offline is checked before length. Blank text does
// nothing. Text is trimmed, CR LF becomes LF, a known shortcode becomes its emoji and an unknown
// one stays as typed.
TEST_F(ComposerTest, SendDecisions) {
    std::string emoji2001;
    for (int i = 0; i < 2001; ++i) emoji2001 += "\xF0\x9F\x98\x80";
    const std::string ascii2500(2500, 'a');
    const struct {
        const char* what;
        ComposerInput in;
        SendAction action;
        std::string content;
        const char* toast;
    } cases[] = {
        {"2500 ASCII characters", {ascii2500, 10, true}, SendAction::Send, ascii2500, ""},
        {"2001 four-byte emoji", {emoji2001, 10, true}, SendAction::Refuse, emoji2001, "Message too long"},
        {"offline", {"hi", 10, false}, SendAction::Refuse, "hi", "Not sent"},
        {"offline beats too long", {emoji2001, 10, false}, SendAction::Refuse, emoji2001, "Not sent"},
        {"no channel", {"hi", 0, true}, SendAction::Nothing, "hi", ""},
        {"blank", {" \r\n\t ", 10, true}, SendAction::Nothing, "", ""},
        {"trimmed, CR LF to LF, shortcodes", {"\r\n :grinning: and\r\n:nope: \r\n", 10, true}, SendAction::Send,
         "\xF0\x9F\x98\x80 and\n:nope:", ""},
        {"edit", {" fixed ", 10, true, 55}, SendAction::Edit, "fixed", ""},
        {"attachments", {"", 10, true, 0, 0, true}, SendAction::SendAttachments, "", ""},
        {"attachments while uploading", {"x", 10, true, 0, 0, true, true}, SendAction::Send, "x", ""},
    };
    for (const auto& c : cases) {
        // 1234 is the nonce, and it comes back as the packet's nonce field.
        const SendDecision d = decideSend(c.in, 1234);
        EXPECT_EQ(d.action, c.action) << c.what;
        EXPECT_EQ(d.content, c.content) << c.what;
        EXPECT_EQ(d.toastTitle, c.toast) << c.what;
        // The composer is cleared only for Send, Edit and SendAttachments.
        EXPECT_EQ(d.clearComposer, c.action != SendAction::Nothing && c.action != SendAction::Refuse) << c.what;
    }
    EXPECT_EQ(decideSend(cases[1].in, 1).toastText, "Messages can be up to 2000 characters.");
    EXPECT_EQ(decideSend(cases[2].in, 1).toastText, "You're offline. Parlenza is reconnecting.");

    // The fields are given by position: text, channel, online, the id of the message being edited,
    // and the reply target, which the next lines name replyTarget.
    ComposerInput reply{"answer", 10, true, 0, 77};
    const Pkt send = decideSend(reply, 1234).packet;
    EXPECT_EQ(send.type, "msg_send");
    EXPECT_EQ(send.get("cid"), "10");
    EXPECT_EQ(send.get("content"), "answer");
    EXPECT_EQ(send.get("nonce"), "1234");
    EXPECT_EQ(send.get("reply"), "77");
    reply.replyTarget = 0;
    // A reply target of 0 leaves the reply field empty.
    EXPECT_EQ(decideSend(reply, 1).packet.get("reply"), "");

    const Pkt edit = decideSend(cases[7].in, 1).packet;
    EXPECT_EQ(edit.type, "msg_edit");
    EXPECT_EQ(edit.get("mid"), "55");
    EXPECT_EQ(edit.get("content"), "fixed");
}

// The connection was never started, so sending counts as offline: there is one warning toast, and
// the text and reply target stay.
TEST_F(ComposerTest, OfflineSendKeepsTextAndReplyAndToasts) {
    clientState.currentChannel = 10;
    composerState.replyTarget = 77;
    setSlotText(SlotComposer, "still here");
    sendComposer();  // the connection was never started
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].title, "Not sent");
    EXPECT_EQ(toasts[0].colour, kColourWarning);
    EXPECT_EQ(toasts[0].durationMs, 4500);
    EXPECT_EQ(slotText(SlotComposer), "still here");
    EXPECT_EQ(composerState.replyTarget, 77);
}

// The helper builds a message with an id, an author and a kind, where kind 0 is the default.
TEST(ComposerEdit, UpEditsTheNewestOwnNormalMessage) {
    auto msg = [](int64_t id, int64_t author, int64_t kind = 0) {
        Msg m;
        m.id = id;
        m.author = author;
        m.kind = kind;
        return m;
    };
    EXPECT_EQ(lastOwnMessage({msg(1, kMe), msg(2, 7), msg(3, kMe), msg(4, 7)}, kMe), 3);
    // A message of non-zero kind is skipped even when it is the user's own. 0 means there is no
    // message to edit.
    EXPECT_EQ(lastOwnMessage({msg(1, kMe), msg(2, kMe, 1), msg(3, 7)}, kMe), 1);  // a notice is skipped
    EXPECT_EQ(lastOwnMessage({msg(1, 7)}, kMe), 0);
    EXPECT_EQ(lastOwnMessage({}, kMe), 0);
}

TEST(ComposerMenu, RowsThatApply) {
    using A = FieldMenuAction;
    // Joins the labels of the rows that apply, in menu order, with commas.
    auto labels = [](const FieldMenuState& s) {
        std::string out;
        for (A a : fieldMenuRows(s)) out += std::string(out.empty() ? "" : ",") + fieldMenuLabel(a);
        return out;
    };
    EXPECT_EQ(labels({true, true, true, true, false}), "Format,Undo,Cut,Copy,Paste,Delete,Select all,Insert emoji");
    EXPECT_EQ(labels({true, false, false, false, true}), "Insert emoji");
    EXPECT_EQ(labels({false, true, false, false, false}), "Cut,Copy,Delete,Select all");
    EXPECT_EQ(labels({false, false, true, true, true}), "Undo,Paste");
}

TEST(ComposerPaste, ScreenshotsNeverOverwriteEachOther) {
    ScratchDir temp;
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 3;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    // The stem is the local time as year, month and day, a dash, then hours, minutes and seconds,
    // each zero-padded.
    EXPECT_EQ(screenshotStem(t), "screenshot-20260103-090507");

    const auto folder = temp.path / "Parlenza";
    ASSERT_FALSE(std::filesystem::exists(folder));
    // The Parlenza folder is created by the first save, and that save takes the bare stem.
    const auto first = saveScreenshot(temp.path, t, "one");
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, folder / "screenshot-20260103-090507.png");
    const auto second = saveScreenshot(temp.path, t, "two");
    ASSERT_TRUE(second);
    // A second save in the same second gets -2 instead of replacing the first file.
    EXPECT_EQ(*second, folder / "screenshot-20260103-090507-2.png");

    // A file of that name left from earlier stays as it was; the next free name is taken.
    t.tm_sec = 8;
    std::ofstream(folder / "screenshot-20260103-090508.png") << "old";
    std::ofstream(folder / "screenshot-20260103-090508-2.png") << "older";
    // The stem and -2 are both taken by files from earlier, so the third save gets -3 and leaves
    // both as they were.
    const auto third = saveScreenshot(temp.path, t, "three");
    ASSERT_TRUE(third);
    EXPECT_EQ(third->filename(), "screenshot-20260103-090508-3.png");

    auto content = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    EXPECT_EQ(content(*first), "one");
    EXPECT_EQ(content(*second), "two");
    EXPECT_EQ(content(*third), "three");
    EXPECT_EQ(content(folder / "screenshot-20260103-090508.png"), "old");
    EXPECT_EQ(content(folder / "screenshot-20260103-090508-2.png"), "older");

    // "Parlenza" taken by a file: no folder, nothing written.
    ScratchDir blocked;
    std::ofstream(blocked.path / "Parlenza") << "x";
    // A file named Parlenza stops the folder from being created, and the save returns nothing.
    EXPECT_FALSE(saveScreenshot(blocked.path, t, "png"));
}
