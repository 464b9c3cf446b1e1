// The sidebar: the header (server name with its menu, or "Direct messages"), the channel or
// conversation list, the voice strip's place and the user panel.
#include <windows.h>

#include "chat/nav_draw_win.h"
#include "chat/nav_hooks.h"
#include "chat/nav_paint.h"
#include "chat/nav_text.h"
#include "chat/sidebar_win.h"
#include "state/client_state.h"
#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/overlay_win.h"
#include "ui/paint_win.h"
#include "ui/text_win.h"
#include "ui/theme.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

// The header rectangle from the latest paint, returned by sidebarHeaderRect.
Rect lastHeader;

void openGuildMenu(int64_t guildId) { guildMenu(guildId); }

void serverHeader(const Rect& header, int64_t guildId, const Guild& g) {
    const float h = hoverAmount(header);
    // The hover wash is skipped below 1%, so an idle header draws nothing extra.
    if (h > 0.01f) fillRect(header, blend(bgSidebar, bgCard, 0.6f * h));
    // Both the whole header and the chevron button open the server menu.
    addRegion(header, [guildId] { openGuildMenu(guildId); });
    if (const BadgeInfo* badge = serverBadge(g.badge)) {
        const float size = 18 * uiScale;
        drawIcon(badge->icon, float(header.left + px(14)), float(header.top) + (float(header.height()) - size) / 2,
                 size, colourFromHex(badge->colour));
    }
    // The name stops 80 px from the right, leaving room for the 34 px button at 44 px in.
    drawText(std::string_view(g.name), {header.left + px(40), header.top, header.right - px(80), header.bottom},
             fontHeading, text, TextLine);
    const int bx = header.right - px(44);
    const Rect button{bx, header.top + px(10), bx + px(34), header.top + px(44)};
    const float bh = hoverAmount(button);
    if (bh > 0.01f) fillRoundRect(button, 8 * uiScale, bgHover, int(255 * bh));
    const float icon = 16 * uiScale;
    drawIcon(IcChevronDown, float(button.left) + (float(button.width()) - icon) / 2,
             float(button.top) + (float(button.height()) - icon) / 2, icon, textDim);
    addRegion(button, [guildId] { openGuildMenu(guildId); });
    tooltip(button, L"Server options");
}

}  // namespace

Rect sidebarHeaderRect() { return lastHeader; }

void paintSidebar(const Rect& area) {
    // Cleared first, so the channel list fills the drop targets from this frame only.
    clearDropTargets();
    fillRect(area, bgSidebar);
    fillRect({area.right - px(1), area.top, area.right, area.bottom}, divider);
    const Rect inner{area.left, area.top, area.right - px(1), area.bottom};

    const int64_t guildId = clientState.currentGuild;
    auto g = clientState.guilds.find(guildId);
    // A current server id missing from the state falls back to the Direct messages header and the
    // home list.
    const bool inServer = guildId != 0 && g != clientState.guilds.end();
    const Rect header{inner.left, inner.top, inner.right, inner.top + px(54)};
    lastHeader = header;
    if (inServer) serverHeader(header, guildId, g->second);
    else
        drawText(std::string_view("Direct messages"), {header.left + px(16), header.top, header.right - px(8), header.bottom},
                 fontHeading, text, TextLine);
    hline(inner.left, inner.right, header.bottom - px(1), divider);

    const Rect panel{inner.left, inner.bottom - px(58), inner.right, inner.bottom};
    // The user panel takes the bottom 58 px. The voice strip's height comes from its hook with the
    // panel's top, and the list ends above it.
    paintUserPanel(panel);
    const int strip = callHook(paintVoiceStrip, inner, panel.top);
    const Rect list{inner.left, header.bottom, inner.right, panel.top - strip};
    // When the panel and strip leave no room, no list is painted.
    if (list.empty()) return;
    if (inServer) paintChannelList(list, guildId);
    else paintHomeList(list);
}
