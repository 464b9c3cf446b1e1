// The composer's rules that need no window: formatting a selection, the emoji suggestions
// while a ":name" is typed, when a typing notice goes out and who is shown typing, what
// sending does with the text, the Up-arrow edit, the context menu's rows and where a pasted
// picture is saved. The window code (composer_*_win.cpp) feeds them the field's text and
// selection. Texts are UTF-16 as the field holds them (line breaks CR LF).
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chat/msg.h"
#include "net/pkt.h"

// --- Formatting ------------------------------------------------------------------------------

struct TextFormat {
    const char* label;         // "Bold", ...
    std::u16string_view glyph; // the toolbar button's text
    std::u16string_view prefix, suffix;
    bool lineMode;             // every line gets the prefix (Quote)
};
// Bold, Italic, Underline, Strikethrough, Spoiler, Code, Quote.
extern const std::array<TextFormat, 7> kTextFormats;

struct EditResult {
    std::u16string text;
    size_t selStart = 0, selEnd = 0;  // the selection (or caret) afterwards
};

// The format applied to the selection [a, b) (clamped to the text; a > b swapped). Line mode:
// the prefix before the selection and after each of its line feeds. Otherwise an already
// wrapped selection is unwrapped, else wrapped; the inner text stays selected.
EditResult applyFormat(std::u16string_view text, size_t a, size_t b, const TextFormat& format);

// --- Emoji suggestions -----------------------------------------------------------------------

constexpr int kAutocompleteMax = 8;

struct AutocompleteRange {
    size_t colon = 0, caret = 0;  // the ":" and the caret: what an insertion replaces
    std::string query;            // the typed name, UTF-8
};

// A ":" at least 3 characters before the caret, only letters, digits and "_" between, and no
// letter or digit right before the ":".
std::optional<AutocompleteRange> autocompleteRange(std::u16string_view text, size_t caret);

struct Autocomplete {
    std::vector<int> results;  // emojiTable indices, best first
    int selected = 0;
    size_t from = 0, to = 0;   // the range an insertion replaces
    bool dismissed = false;    // Esc closed the suggestions for [from, to)
    bool open() const { return !results.empty(); }
};

// Recomputed for the field's state: cleared without the focus, with a selection, or when the
// caret is not after a ":name"; the selected row is kept while it is still in range.
void updateAutocomplete(Autocomplete& ac, std::u16string_view text, size_t selStart, size_t selEnd, bool focused);
// Esc: the results close and stay closed for this ":name" until the text or caret moves on.
void dismissAutocomplete(Autocomplete& ac);
// Down (+1) and Up (-1), cyclically.
void moveAutocomplete(Autocomplete& ac, int direction);
// The selected result (or `index` when >= 0) replaces the range, followed by one space; the
// caret goes after the space. Nothing (nullopt) without results or with a range outside the text.
std::optional<EditResult> insertAutocomplete(const Autocomplete& ac, std::u16string_view text, int index = -1);

// --- Typing ----------------------------------------------------------------------------------

constexpr int64_t kTypingSendGapMs = 4000;

struct TypingThrottle {
    bool sent = false;
    int64_t lastSent = 0;  // tick of the last notice
};

// On a change of the composer's text: true (and the time noted) when a channel is current, no
// message is being edited, the text is not empty and the last notice is more than 4000 ms old.
bool typingDue(TypingThrottle& t, int64_t channelId, bool editing, std::string_view text, int64_t now);

// EN_CHANGE of the composer: a "typing" notice when due.
void composerTextChanged();
// TIMER_TYPING: drops expired entries (repainting when any went); false when none remain,
// so the timer can stop.
bool typingTick(int64_t now);

// The line under the composer for the channel: "A is typing", "A and B are typing", "Several
// people are typing", or empty; the signed-in user and expired entries do not count.
std::string typingLine(int64_t channelId, int64_t now);

// --- Sending ---------------------------------------------------------------------------------

constexpr size_t kMaxMessageBytes = 8000;

struct ComposerInput {
    std::string text;            // the composer as it is (UTF-8)
    int64_t channel = 0;         // current, 0 for none
    bool connected = false;
    int64_t editing = 0;         // message being edited
    int64_t replyTarget = 0;
    bool attachmentsPending = false;
    bool uploading = false;
};

enum class SendAction { Nothing, Refuse, Edit, SendAttachments, Send };

struct SendDecision {
    SendAction action = SendAction::Nothing;
    std::string content;  // trimmed, shortcodes expanded
    std::string toastTitle, toastText;  // Refuse: why (amber, the text stays)
    Pkt packet;           // Edit and Send: the request
    bool clearComposer = false;
};

// What Enter or the Send button does with the composer (the nonce for a new message).
SendDecision decideSend(const ComposerInput& in, int64_t nonce);

// Enter or the Send button: decides with the client's state and does it (request, toast, edit
// mode left, composer and reply target cleared, list scrolled to the bottom).
void sendComposer();

// A channel was opened: edit mode ends (its text cleared); a different channel also drops the
// reply target.
void composerChannelOpened(int64_t channelId);

// The message Up in an empty composer edits: the newest normal message of `me`, searching from
// the newest backwards; 0 when there is none.
int64_t lastOwnMessage(const std::vector<Msg>& messages, int64_t me);

// --- Context menu ----------------------------------------------------------------------------

enum class FieldMenuAction { Format, Undo, Cut, Copy, Paste, Delete, SelectAll, InsertEmoji };

struct FieldMenuState {
    bool composer = false;     // Format and Insert emoji only there
    bool selection = false;
    bool canUndo = false;
    bool clipboardUsable = false;  // Unicode text or a bitmap
    bool empty = true;
};

// The rows that apply, in menu order.
std::vector<FieldMenuAction> fieldMenuRows(const FieldMenuState& s);
const char* fieldMenuLabel(FieldMenuAction a);

// The composer's state besides its text and reply or edit target.
extern Autocomplete composerAutocomplete;
extern TypingThrottle composerTyping;

// Text for the native field: bare LF become CR LF (message content uses LF alone).
std::string toFieldLineBreaks(std::string_view text);

// --- Pasted pictures -------------------------------------------------------------------------

// "screenshot-YYYYMMDD-HHMMSS" of the local time.
std::string screenshotStem(const std::tm& local);

// Writes the PNG bytes into `tempDir`/Parlenza (created when missing) as stem + ".png", or
// stem + "-2.png", "-3.png"... when taken, never replacing a file. The path written, or nullopt
// when the folder cannot be made, writing fails or 100 names are taken.
std::optional<std::filesystem::path> saveScreenshot(const std::filesystem::path& tempDir, const std::tm& local,
                                                    std::string_view png);
