// The message list: placeholders until the first page, the top area (older messages loading or
// the channel's start), the visible rows scrolled from the bottom, the hover toolbar and the
// "Jump to present" pill.
#include <windows.h>

#include <algorithm>
#include <string>

#include "chat/chat_body.h"
#include "chat/chat_hooks.h"
#include "chat/message_paint_win.h"
#include "chat/msg_list.h"
#include "chat/msg_store.h"
#include "chat/nav_paint.h"
#include "chat/rich_text_win.h"
#include "state/client_state.h"
#include "state/typing.h"
#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/overlay_win.h"
#include "ui/paint_win.h"
#include "ui/scroll.h"
#include "ui/theme.h"
#include "ui/ui_context.h"
#include "ui/units.h"

namespace {

constexpr int kSkeletonRow = 64, kSkeletonRows = 7;
constexpr uint64_t kRowHoverFamily = 0x6D73672D686F7672ull;  // the rows' hover fades
constexpr uint64_t kJumpFamily = 0x6A756D702D707265ull;

int64_t gSlideChannel = 0;
// The toolbar of the last frame: while the pointer is on it, its row stays the hovered one even
// where the bar reaches over the row above.
Rect gToolbarRect;
int64_t gToolbarMessage = 0;

// Seven rows from the bottom up while the first page is on its way.
void paintSkeleton(const Rect& list) {
    const ListGeometry g = listGeometry(list);
    clipTo(list);
    for (int i = 0; i < kSkeletonRows; ++i) {
        const int top = list.bottom - px(kListBottomPad) - (i + 1) * px(kSkeletonRow);
        if (top + px(kSkeletonRow) < list.top) break;
        const int k = 37 * i;
        fillCircle(float(g.avatarX + px(19)), float(top + px(8) + px(19)), 19 * uiScale, bgCard);
        skeleton({g.textX, top + px(12), g.textX + px(110), top + px(24)}, 6 * uiScale);
        const int w = int((0.35f + 0.05f * float(k % 10)) * float(g.textWidth));
        skeleton({g.textX, top + px(36), g.textX + w, top + px(48)}, 6 * uiScale);
    }
    resetClip();
}

void paintChannelStart(const Rect& area, int64_t channelId, const ListGeometry& g) {
    const Channel* c = findChannel(channelId);
    if (!c) return;
    const int top = area.top + px(14);
    if (c->type == ChannelDm) {
        drawAvatar(g.avatarX, top, px(68), c->peer, displayName(c->peer), {}, bgContent, false);
    } else {
        fillCircle(float(g.avatarX + px(34)), float(top + px(34)), 34 * uiScale, bgCard);
        drawIcon(IcHash, float(g.avatarX + px(17)), float(top + px(17)), float(px(34)), text);
    }
    const int right = area.right - px(kListRightMargin);
    drawText(std::string_view(channelStartTitle(channelId)), {g.avatarX, top + px(76), right, top + px(106)}, fontTitle,
             text, TextLine);
    drawText(std::string_view(channelStartLine(channelId)), {g.avatarX, top + px(106), right, top + px(128)}, fontBody,
             textMuted, TextLine);
}

void paintJumpToPresent(const Rect& list) {
    const int cx = (list.left + list.right) / 2, cy = list.bottom - px(44);
    const Rect pill{cx - px(80), cy - px(16), cx + px(80), cy + px(16)};
    const bool over = !modalUnder && currentUi->mouseInside && pill.contains(currentUi->mouseX, currentUi->mouseY);
    const float h = animate(rectKey(pill) ^ kJumpFamily, over ? 1.0f : 0.0f, 140);
    dropShadow(pill, 16 * uiScale, 8 * uiScale, 60);
    fillRoundRect(pill, 16 * uiScale, blend(accent, accentHover, h));
    drawText(std::string_view("Jump to present"), pill, fontLabel, rgb(255, 255, 255), TextLine | TextCenter);
    addRegion(pill, [] {
        resetScroll(ScrollMessages);
        invalidate();
    });
}

// One measurer for every frame: it keeps its memory DC for the life of the program.
GdiMeasurer& listMeasurer() {
    static GdiMeasurer* measurer = new GdiMeasurer();
    return *measurer;
}

}  // namespace

Rect messageScreenRect(const Rect& r) {
    POINT origin{0, 0};
    if (mainWindow) ClientToScreen(mainWindow, &origin);
    return offsetRect(r, int(origin.x), int(origin.y));
}

void paintMessages(const Rect& list, int64_t channelId) {
    // The header's pin button opens the popup under itself: the region being clicked is the button.
    if (!chatHooks.openPins)
        chatHooks.openPins = [](int64_t channel) {
            Rect anchor;
            if (mainSurface) {
                const int hit = hitTest(*mainSurface, mainSurface->mouseX, mainSurface->mouseY);
                if (hit >= 0) anchor = mainSurface->regions[size_t(hit)].rect;
            }
            openPins(channel, messageScreenRect(anchor));
        };

    const int64_t now = tickMs();
    if (channelId != gSlideChannel) {
        gSlideChannel = channelId;
        listSlideStart = now;
    }
    MsgStore* store = findMsgStore(channelId);
    if (!store || !store->loaded) {
        scrollArea(list, ScrollMessages, 0);
        paintSkeleton(list);
        return;
    }

    const Channel* channel = findChannel(channelId);
    RowContext ctx;
    ctx.list = list;
    ctx.channelId = channelId;
    ctx.guildId = channel ? channel->guild : 0;
    ctx.now = now;
    const bool mayReact = messageRights(Msg{}, channelId).mayReact;
    holdLayoutsFor(channelId);
    const ListView v = measureList(*store, list, listMeasurer(), mayReact);
    ctx.geo = v.geo;

    ScrollSlot& slot = scrollSlots[ScrollMessages];
    if (const int shift = anchorShift(channelId, *store, v, slot.scrollPos)) {
        slot.scrollPos += float(shift);
        slot.scrollTarget += float(shift);
    }
    const int viewHeight = list.height();
    scrollArea(list, ScrollMessages, maxListOffset(v, viewHeight));
    const float offset = slot.scrollPos;
    if (requestOlderIfNear(channelId, *store, v, viewHeight, offset, now)) requestFrame();

    // Slide-in after the channel became current or its first page arrived.
    int slide = 0;
    const int64_t slideAge = now - listSlideStart;
    if (!reduceMotion && slideAge >= 0 && slideAge < 220) {
        slide = int(6.0f * uiScale * (1.0f - easeOutQuart(float(slideAge) / 220.0f)) + 0.5f);
        animating = true;
    }

    const int top = list.top + contentTop(v, viewHeight, offset) + slide;
    const size_t firstRegion = currentUi->regions.size();
    clipTo(list);
    if (v.topArea > 0 && top + v.topArea > list.top) {
        const Rect area{list.left, top, list.right, top + v.topArea};
        if (store->more)
            drawText(std::string_view("Loading older messages..."), area, fontSmall, textMuted, TextLine | TextCenter);
        else
            paintChannelStart(area, channelId, v.geo);
    }

    // The hovered row: under the pointer inside the list, or the one whose toolbar it is on.
    const int mx = currentUi->mouseX, my = currentUi->mouseY;
    const bool pointerIn = currentUi->mouseInside && list.contains(mx, my) && !modalUnder;
    const RowRange rows = visibleRows(v, viewHeight, offset + float(slide));  // the slide moves rows down
    int64_t hoveredId = 0;
    if (pointerIn && gToolbarMessage && gToolbarRect.contains(mx, my)) hoveredId = gToolbarMessage;
    for (size_t i = rows.first; i < rows.last && hoveredId == 0; ++i) {
        const int y = top + v.tops[i];
        if (pointerIn && my >= y && my < y + v.heights[i]) hoveredId = store->messages[i].id;
    }

    Rect hoveredRow;
    size_t hoveredIndex = 0;
    for (size_t i = rows.first; i < rows.last; ++i) {
        const Msg& m = store->messages[i];
        const Rect row{list.left, top + v.tops[i], list.right, top + v.tops[i] + v.heights[i]};
        const bool hovered = m.id == hoveredId;
        // The hover fill fades per message, wherever scrolling moves the row.
        const float hover = animate(kRowHoverFamily ^ uint64_t(m.id) * 0x9E3779B97F4A7C15ull, hovered ? 1.0f : 0.0f, 100);
        paintMessageRow(m, row, v.groupStarts[i] != 0, hovered, hover, ctx);
        if (hovered) {
            hoveredRow = row;
            hoveredIndex = i;
        }
    }
    gToolbarRect = {};
    gToolbarMessage = 0;
    if (!hoveredRow.empty()) {
        gToolbarRect = paintHoverToolbar(store->messages[hoveredIndex], hoveredRow, ctx);
        gToolbarMessage = store->messages[hoveredIndex].id;
    }
    resetClip();
    clipRegionsFrom(firstRegion, list);

    if (offset > float(px(kJumpToPresentAfter))) paintJumpToPresent(list);
}
