// The server rail: home button, conversation bubbles, the servers, "Add a server".
#include <windows.h>

#include <algorithm>

#include "chat/image_store_win.h"
#include "chat/nav_draw_win.h"
#include "chat/nav_paint.h"
#include "chat/rail_badges.h"
#include "dialogs/dialogs.h"
#include "state/client_state.h"
#include "state/navigation.h"
#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/images.h"
#include "ui/overlay_win.h"
#include "ui/paint_win.h"
#include "ui/scroll.h"
#include "ui/text_win.h"
#include "ui/theme.h"
#include "ui/units.h"

namespace {

bool windowFocused() { return mainWindow && foregroundWindow() == mainWindow; }

void resetNavScroll() {
    resetScroll(ScrollSidebar);
    resetScroll(ScrollMembers);
}

void homeButton(int x, int top) {
    const Rect r{x + px(12), top + px(12), x + px(60), top + px(60)};
    const bool selected = clientState.currentGuild == 0;
    const float h = hoverAmount(r);
    drawRailButton(r, h, bgCard, accent, selected);
    const float icon = 24 * uiScale;
    drawIcon(IcHouse, float(r.left) + (float(r.width()) - icon) / 2, float(r.top) + (float(r.height()) - icon) / 2,
             icon, selected || h > 0.5f ? kNavWhite : accentHover);
    drawRailPill(x, (r.top + r.bottom) / 2, selected ? 40 : 20 * h);
    drawCountBadge(r, homeBadgeCount(windowFocused()));
    addRegion(r, [] {
        resetNavScroll();
        goHome();
    });
    tooltip(r, L"Direct messages");
}

void dmBubble(int x, int y, int64_t channelId) {
    const Channel* c = findChannel(channelId);
    if (!c) return;
    const Rect r{x + px(12), y, x + px(60), y + px(48)};
    const float h = hoverAmount(r);
    drawAvatar(r.left, r.top, r.width(), c->peer, displayName(c->peer), presenceOf(c->peer), bgRail, false);
    if (h > 0.01f) strokeRoundRect(inflateRect(r, px(2), px(2)), 26 * uiScale, text, 2 * uiScale, int(200 * h));
    drawRailPill(x, (r.top + r.bottom) / 2, std::max(8.f, 20 * h));
    auto m = clientState.mentionCounts.find(channelId);
    drawCountBadge(r, m == clientState.mentionCounts.end() ? 0 : m->second);
    addRegion(r, [channelId] {
        resetNavScroll();
        goHome();
        openChannel(channelId);
    });
    tooltip(r, wideText(displayName(c->peer)));
}

void serverIcon(int x, int y, int64_t guildId, const Guild& g) {
    const Rect r{x + px(12), y, x + px(60), y + px(48)};
    const bool selected = clientState.currentGuild == guildId;
    const float h = hoverAmount(r);
    drawRailButton(r, h, bgCard, selected ? accent : bgHover, selected);
    if (Gdiplus::Bitmap* icon = imageFor(g.icon)) {
        drawImageRounded(icon, float(r.left), float(r.top), float(r.height()), 0.3f * float(r.height()));
    } else {
        drawText(std::wstring_view(nameInitials(g.name)), r, fontBodySemibold, selected ? kNavWhite : text,
                 TextLine | TextCenter);
    }
    const bool unread = guildShowsUnread(guildId);
    drawRailPill(x, (r.top + r.bottom) / 2, selected ? 40 : unread ? std::max(8.f, 20 * h) : 20 * h);
    if (voiceGuild() == guildId && clientState.voiceChannel != 0) {
        const float cx = float(r.right) - 4 * uiScale, cy = float(r.bottom) - 4 * uiScale;
        fillCircle(cx, cy, 9 * uiScale, bgRail);
        fillCircle(cx, cy, 7 * uiScale, colSuccess);
        drawIcon(IcVolume2, cx - 6 * uiScale, cy - 6 * uiScale, 12 * uiScale, kNavWhite);
    }
    // The count stays readable over the voice mark they share the corner with.
    drawCountBadge(r, guildMentionCount(guildId));
    addRegion(
        r,
        [guildId] {
            resetNavScroll();
            selectGuild(guildId);
        },
        [guildId] { guildMenu(guildId); });
    tooltip(r, wideText(g.name));
}

void addServerButton(int x, int y) {
    const Rect r{x + px(12), y, x + px(60), y + px(48)};
    const float h = hoverAmount(r);
    drawRailButton(r, h, bgCard, colSuccess, false);
    const float icon = 20 * uiScale;
    drawIcon(IcPlus, float(r.left) + (float(r.width()) - icon) / 2, float(r.top) + (float(r.height()) - icon) / 2,
             icon, h > 0.5f ? kNavWhite : colSuccess);
    addRegion(r, [] { openAddServer(displayName(clientState.me.uid) + "'s server"); });
    tooltip(r, L"Add a server");
}

}  // namespace

void paintRail(const Rect& area) {
    fillRect(area, bgRail);
    const int x = area.left, top = area.top;
    homeButton(x, top);

    const std::vector<int64_t> bubbles = dmBubbles(windowFocused());
    int y = top + px(72);
    for (int64_t cid : bubbles) {
        dmBubble(x, y, cid);
        y += px(56);
    }
    const int separator = y - px(2);
    hline(x + px(24), x + px(48), separator, border);

    // The servers and "Add a server" scroll together below the separator.
    const Rect viewport{area.left, separator + px(10), area.right, area.bottom};
    if (viewport.empty()) return;
    const int pitch = px(56);
    const int content = int(clientState.guilds.size() + 1) * pitch;
    scrollArea(viewport, ScrollRail, float(content - viewport.height()));
    clipTo(viewport);
    const size_t firstRegion = currentUi->regions.size();
    int rowTop = viewport.top - int(scrollSlots[ScrollRail].scrollPos + 0.5f);
    for (const auto& [gid, g] : clientState.guilds) {
        if (rowTop + pitch > viewport.top && rowTop < viewport.bottom) serverIcon(x, rowTop, gid, g);
        rowTop += pitch;
    }
    if (rowTop < viewport.bottom) addServerButton(x, rowTop);
    clipRegionsFrom(firstRegion, viewport);
    resetClip();
}
