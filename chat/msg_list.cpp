/*
 * Measures the message list and derives what rows show. measureList walks a store oldest first
 * after the top area, reusing or building each text layout and summing each row's parts into tops
 * and heights. contentTop, visibleRows, maxListOffset and requestOlderIfNear read that ListView
 * with offset 0 meaning scrolled to the bottom. anchorShift shares gNewestPainted with
 * clearListMemory. holdLayoutsFor drops layouts of channels not shown lately. The rest builds
 * rights, toolbar and menu entries, pin and invite-card text and channel-start lines.
 */
#include "chat/msg_list.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "chat/markup.h"
#include "chat/utf16.h"
#include "chat/message_hooks.h"
#include "net/perm_bits.h"
#include "state/client_state.h"
#include "state/permissions.h"
#include "ui/icons.h"
#include "ui/units.h"

MessageHooks messageHooks;
// Incremented once for each layout ensureLayout builds.
uint64_t layoutsBuilt = 0;

namespace {

// The newest message id of each channel at its last paint, for anchoring.
std::map<int64_t, int64_t> gNewestPainted;

// Code points of UTF-8 text (continuation bytes do not count).
size_t charCount(std::string_view utf8) {
    size_t n = 0;
    // Only bytes of the form 10xxxxxx are skipped: "é" (bytes C3 A9) counts as 1.
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

ListGeometry listGeometry(const Rect& list) {
    ListGeometry g;
    g.avatarX = list.left + px(kListAvatarLeft);
    g.textX = list.left + px(kListTextLeft);
    // The text width has a floor, so a very narrow list still lays out text at the minimum width.
    g.textWidth = std::max(list.width() - px(kListTextLeft) - px(kListRightMargin), px(kListMinTextWidth));
    return g;
}

PreviewSize previewSize(const Att& att, int textWidth) {
    if (att.image && isImageName(att.name)) {
        const int maxW = std::min(textWidth, px(440)), maxH = px(320);
        if (att.w > 0 && att.h > 0) {
            // Fits both bounds and never enlarges past uiScale. With px(n) equal to n, a 1000x500
            // image at textWidth 600 has maxW 440, maxH 320. Its scale is min(0.64, 0.44, 1) =
            // 0.44, giving 440x220.
            const double scale = std::min({double(maxH) / att.h, double(maxW) / att.w, double(uiScale)});
            return {std::max(int(std::lround(att.w * scale)), px(40)), std::max(int(std::lround(att.h * scale)), px(40))};
        }
        // Images without known dimensions get a fixed box; non-images below get a file card.
        return {std::min(textWidth, px(300)), px(200)};
    }
    return {std::min(textWidth, px(420)), px(64)};
}

bool isGifMessage(const Msg& m) { return messageHooks.isGifMessage && messageHooks.isGifMessage(m); }

int embedHeight(const Msg& m, int textWidth) {
    // A GIF's height comes from the hook plus px(4); with no hook it is px(4) alone.
    if (isGifMessage(m)) return (messageHooks.gifBoxHeight ? messageHooks.gifBoxHeight(m, textWidth) : 0) + px(4);
    if (isNormal(m) && !inviteCode(m.content).empty()) return px(kInviteEmbedHeight);
    return 0;
}

void ensureLayout(Msg& m, int width, TextMeasurer& measurer) {
    // A layout is reused only at the same width, so resizing the list rebuilds every measured row.
    if (m.layout && m.layoutWidth == width) return;
    const std::u16string text = utf8ToUtf16(m.content);
    m.layout = buildLayout(text, width, isJumbo(m.kind, text), measurer);
    m.layoutWidth = width;
    ++layoutsBuilt;
}

void holdLayoutsFor(int64_t channelId) {
    static std::vector<int64_t> recent;  // most recently shown first
    // Painting the same channel again skips the list update.
    if (!recent.empty() && recent.front() == channelId) return;
    std::erase(recent, channelId);
    recent.insert(recent.begin(), channelId);
    // Channels beyond kLayoutChannels lose their layouts, least recently shown first; width -1
    // forces a rebuild if they return.
    while (recent.size() > kLayoutChannels) {
        if (MsgStore* store = findMsgStore(recent.back()))
            for (Msg& m : store->messages) {
                m.layout.reset();
                m.layoutWidth = -1;
            }
        recent.pop_back();
    }
}

int rowHeight(const Msg& m, bool groupStart, const RowParts& parts) {
    const int reactions = parts.reactions > 0 ? parts.reactions + px(6) : 0;
    // Join and leave notices add only text, padding and reactions; embeds and attachments are not
    // counted.
    if (!isNormal(m)) return parts.layout + px(18) + reactions;
    int z = parts.embed + parts.layout + reactions;
    if (!parts.attachments.empty()) {
        // Attachments add px(6) before them and px(8) after each. With previews of 200 and 64 that
        // is 6 + 208 + 72 = 286.
        z += px(6);
        for (int h : parts.attachments) z += h + px(8);
    }
    if (!groupStart) return px(6) + z;
    // A group start adds top padding, a reply bar when replying, the name line and bottom padding.
    return px(16) + (m.reply != 0 ? px(22) : 0) + px(24) + z + px(4);
}

int topAreaHeight(const MsgStore& store) {
    // The loading row shows while older pages remain, and the channel-start block once the start
    // is loaded; before loading there is nothing.
    if (store.more) return px(kLoadingOlderRow);
    return store.loaded ? px(kChannelStartBlock) : 0;
}

ListView measureList(MsgStore& store, const Rect& list, TextMeasurer& measurer, bool mayReact) {
    ListView v;
    v.geo = listGeometry(list);
    v.topArea = topAreaHeight(store);
    const size_t n = store.messages.size();
    v.tops.resize(n);
    v.heights.resize(n);
    v.groupStarts.resize(n);
    const int width = v.geo.textWidth;
    int y = v.topArea;
    // parts is reused across rows, so each field is set afresh every iteration.
    RowParts parts;
    for (size_t i = 0; i < n; ++i) {
        Msg& m = store.messages[i];
        const bool gif = isGifMessage(m);
        parts.layout = 0;
        // GIF messages and empty text get no layout; their height comes from the embed alone.
        if (!m.content.empty() && !gif) {
            ensureLayout(m, width, measurer);
            parts.layout = m.layout->height;
        }
        parts.embed = embedHeight(m, width);
        parts.attachments.clear();
        for (const Att& a : m.atts) parts.attachments.push_back(previewSize(a, width).height);
        // The hook's return value is taken as the reaction row's height.
        parts.reactions = !m.reactions.empty() && messageHooks.reactionRow
                              ? messageHooks.reactionRow(m, 0, 0, width, false, mayReact)
                              : 0;
        const bool start = startsGroup(store.messages, i);
        v.groupStarts[i] = start;
        v.tops[i] = y;
        v.heights[i] = rowHeight(m, start, parts);
        y += v.heights[i];
    }
    v.total = y + px(kListBottomPad);
    return v;
}

float maxListOffset(const ListView& v, int viewHeight) { return float(std::max(0, v.total - viewHeight)); }

int contentTop(const ListView& v, int viewHeight, float offset) {
    // With viewHeight 600 and total 1000, offset 0 gives -400: the list's end sits at the view's
    // bottom. Offset 400, the maximum, gives 0.
    return viewHeight - v.total + int(std::lround(offset));
}

RowRange visibleRows(const ListView& v, int viewHeight, float offset) {
    const int top = contentTop(v, viewHeight, offset);
    // Rows end where the next begins, so "ends above the view" holds for a prefix of them.
    size_t lo = 0, hi = v.tops.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (top + v.tops[mid] + v.heights[mid] <= 0) lo = mid + 1;
        else hi = mid;
    }
    size_t last = lo;
    while (last < v.tops.size() && top + v.tops[last] < viewHeight) ++last;
    return {lo, last};
}

int anchorShift(int64_t channelId, MsgStore& store, const ListView& v, float offset) {
    store.anchor = false;
    const int64_t newest = store.messages.empty() ? 0 : store.messages.back().id;
    auto seen = gNewestPainted.find(channelId);
    int shift = 0;
    // There is a shift only when newer messages arrived since the last paint and the list is
    // scrolled up. Their heights are summed and added to the offset, so the rows the reader sees
    // stay put. A channel's first paint has no entry and gives 0.
    if (seen != gNewestPainted.end() && newest > seen->second && offset > 0.5f) {
        for (size_t i = store.messages.size(); i-- > 0 && store.messages[i].id > seen->second;) shift += v.heights[i];
    }
    gNewestPainted[channelId] = newest;
    store.contentHeight = v.total;
    return shift;
}

// After this the next paint of each channel gives no shift.
void clearListMemory() { gNewestPainted.clear(); }

bool requestOlderIfNear(int64_t channelId, MsgStore& store, const ListView& v, int viewHeight, float offset,
                        int64_t now) {
    if (!store.loaded || !store.more || store.messages.empty()) return false;
    // Older history is requested only within kOlderPageReach of the top, asking for messages
    // before the oldest id held.
    if (maxListOffset(v, viewHeight) - offset > float(px(kOlderPageReach))) return false;
    return requestHistory(channelId, store.messages.front().id, now);
}

MessageRights messageRights(const Msg& m, int64_t channelId) {
    MessageRights r;
    const Channel* c = findChannel(channelId);
    // An author of 0 is never treated as the current user.
    r.own = m.author != 0 && m.author == clientState.me.uid;
    r.dm = c && c->type == ChannelDm;
    r.mayManage = c && !r.dm && c->guild != 0 && hasGuildPerm(c->guild, PermManageMessages);
    // DMs always allow reactions; other channels need the add-reactions bit.
    r.mayReact = r.dm || (c && (channelPerms(channelId) & PermAddReactions) != 0);
    return r;
}

std::vector<ToolbarButton> toolbarButtons(const Msg& m, const MessageRights& rights) {
    std::vector<ToolbarButton> out;
    out.push_back({MsgAction::Reply, IcReply, "Reply", false});
    if (rights.mayReact) out.push_back({MsgAction::AddReaction, IcSmile, "Add reaction", false});
    out.push_back({MsgAction::More, IcEllipsis, "More", false});
    if (rights.own && isNormal(m)) out.push_back({MsgAction::Edit, IcPencil, "Edit", false});
    // Delete is the only button with the danger flag set.
    if (rights.own || rights.mayManage) out.push_back({MsgAction::Delete, IcTrash, "Delete", true});
    return out;
}

std::string firstChars(std::string_view utf8, size_t count) {
    size_t chars = 0, i = 0;
    for (; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            // The loop stops at the start of character count + 1, keeping the last character's
            // continuation bytes: "héllo" with count 2 gives "hé", three bytes.
            if (chars == count) break;
            ++chars;
        }
    }
    return std::string(utf8.substr(0, i));
}

std::vector<MsgMenuItem> messageMenuItems(const Msg& m, const MessageRights& rights, bool withSave) {
    std::vector<MsgMenuItem> out;
    auto add = [&](std::string label, MsgAction action, bool danger = false, int attachment = -1) {
        out.push_back({std::move(label), action, danger, attachment});
    };
    add("Reply", MsgAction::Reply);
    if (!m.content.empty()) add("Copy text", MsgAction::CopyText);
    if (rights.mayReact) add("Add reaction", MsgAction::AddReaction);
    if (rights.own && isNormal(m)) add("Edit message", MsgAction::Edit);
    // Pin and unpin are offered to managers and in DMs.
    if (rights.mayManage || rights.dm)
        add(m.pinned ? "Unpin message" : "Pin message", m.pinned ? MsgAction::Unpin : MsgAction::Pin);
    if (withSave)
        for (size_t i = 0; i < m.atts.size(); ++i) {
            const std::string& name = m.atts[i].name;
            // Names over 24 characters are cut to 24 plus "...".
            add("Save " + (charCount(name) > 24 ? firstChars(name, 24) + "..." : name), MsgAction::Save, false, int(i));
        }
    if (rights.own || rights.mayManage) add("Delete message", MsgAction::Delete, true);
    return out;
}

std::string pinEntryText(const Msg& m) {
    std::string t = m.content;
    if (t.empty() && !m.atts.empty()) t = "[" + std::to_string(m.atts.size()) + " attachment(s)]";
    // Spoiler markup anywhere hides the whole text.
    if (t.find("||") != std::string::npos) return "(contains a spoiler)";
    // Text over 300 characters is cut to its first 75.
    if (charCount(t) > 300) return firstChars(t, 75) + "...";
    return t;
}

InviteCardView inviteCardView(const InviteCacheEntry* entry) {
    InviteCardView v;
    // Any entry missing or not in state 2 returns the default view.
    if (!entry || entry->state != 2) return v;
    const Pkt::Record& r = entry->info;
    if (recordGet(r, "bad") == "1") {
        v.state = InviteCardView::Bad;
        return v;
    }
    v.state = InviteCardView::Ready;
    v.name = recordGet(r, "name");
    v.icon = recordGet(r, "icon");
    v.guildId = toInt(recordGet(r, "gid"));
    v.badge = toInt(recordGet(r, "badge"));
    v.online = std::to_string(static_cast<long long>(toInt(recordGet(r, "online")))) + " online";
    const long long members = toInt(recordGet(r, "members"));
    v.members = std::to_string(members) + (members == 1 ? " member" : " members");
    // Joined also counts when the guild is already in the client's guild list.
    v.joined = recordGet(r, "joined") == "1" || (v.guildId != 0 && clientState.guilds.count(v.guildId) != 0);
    return v;
}

std::string channelStartTitle(int64_t channelId) {
    const Channel* c = findChannel(channelId);
    if (!c) return {};
    if (c->type == ChannelDm) return displayName(c->peer);
    return "Welcome to #" + c->name;
}

std::string channelStartLine(int64_t channelId) {
    const Channel* c = findChannel(channelId);
    if (!c) return {};
    if (c->type == ChannelDm) return "This is the beginning of your direct messages with " + displayName(c->peer) + ".";
    return "This is the start of the #" + c->name + " channel.";
}

// onMsgDel zeroes replyAuthor as well as setting replyDeleted, so either mark counts as gone.
bool replyGone(const Msg& m) { return m.replyDeleted || m.replyAuthor == 0; }
