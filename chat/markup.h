// Message markup: content text split into blocks and styled runs, the mention test, invite codes,
// the one-line preview and shortcodes on send. Pure functions; the only state read is the user
// directory and the signed-in account (state/client_state.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class BlockKind : int { Paragraph = 0, CodeBlock = 1, Quote = 2, Heading1 = 3, Heading2 = 4, Heading3 = 5, Bullet = 6 };

using StyleFlags = uint32_t;
constexpr StyleFlags StyleBold = 0x0001;
constexpr StyleFlags StyleItalic = 0x0002;
constexpr StyleFlags StyleUnderline = 0x0004;
constexpr StyleFlags StyleStrike = 0x0008;
constexpr StyleFlags StyleInlineCode = 0x0010;
constexpr StyleFlags StyleSpoiler = 0x0020;
constexpr StyleFlags StyleLink = 0x0040;
constexpr StyleFlags StyleMention = 0x0080;
constexpr StyleFlags StyleHeading1 = 0x0100;
constexpr StyleFlags StyleHeading2 = 0x0200;
constexpr StyleFlags StyleHeading3 = 0x0400;
constexpr StyleFlags StyleCodeBlock = 0x0800;  // set by the layout
constexpr StyleFlags StyleEmoji = 0x1000;      // set by the layout

struct MarkupBlock {
    BlockKind kind = BlockKind::Paragraph;
    std::u16string text;

    bool operator==(const MarkupBlock&) const = default;
};

struct MarkupRun {
    std::u16string text;
    StyleFlags style = 0;
    int32_t spoiler = -1;     // index of the spoiler the run is in, -1 for none
    std::u16string link;      // target of a link run
    int64_t mentionUid = 0;   // user of a mention run; 0 for "@everyone"

    bool operator==(const MarkupRun&) const = default;
};

std::vector<MarkupBlock> splitBlocks(std::u16string_view content);

// Appends the runs of `text`. Callers start with the block's style, spoiler -1 and a counter of 0
// shared by all blocks of one message.
void parseInline(std::u16string_view text, StyleFlags style, int32_t spoiler, int32_t& spoilerCounter,
                 std::vector<MarkupRun>& out);
// The same with account names looked up in `mentions` (chat/mention_index.h), which reads the
// user directory once at its first use: one index for all blocks of a message keeps a message
// of many short blocks from reading the directory once per block.
struct MentionIndex;
void parseInline(std::u16string_view text, StyleFlags style, int32_t spoiler, int32_t& spoilerCounter,
                 std::vector<MarkupRun>& out, MentionIndex& mentions);

// Whether a message received from the server notifies the signed-in user: a mention by account
// name, "@everyone" when the server allowed it (`everyoneAllowed`), or a reply to them.
bool mentionsMe(std::string_view content, int64_t authorId, bool everyoneAllowed, int64_t replyId,
                int64_t replyAuthorId);

// The code after the first "/invite ": 4 to 32 ASCII letters or digits, else empty.
std::string inviteCode(std::string_view content);

// The content as one line without markup; spoilers read "[spoiler]".
std::string plainPreview(std::string_view content);

// ":name:" of a table emoji replaced by the emoji; everything else kept.
std::string expandShortcodes(std::string_view text);

// Characters examined by the parsers since the last reset; tests use it to check that work
// grows linearly with the input.
struct MarkupWork {
    uint64_t examined = 0;
};
extern MarkupWork markupWork;
