// The home view's list: the "Friends" row, the "Direct messages" section and one row per
// conversation, most recent first.
#include <windows.h>

#include <algorithm>

#include "chat/nav_draw_win.h"
#include "chat/nav_hooks.h"
#include "chat/nav_paint.h"
#include "chat/rail_badges.h"
#include "chat/sidebar_win.h"
#include "state/client_state.h"
#include "state/navigation.h"
#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/scroll.h"
#include "ui/text_win.h"
#include "ui/theme.h"
#include "ui/ui_context.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

// DM channels by recent activity (newest message id when no activity was seen), then by id.
std::vector<int64_t> conversationsByActivity() {
    // Pairs of (last activity, channel id). Channels with no recorded activity get 0.
    std::vector<std::pair<int64_t, int64_t>> keyed;
    for (const auto& [id, c] : clientState.channels) {
        if (c.type != ChannelDm) continue;
        auto a = clientState.lastActivity.find(id);
        keyed.push_back({a != clientState.lastActivity.end() ? a->second : 0, id});
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        // Sorted newest activity first. Ties go to the channel's newest message id, then to the
        // higher channel id. For example, two channels with no activity and last 500 and 300 come
        // out as 500 first.
        if (a.first != b.first) return a.first > b.first;
        const int64_t la = clientState.channels.at(a.second).last, lb = clientState.channels.at(b.second).last;
        return la != lb ? la > lb : a.second > b.second;
    });
    std::vector<int64_t> out;
    for (const auto& k : keyed) out.push_back(k.second);
    return out;
}

int incomingRequests() {
    int n = 0;
    // Each relationship marked "incoming" adds 1.
    for (const auto& [uid, relation] : clientState.relationships) n += relation == "incoming";
    return n;
}

void friendsRow(int left, int right, int top) {
    const Rect box{left, top + px(2), right, top + px(44)};
    // The Friends row counts as selected when neither a server nor a channel is current.
    const bool selected = clientState.currentGuild == 0 && clientState.currentChannel == 0;
    const float h = drawRowBackground(box, 0, selected);
    const Colour colour = selected ? text : blend(textMuted, textDim, h);
    drawIcon(IcUsers, float(box.left + px(12)), float(box.top) + (float(box.height()) - 20 * uiScale) / 2,
             20 * uiScale, colour);
    drawText(std::string_view("Friends"), {box.left + px(44), box.top, box.right - px(34), box.bottom},
             fontBodySemibold, colour, TextLine);
    drawCountBadge({box.left, box.top, box.right - px(8), box.bottom - px(6)}, incomingRequests());
    // Channel 0 is what the selected test above checks for.
    addRegion(box, [] { openChannel(0); });
}

void sectionRow(int left, int right, int top) {
    drawText(std::string_view("DIRECT MESSAGES"), {left + px(8), top + px(12), right - px(30), top + px(32)}, fontTiny,
             textMuted, TextLine);
    iconButton({right - px(26), top + px(10), right - px(2), top + px(34)}, IcPlus,
               [] { callHook(openNewConversation); }, false, 0, "New message", 14);
}

void conversationRow(int left, int right, int top, int64_t id, const Channel& c) {
    const Rect box{left, top + px(2), right, top + px(44)};
    const bool selected = clientState.currentChannel == id;
    const bool unread = clientState.unreadChannels.count(id) != 0;
    const float h = drawRowBackground(box, id, selected);
    const std::string status = presenceOf(c.peer);
    drawAvatar(box.left + px(8), box.top + px(5), px(32), c.peer, displayName(c.peer), status,
               blend(bgSidebar, bgCard, 0.75f), false);
    const bool strong = selected || unread;
    const Colour colour = strong ? text : blend(textMuted, textDim, h);
    std::string second;
    Colour secondColour = textMuted;
    // An active call takes the second line before any custom status. A custom status shows only
    // when the peer isn't offline.
    if (callHook(callActive, id)) {
        second = "In a call";
        secondColour = colSuccess;
    } else if (const User* u = findUser(c.peer); u && !u->custom.empty() && status != "offline") {
        second = u->custom;
    }
    const int textLeft = box.left + px(50), textRight = box.right - px(34);
    const int font = strong ? fontBodyBold : fontBody;
    // With no second line, the name is centred in the full row. Otherwise the name and the second
    // line share the 42 px box.
    if (second.empty()) {
        drawText(std::string_view(displayName(c.peer)), {textLeft, box.top, textRight, box.bottom}, font, colour, TextLine);
    } else {
        drawText(std::string_view(displayName(c.peer)), {textLeft, box.top + px(3), textRight, box.top + px(23)}, font,
                 colour, TextLine);
        drawText(std::string_view(second), {textLeft, box.top + px(21), textRight, box.top + px(39)}, fontCaption,
                 secondColour, TextLine);
    }
    auto m = clientState.mentionCounts.find(id);
    if (m != clientState.mentionCounts.end())
        drawCountBadge({box.left, box.top, box.right - px(8), box.bottom - px(6)}, m->second);
    if (unread && !selected) {
        const int cy = (box.top + box.bottom) / 2;
        // Same unread pill as the channel rows, in the margin left of the row.
        fillRoundRect({left - px(10), cy - px(4), left - px(5), cy + px(4)}, 2.5f * uiScale, kNavWhite);
    }
    addRegion(box, [id] { openChannel(id); }, [id] { channelMenu(id); });
}

}  // namespace

void paintHomeList(const Rect& viewport) {
    const std::vector<int64_t> dms = conversationsByActivity();
    // The height is fixed: 10 px top, 46 for Friends, 36 for the section row and 46 per
    // conversation. For 3 conversations that is 230 px.
    const int content = px(10) + px(46) + px(36) + int(dms.size()) * px(46);
    scrollArea(viewport, ScrollSidebar, float(content - viewport.height()));
    clipTo(viewport);
    const size_t firstRegion = currentUi->regions.size();
    const int left = viewport.left + px(8), right = viewport.right - px(8);
    int y = viewport.top + px(10) - int(scrollSlots[ScrollSidebar].scrollPos + 0.5f);
    // The Friends and section rows are drawn without an on-screen test. The clip hides them once
    // scrolled away.
    friendsRow(left, right, y);
    y += px(46);
    sectionRow(left, right, y);
    y += px(36);
    for (int64_t id : dms) {
        // Off-screen conversations only advance y, so nothing is drawn or registered for them.
        if (y + px(46) > viewport.top && y < viewport.bottom) conversationRow(left, right, y, id, clientState.channels.at(id));
        y += px(46);
    }
    clipRegionsFrom(firstRegion, viewport);
    resetClip();
}
