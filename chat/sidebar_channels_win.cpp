// The server's channel list in the sidebar: category rows that collapse, channel rows with
// their unread, mention and muted looks, and dragging channels and categories into a new order.
#include <windows.h>

#include <algorithm>
#include <map>

#include "chat/chat_hooks.h"
#include "chat/mute.h"
#include "chat/nav_draw_win.h"
#include "chat/nav_hooks.h"
#include "chat/nav_paint.h"
#include "chat/nav_state.h"
#include "chat/rail_badges.h"
#include "chat/sidebar_win.h"
#include "dialogs/dialogs.h"
#include "net/net.h"
#include "net/perm_bits.h"
#include "requests/requests.h"
#include "state/client_state.h"
#include "state/navigation.h"
#include "state/permissions.h"
#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/paint_win.h"
#include "ui/scroll.h"
#include "ui/text_win.h"
#include "ui/theme.h"
#include "ui/ui_context.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

// Refilled during each paint: paintSidebar clears it and paintChannelList appends to it.
// channelDropPacket then reads it with the pointer's y.
std::vector<DropTarget> dropTargets;
// Height of the voice participants under each voice channel in the last frame: the content
// height is needed before the rows are painted.
std::map<int64_t, int> participantHeights;

// Spacer rows carry no id and are never drop targets.
enum class RowKind { Spacer, Category, Channel };
struct Row {
    RowKind kind;
    int64_t id = 0;
    // Height in pixels, including the voice participants under a voice channel.
    int height = 0;
};

void dropDraggedChannel(const DragGesture& gesture) {
    // Nothing is sent when the drop gives no new order.
    if (auto pkt = channelDropPacket(gesture)) Net::send(*pkt);
}

// The drop handler takes channel gestures and hands any other kind to the handler that was
// there before.
void installDropHandler() {
    // The static flag wraps dropGesture only once. Without it, every drag start would nest another
    // wrapper around the previous one.
    static bool installed = false;
    if (installed) return;
    installed = true;
    // The earlier handler is captured by value, so other drag kinds keep reaching it.
    dropGesture = [previous = dropGesture](const DragGesture& g) {
        if (g.kind == kChannelDragKind) dropDraggedChannel(g);
        else if (previous) previous(g);
    };
}

std::function<void(int, int)> dragHandler(int64_t id) {
    return [id](int x, int y) {
        // The handler is installed lazily, when the first channel drag starts.
        installDropHandler();
        trackDragGesture(kChannelDragKind, id, x, y, px(6));
    };
}

std::wstring upperCased(std::string_view name) {
    std::wstring w = wideText(name);
    if (!w.empty()) CharUpperBuffW(w.data(), DWORD(w.size()));
    return w;
}

void categoryRow(int left, int right, int top, int64_t id, const Channel& c, bool manage) {
    const Rect box{left, top, right, top + px(40)};
    const float h = hoverAmount(box);
    const bool collapsed = navState.collapsedCategories.count(id) != 0;
    const Colour colour = blend(textMuted, textDim, h);
    const float icon = 12 * uiScale;
    // Centres the 12 px chevron on top + 22, the same line as the caption text.
    const float iconTop = float(top + px(22)) - icon / 2;
    drawIcon(collapsed ? IcChevronRight : IcChevronDown, float(left + px(2)), iconTop, icon, colour);
    drawText(std::wstring_view(upperCased(c.name)),
             {left + px(18), top + px(10), right - px(manage ? 30 : 4), top + px(34)}, fontTiny, colour, TextLine);
    // The first handler collapses or expands the category. The second opens the channel menu.
    HitRegion& r = addRegion(box, [id] { toggleCategoryCollapsed(id); }, [id] { channelMenu(id); });
    if (manage) r.onDrag = dragHandler(id);
    if (manage) {
        const int64_t guild = c.guild;
        iconButton({right - px(26), top + px(10), right - px(2), top + px(34)}, IcPlus,
                   [guild, id] { openCreateChannel(guild, ChannelText, id); }, false, 0, "Create channel", 14);
    }
}

void channelRow(int left, int right, int top, int64_t id, const Channel& c, bool manage) {
    const Rect box{left, top + px(2), right, top + px(36)};
    const bool selected = clientState.currentChannel == id;
    const bool unread = channelShowsUnread(id);
    const bool muted = isChannelMuted(id);
    const float h = drawRowBackground(box, id, selected);
    Colour colour;
    // Selected or unread rows use full text colour. Muted rows fade toward the sidebar background.
    // Other rows brighten with hover.
    if (selected || unread) colour = text;
    else if (muted) colour = blend(textMuted, bgSidebar, 0.35f);
    else colour = blend(textMuted, textDim, h);
    // A voice channel always gets the speaker icon. Otherwise private channels get the lock and
    // the rest get the hash.
    const int icon = c.type == ChannelVoice ? IcVolume2 : c.priv ? IcLock : IcHash;
    drawIcon(icon, float(box.left + px(9)), float(box.top + px(8)), 18 * uiScale, colour);
    drawText(std::string_view(c.name), {box.left + px(36), box.top, box.right - px(34), box.bottom},
             selected || unread ? fontBodyBold : fontBody, colour, TextLine);
    // The gear, when shown, keeps the badge to its left.
    const bool gear = manage && (h > 0.3f || selected);
    auto m = clientState.mentionCounts.find(id);
    if (m != clientState.mentionCounts.end())
        drawCountBadge({box.left, box.top, box.right - px(gear ? 38 : 8), box.bottom - px(2)}, m->second);
    if (unread && !selected) {
        const int cy = (box.top + box.bottom) / 2;
        // The unread pill sits left of the row box, in the 8 px margin between the viewport and
        // the list.
        fillRoundRect({left - px(10), cy - px(4), left - px(5), cy + px(4)}, 2.5f * uiScale, kNavWhite);
    }
    HitRegion& r = addRegion(box, [id] { openChannel(id); }, [id] { channelMenu(id); });
    if (manage) r.onDrag = dragHandler(id);
    if (gear)
        iconButton({box.right - px(30), box.top + px(5), box.right - px(6), box.top + px(29)}, IcSettings,
                   [id] { callHook(chatHooks.openChannelSettings, id); }, false, 0, "Edit channel", 14);
}

// The dragged row's name under the pointer, over everything painted after the sidebar.
void floatingLabel() {
    const DragGesture& g = dragGesture;
    // The label shows only for a channel drag whose passed flag is set.
    if (g.kind != kChannelDragKind || !g.passed) return;
    const Channel* c = findChannel(g.sourceId);
    if (!c) return;
    // Categories show their bare name, and other channels show it after "# ".
    const std::string name = c->type == ChannelCategory ? c->name : "# " + c->name;
    const int x = g.x, y = g.y;
    // The name and position are copied in, because the deferred paint runs after this frame's
    // sidebar painting.
    deferPaint([name, x, y] {
        const int width = measureText(fontLabel, std::string_view(name)).width + px(20);
        const Rect label{x + px(8), y + px(6), x + px(8) + width, y + px(34)};
        dropShadow(label, 8 * uiScale, 10 * uiScale, 90);
        fillRoundRect(label, 8 * uiScale, bgCard);
        drawText(std::string_view(name), {label.left + px(10), label.top, label.right, label.bottom}, fontLabel, text,
                 TextLine);
    });
}

}  // namespace

void clearDropTargets() { dropTargets.clear(); }

const std::vector<DropTarget>& sidebarDropTargets() { return dropTargets; }

std::optional<Pkt> channelDropPacket(const DragGesture& gesture) {
    if (gesture.kind != kChannelDragKind) return std::nullopt;
    const Channel* c = findChannel(gesture.sourceId);
    // DM channels, and sources no longer in the state, give no packet.
    if (!c || c->type == ChannelDm) return std::nullopt;
    // dropChannel works on the targets from the latest paint, so the drop lands on what was last
    // drawn.
    auto order = dropChannel(c->guild, dropTargets, gesture.y, gesture.sourceId);
    if (!order) return std::nullopt;
    return channelOrderPkt(c->guild, *order);
}

void paintChannelList(const Rect& viewport, int64_t guildId) {
    const bool manage = hasGuildPerm(guildId, PermManageChannels);
    const std::vector<int64_t> ids = orderedChannels(guildId);
    std::vector<Row> rows;
    // An 8 px spacer goes first when the list doesn't open with a category.
    if (!ids.empty() && clientState.channels.at(ids.front()).type != ChannelCategory)
        rows.push_back({RowKind::Spacer, 0, px(8)});
    for (int64_t id : ids) {
        const Channel& c = clientState.channels.at(id);
        if (c.type == ChannelCategory) rows.push_back({RowKind::Category, id, px(40)});
        else if (channelRowVisible(id)) {
            auto p = participantHeights.find(id);
            // A channel row is 38 px plus the participants' height from the previous frame. A
            // voice channel without an entry yet (its first frame) gets just 38.
            rows.push_back({RowKind::Channel, id, px(38) + (p == participantHeights.end() ? 0 : p->second)});
        }
    }
    // Content height is the 10 px top margin plus every row.
    int content = px(10);
    for (const Row& r : rows) content += r.height;
    scrollArea(viewport, ScrollSidebar, float(content - viewport.height()));

    clipTo(viewport);
    // The region count before painting, so clipRegionsFrom trims only this list's regions to the
    // viewport.
    const size_t firstRegion = currentUi->regions.size();
    const int left = viewport.left + px(8), right = viewport.right - px(8);
    // The scroll position is rounded to the nearest pixel.
    int y = viewport.top + px(10) - int(scrollSlots[ScrollSidebar].scrollPos + 0.5f);
    std::map<int64_t, int> heights;
    for (const Row& row : rows) {
        // Every category and channel row is a drop target, painted or not, with a band from 6 to
        // 40 px below the row's top. So a drop works anywhere along the list.
        if (row.kind != RowKind::Spacer) dropTargets.push_back({row.id, y + px(6), y + px(40)});
        const bool onScreen = y + row.height > viewport.top && y < viewport.bottom;
        if (row.kind == RowKind::Category && onScreen) {
            categoryRow(left, right, y, row.id, clientState.channels.at(row.id), manage);
        } else if (row.kind == RowKind::Channel) {
            const Channel& c = clientState.channels.at(row.id);
            if (onScreen) channelRow(left, right, y, row.id, c, manage);
            // Voice participants are painted even for rows off screen, because painting them is
            // what returns their height. The returned height is used in the next frame.
            if (c.type == ChannelVoice && paintVoiceParticipants)
                heights[row.id] = paintVoiceParticipants(row.id, {left, y, right, y + row.height}, y + px(38));
        }
        y += row.height;
    }
    // A fresh map replaces the old one, so channels no longer listed drop out.
    participantHeights = std::move(heights);
    clipRegionsFrom(firstRegion, viewport);
    resetClip();
    // Called after the clip is reset, so the label can be drawn over the list's edges.
    floatingLabel();
}
