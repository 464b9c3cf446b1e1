// The message list's portable side: where rows go, how high each is, which ones the view shows
// for a scroll offset counted from the bottom, keeping the view still when messages arrive
// while scrolled up, when to ask for an older page, and the texts and choices of the hover
// toolbar, the message menu, the pinned-messages entries and the invite card. The Windows
// painter (chat/messages_win.cpp) draws what this decides. Lengths are pixels at the current
// scale (design units through px) unless a name says otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chat/msg.h"
#include "chat/msg_store.h"
#include "chat/rich_text.h"
#include "ui/rect.h"

// Design units of the list.
constexpr int kListAvatarSize = 38, kListAvatarLeft = 20, kListTextLeft = 72;
constexpr int kListRightMargin = 24, kListMinTextWidth = 80;
constexpr int kLoadingOlderRow = 46, kChannelStartBlock = 150, kListBottomPad = 16;
constexpr int kInviteEmbedHeight = 104;
constexpr int kOlderPageReach = 300;   // an older page is asked for this close to the top
constexpr int kJumpToPresentAfter = 400;
constexpr int kWheelNotch = 90;        // per wheel delta of 120

struct ListGeometry {
    int avatarX = 0;    // left of the 38 px avatars
    int textX = 0;      // left of the text column
    int textWidth = 0;  // width of every message's layout
};
// For the list's rectangle: avatars 20 in, text 72 in and max(width - 72 - 24, 80) wide.
ListGeometry listGeometry(const Rect& list);

struct PreviewSize {
    int width = 0, height = 0;
};
// The box an attachment takes for a text width: a picture at most min(W, 440) x 320 (never
// enlarged past the window's scale, at least 40 each way; 300 x 200 at most without its size),
// anything else a file card min(W, 420) x 64.
PreviewSize previewSize(const Att& att, int textWidth);

// GIF messages (through messageHooks; none until GIFs exist).
bool isGifMessage(const Msg& m);
// Room for the embed under the text: the GIF box + 4, the invite card's 104 for a normal
// message with an invite code, else 0.
int embedHeight(const Msg& m, int textWidth);

// Layouts built since the program started: scrolling must never add to it.
extern uint64_t layoutsBuilt;
// Builds the message's layout for `width` unless it holds one built for that width.
void ensureLayout(Msg& m, int width, TextMeasurer& measurer);
// The channel is shown: the layouts of the few channels shown last stay, older channels' are
// dropped (rebuilt when shown again), so an account with many channels does not keep a layout
// for every message it ever loaded.
constexpr size_t kLayoutChannels = 4;
void holdLayoutsFor(int64_t channelId);

// The measured parts of one row.
struct RowParts {
    int layout = 0;                // text layout height (0 when the text is not shown)
    int embed = 0;
    std::vector<int> attachments;  // heights of the attachment boxes
    int reactions = 0;             // height of the reaction chips, 0 when none
};
// Notices: text + 18; a group start: 16, 22 more for a reply, 24, the parts, 4; a continuation:
// 6 + the parts. Reactions add 6 and attachments 6 + 8 per box when present.
int rowHeight(const Msg& m, bool groupStart, const RowParts& parts);

// The top area: the "Loading older messages..." row while older ones exist, else the channel's
// start block once loaded, else nothing.
int topAreaHeight(const MsgStore& store);

// One frame's list: every row's height and top (from the top of the content), built from the
// cached layouts (missing or stale ones are built first).
struct ListView {
    ListGeometry geo;
    int topArea = 0;
    std::vector<int> tops, heights;
    std::vector<char> groupStarts;
    int total = 0;  // top area + rows + 16
};
ListView measureList(MsgStore& store, const Rect& list, TextMeasurer& measurer, bool mayReact);

// The largest offset for a view of `viewHeight`.
float maxListOffset(const ListView& v, int viewHeight);
// Top of the content relative to the list's top for an offset from the bottom: content shorter
// than the view sits at the bottom.
int contentTop(const ListView& v, int viewHeight, float offset);
// The rows [first, last) that intersect the view.
struct RowRange {
    size_t first = 0, last = 0;
};
RowRange visibleRows(const ListView& v, int viewHeight, float offset);

// How far to move the offset this frame so that what the user reads stays put: the height of the
// rows that arrived below since the last paint of the channel when the list is scrolled up, 0 at
// the bottom (new messages push the list up). Clears the store's anchor flag.
int anchorShift(int64_t channelId, MsgStore& store, const ListView& v, float offset);
// Forgets what anchoring remembers (signing out).
void clearListMemory();

// Near the top (within 300) of a loaded channel with older messages: asks for the page before
// the oldest stored message (requestHistory keeps it to one until the answer or 5 s). True when
// a request went out. `now` is the tick requestHistory compares with.
bool requestOlderIfNear(int64_t channelId, MsgStore& store, const ListView& v, int viewHeight, float offset,
                        int64_t now);

// What the signed-in user may do with a message.
struct MessageRights {
    bool own = false;        // their own message
    bool mayManage = false;  // Manage messages on the channel's server (never in a DM)
    bool dm = false;
    bool mayReact = false;   // a DM, or Add reactions in the channel
};
MessageRights messageRights(const Msg& m, int64_t channelId);

enum class MsgAction { Reply, CopyText, AddReaction, More, Edit, Pin, Unpin, Save, Delete };

struct ToolbarButton {
    MsgAction action;
    int icon;
    const char* tip;
    bool danger;
};
// The hover toolbar, left to right: Reply, Add reaction (when allowed), More, Edit (own normal
// message), Delete (own, or may manage).
std::vector<ToolbarButton> toolbarButtons(const Msg& m, const MessageRights& rights);

struct MsgMenuItem {
    std::string label;
    MsgAction action = MsgAction::Reply;
    bool danger = false;
    int attachment = -1;  // Save rows
};
// The message menu's rows in order; "Save " rows only when `withSave`.
std::vector<MsgMenuItem> messageMenuItems(const Msg& m, const MessageRights& rights, bool withSave);

// The first `count` characters of UTF-8 text (never a cut character).
std::string firstChars(std::string_view utf8, size_t count);

// A pinned message's text: the content (or "[N attachment(s)]" without content), its first 75
// characters + "..." when longer than 300, "(contains a spoiler)" when it holds "||".
std::string pinEntryText(const Msg& m);

// The invite card of a message, from the cache entry of its code.
struct InviteCardView {
    enum State { Waiting, Bad, Ready } state = Waiting;
    std::string name, icon;
    int64_t guildId = 0, badge = 0;
    std::string online;   // "3 online"
    std::string members;  // "12 members", "1 member"
    bool joined = false;  // "Joined" (disabled) instead of "Join"
};
InviteCardView inviteCardView(const InviteCacheEntry* entry);

// The channel start block: "Welcome to #general" or the peer's name, and its line.
std::string channelStartTitle(int64_t channelId);
std::string channelStartLine(int64_t channelId);

// The reply band's text when the replied-to message is gone.
bool replyGone(const Msg& m);
