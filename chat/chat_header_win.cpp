// The chat area: its header (channel, conversation, or "Nothing here yet") and the member list
// at the right when shown.
#include <windows.h>

#include <algorithm>
#include <string>

#include "chat/chat_body.h"
#include "chat/chat_hooks.h"
#include "chat/nav_paint.h"
#include "chat/nav_state.h"
#include "chat/nav_text.h"
#include "dialogs/dialogs.h"
#include "requests/requests.h"
#include "state/client_state.h"
#include "state/permissions.h"
#include "state/state_hooks.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/overlay_win.h"
#include "ui/paint_win.h"
#include "ui/scroll.h"
#include "ui/text_win.h"
#include "ui/theme.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

// Design units; both pass through px() before use.
constexpr int kHeaderHeight = 54;
constexpr int kMembersWidth = 240;

// Maps a rect from main-window client coordinates to screen coordinates for profile card anchors.
// Without a main window the origin stays 0,0 and the rect is returned unshifted.
Rect toScreen(const Rect& r) {
    POINT origin{0, 0};
    if (mainWindow) ClientToScreen(mainWindow, &origin);
    return offsetRect(r, int(origin.x), int(origin.y));
}

// A server without channels: the two centred lines and, for those who may, the way out.
void paintNothingHere(const Rect& area) {
    // Both lines sit just above the vertical middle; the button, when drawn, spans 30 to 70 units
    // below it.
    const int midY = (area.top + area.bottom) / 2;
    drawText(std::string_view("Nothing here yet"), {area.left, midY - px(46), area.right, midY - px(16)}, fontTitle, text,
             TextLine | TextCenter);
    drawText(std::string_view("Create a text channel to start talking."),
             {area.left, midY - px(16), area.right, midY + px(14)}, fontBody, textMuted, TextLine | TextCenter);
    const int64_t guild = clientState.currentGuild;
    // Without Manage Channels the two lines show but no button.
    if (!hasGuildPerm(guild, PermManageChannels)) return;
    const int cx = (area.left + area.right) / 2;
    // The server id is captured by value, so the click opens creation of a text channel, with
    // parent 0, in the server shown when painted.
    button({cx - px(80), midY + px(30), cx + px(80), midY + px(70)}, "Create channel", BtnPrimary,
           [guild] { openCreateChannel(guild, ChannelText, 0); });
}

// The header's buttons, laid out leftwards from its right edge, 40 apart.
struct ButtonRow {
    // Right edge of the next button. Each add takes a 34-unit button ending here, then moves 40
    // left, so afterwards right + px(6) is the left edge of the last button. At scale 1 from 984:
    // the first button spans 950..984, right becomes 944, the second spans 910..944.
    int right;
    // Vertical centre; each button spans 17 above and below it.
    int cy;
    void add(int icon, std::string_view tip, std::function<void()> onClick, bool active = false) {
        const Rect r{right - px(34), cy - px(17), right, cy + px(17)};
        iconButton(r, icon, std::move(onClick), active, 0, tip, 20);
        right -= px(40);
    }
};

// Name, then a divider and the subtitle as long as room is left before the buttons.
void nameAndSubtitle(const Rect& header, int nameLeft, int buttonsLeft, std::string_view name,
                     std::string_view subtitle, std::string_view subtitleTip) {
    // The name may run to 12 units before the buttons, clamped at 0 when it already starts past
    // them; it is measured plus one pixel, then cut to that room.
    const int maxName = std::max(0, buttonsLeft - nameLeft - px(12));
    const int nameWidth = std::min(measureText(fontHeading, name).width + 1, maxName);
    drawText(name, {nameLeft, header.top, nameLeft + nameWidth, header.bottom}, fontHeading, text, TextLine);
    if (subtitle.empty()) return;
    // The divider sits 14 after the name and the subtitle starts 15 past it, ending 12 before the
    // buttons. Under 24 units of room, neither the divider nor the subtitle is drawn.
    const int dividerX = nameLeft + nameWidth + px(14);
    const int subLeft = dividerX + px(15), subRight = buttonsLeft - px(12);
    if (subRight - subLeft < px(24)) return;
    const int cy = (header.top + header.bottom) / 2;
    // max(px(1), 1) keeps the divider at least one pixel wide at small scales.
    fillRect({dividerX, cy - px(10), dividerX + std::max(px(1), 1), cy + px(10)}, border);
    const Rect sub{subLeft, header.top, subRight, header.bottom};
    drawText(subtitle, sub, fontSmall, textMuted, TextLine);
    if (!subtitleTip.empty()) {
        // The tooltip covers only the subtitle's drawn width, capped at its rect, in a 20-unit
        // band around the centre.
        const int w = std::min(measureText(fontSmall, subtitle).width, sub.width());
        tooltip({sub.left, cy - px(10), sub.left + w, cy + px(10)}, wideText(subtitleTip));
    }
}

// DM header: the peer's 28-unit avatar at the left, call, profile and pins buttons from the right,
// and the name stacked above a status line between them.
void paintDmHeader(const Rect& header, int64_t channelId, const Channel& c) {
    const int cy = (header.top + header.bottom) / 2;
    const int64_t peer = c.peer;
    const std::string name = displayName(peer), status = presenceOf(peer);
    const Rect avatar{header.left + px(16), cy - px(14), header.left + px(44), cy + px(14)};
    drawAvatar(avatar.left, avatar.top, px(28), peer, name, status, bgContent, false);
    // The avatar and the Profile button both open the card anchored on the avatar in screen
    // pixels, with serverId 0; an empty hook makes both do nothing.
    addRegion(avatar, [peer, avatar] {
        if (chatHooks.openProfileCard) chatHooks.openProfileCard(peer, 0, toScreen(avatar));
    });

    ButtonRow row{header.right - px(16), cy};
    row.add(IcPhone, "Start voice call", [channelId] {
        if (stateHooks.joinVoice) stateHooks.joinVoice(channelId);
    }, clientState.voiceChannel == channelId);
    row.add(IcUser, "Profile", [peer, avatar] {
        if (chatHooks.openProfileCard) chatHooks.openProfileCard(peer, 0, toScreen(avatar));
    });
    row.add(IcPin, "Pinned messages", [channelId] {
        if (chatHooks.openPins) chatHooks.openPins(channelId);
    });

    const User* u = findUser(peer);
    // The custom status replaces the presence label only for a known user with non-empty custom
    // text who is neither offline nor invisible.
    const bool offline = status == "offline" || status == "invisible";
    const std::string subtitle = u && !u->custom.empty() && !offline ? u->custom : std::string(statusLabel(status));
    // right is 12 units before the last button's left edge. The name sits above the centre and the
    // subtitle below it; the subtitle's right is clamped to left so its rect never inverts.
    const int left = avatar.right + px(12), right = row.right + px(6) - px(12);
    const int nameWidth = std::min(measureText(fontHeading, std::string_view(name)).width + 1, std::max(0, right - left));
    drawText(std::string_view(name), {left, cy - px(19), left + nameWidth, cy + px(3)}, fontHeading, text, TextLine);
    drawText(std::string_view(subtitle), {left, cy + px(1), std::max(left, right), cy + px(19)}, fontCaption, textMuted,
             TextLine);
}

// Channel header: a speaker, lock or hash icon, then buttons from the right. Members and pins
// appear for every non-voice channel; invite and settings appear only with their permissions.
void paintChannelHeader(const Rect& header, int64_t channelId, const Channel& c, int clientWidth) {
    const int cy = (header.top + header.bottom) / 2;
    const int icon = c.type == ChannelVoice ? IcVolume2 : c.priv ? IcLock : IcHash;
    drawIcon(icon, float(header.left + px(18)), float(cy - px(10)), float(px(20)), textMuted);

    ButtonRow row{header.right - px(16), cy};
    if (c.type != ChannelVoice) {
        // The button's active state follows whether the list is actually shown at this width,
        // while its label follows the navState.showMembers flag alone.
        const bool shown = memberListShown(channelId, clientWidth);
        row.add(IcUsers, navState.showMembers ? "Hide members" : "Show members", [] {
            // Flips the stored preference and invalidates so the next paint lays the list out
            // again.
            navState.showMembers = !navState.showMembers;
            invalidate();
        }, shown);
        row.add(IcPin, "Pinned messages", [channelId] {
            if (chatHooks.openPins) chatHooks.openPins(channelId);
        });
    }
    const int64_t guild = c.guild;
    if (hasGuildPerm(guild, PermCreateInvites)) row.add(IcUserPlus, "Invite people", [guild] { inviteCreate(guild); });
    if (hasGuildPerm(guild, PermManageChannels))
        row.add(IcSettings, "Channel settings", [channelId] {
            if (chatHooks.openChannelSettings) chatHooks.openChannelSettings(channelId);
        });

    std::string subtitle, tip;
    if (c.type == ChannelVoice) {
        unsigned long long connected = 0;
        // Each comparison adds 0 or 1, so three users in this channel give "3 connected".
        for (const auto& [uid, v] : clientState.voiceStates) connected += v.channel == channelId;
        subtitle = std::to_string(connected) + " connected";
    } else if (!c.topic.empty()) {
        subtitle = topicFirstLine(c.topic);
        tip = topicTooltip(c.topic);
    }
    // The name starts 46 units in, past the 20-unit icon drawn at 18.
    nameAndSubtitle(header, header.left + px(46), row.right + px(6), c.name, subtitle, tip);
}

}  // namespace

// Paints the header, the optional member list and the body for clientState.currentChannel.
void paintChat(const Rect& area) {
    const int64_t channelId = clientState.currentChannel;
    const Channel* c = findChannel(channelId);
    // An unknown channel or a category shows "Nothing here yet" inside a server; with no server
    // selected nothing is painted here.
    if (!c || c->type == ChannelCategory) {
        // The home view without a conversation is the friends page, painted by its own feature.
        if (clientState.currentGuild != 0) paintNothingHere(area);
        return;
    }
    const Rect header{area.left, area.top, area.right, area.top + px(kHeaderHeight)};
    // Design units: the rule for the member list speaks of the window, not of its pixels.
    const int clientWidth = int(float(targetWidth()) / uiScale + 0.5f);
    if (c->type == ChannelDm) paintDmHeader(header, channelId, *c);
    else paintChannelHeader(header, channelId, *c, clientWidth);
    // Draws the divider on the header's bottom pixel row, so it stays inside the header.
    hline(area.left, area.right, header.bottom - std::max(px(1), 1), divider);

    Rect body{area.left, header.bottom, area.right, area.bottom};
    // The member list takes 240 units at the right, with a one-pixel divider at its left edge and
    // the list beside it; the body then ends at the divider.
    if (memberListShown(channelId, clientWidth)) {
        const Rect members{area.right - px(kMembersWidth), header.bottom, area.right, area.bottom};
        fillRect({members.left, members.top, members.left + std::max(px(1), 1), members.bottom}, divider);
        paintMembers({members.left + std::max(px(1), 1), members.top, members.right, members.bottom}, c->guild);
        body.right = members.left;
    }
    // Voice channels get the header and possibly the member list, but no message body.
    if (c->type == ChannelText || c->type == ChannelDm) paintChatBody(body, channelId);
}

// Assigning these replaces any hooks set before. Opening a channel resets the message scroll to
// the newest and runs the read handling; selecting a server resets the sidebar and member scrolls.
void installNavHooks() {
    stateHooks.channelOpened = [](int64_t channelId) {
        resetScroll(ScrollMessages);
        channelOpenedRead(channelId);
        requestFrame();
    };
    stateHooks.guildSelected = [](int64_t) {
        resetScroll(ScrollSidebar);
        resetScroll(ScrollMembers);
    };
}
