// The pinned messages of a channel in a popup under the header's pin button: asked for when it
// opens, a loading state until they arrive, the empty state, or one entry per message (author,
// time and a short text) that scrolls with the wheel.
#include <windows.h>

#include <algorithm>
#include <string>

#include "chat/message_paint_win.h"
#include "chat/msg_list.h"
#include "chat/msg_store.h"
#include "chat/nav_paint.h"
#include "requests/requests.h"
#include "state/client_state.h"
#include "state/permissions.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/overlay_win.h"
#include "ui/text_win.h"
#include "ui/theme.h"
#include "ui/ui_context.h"
#include "ui/units.h"
#include "ui/widget_paint_win.h"

namespace {

constexpr int kPinsWidth = 420, kPinsHeight = 460, kPinsHeader = 52;
constexpr int kEntryTextMax = 60;

// An entry's height for its text; draws it when `paint` is set.
int pinEntry(const Msg& m, int left, int right, int top, int64_t guildId, bool paint) {
    const std::wstring body = wideText(pinEntryText(m));
    const int textLeft = left + px(44);
    const int textHeight = body.empty() ? 0 : std::min(measureWrapped(body, fontSmall, right - textLeft), px(kEntryTextMax));
    const int height = px(12) + px(20) + px(4) + textHeight + px(12);
    if (!paint) return height;
    const std::string name = displayName(m.author);
    drawAvatar(left, top + px(12), px(32), m.author, name, {}, bgContent, false);
    const int64_t c = guildId ? memberColour(guildId, m.author, -1) : -1;
    const int nameWidth = std::min(measureText(fontLabel, std::string_view(name)).width + 1, std::max(0, right - textLeft));
    drawText(std::string_view(name), {textLeft, top + px(12), textLeft + nameWidth, top + px(32)}, fontLabel,
             c >= 0 ? colourFromHex(uint32_t(c)) : text, TextLine);
    const int timeLeft = textLeft + nameWidth + px(8);
    if (timeLeft < right)
        drawText(std::string_view(formatTime(m.ts, true)), {timeLeft, top + px(12), right, top + px(32)}, fontCaption,
                 textMuted, TextLine);
    if (textHeight > 0)
        drawText(std::wstring_view(body), {textLeft, top + px(36), right, top + px(36) + textHeight}, fontSmall, textDim,
                 TextWrapped);
    return height;
}

}  // namespace

void paintPins(const Rect& r, float& scroll) {
    fillRect(r, bgContent);
    const int left = r.left + px(16), right = r.right - px(16);
    drawIcon(IcPin, float(left), float(r.top + px(16)), float(px(20)), textMuted);
    drawText(std::string_view("Pinned messages"), {left + px(30), r.top, right, r.top + px(kPinsHeader)}, fontSubhead, text,
             TextLine);
    hline(r.left, r.right, r.top + px(kPinsHeader) - std::max(px(1), 1), divider);
    const Rect view{r.left, r.top + px(kPinsHeader), r.right, r.bottom};

    if (!pinnedList.arrived) {
        for (int i = 0; i < 3; ++i) {
            const int top = view.top + px(12) + i * px(76);
            skeleton({left, top, left + px(32), top + px(32)}, 16 * uiScale);
            skeleton({left + px(44), top + px(4), left + px(164), top + px(16)}, 6 * uiScale);
            skeleton({left + px(44), top + px(26), right - px(40) * i, top + px(38)}, 6 * uiScale);
        }
        return;
    }
    if (pinnedList.messages.empty()) {
        const int cy = (view.top + view.bottom) / 2;
        const int cx = (view.left + view.right) / 2;
        drawIcon(IcPin, float(cx - px(18)), float(cy - px(56)), float(px(36)), textMuted);
        drawText(std::string_view("No pinned messages yet"), {view.left, cy - px(12), view.right, cy + px(12)}, fontSubhead,
                 text, TextLine | TextCenter);
        drawText(std::string_view("Pin important messages from the message menu."), {view.left, cy + px(14), view.right, cy + px(34)},
                 fontSmall, textMuted, TextLine | TextCenter);
        return;
    }

    const Channel* c = findChannel(pinnedList.channelId);
    const int64_t guild = c ? c->guild : 0;
    int content = px(8);
    for (const Msg& m : pinnedList.messages) content += pinEntry(m, left, right, 0, guild, false);
    scroll = std::clamp(scroll, 0.0f, float(std::max(0, content - view.height())));
    const size_t firstRegion = currentUi->regions.size();
    clipTo(view);
    int y = view.top + px(4) - int(scroll + 0.5f);
    for (size_t i = 0; i < pinnedList.messages.size(); ++i) {
        const Msg& m = pinnedList.messages[i];
        const int h = pinEntry(m, left, right, y, guild, false);
        if (y + h > view.top && y < view.bottom) {
            pinEntry(m, left, right, y, guild, true);
            if (i + 1 < pinnedList.messages.size()) hline(left, right, y + h - std::max(px(1), 1), divider);
        }
        y += h;
    }
    resetClip();
    clipRegionsFrom(firstRegion, view);
}

void openPins(int64_t channelId, const Rect& buttonScreen) {
    if (anchorToggle(buttonScreen)) return;
    closeOverlays(OverlayMenu | OverlayCard | OverlayPanel);
    pinnedList = {};
    pinnedList.channelId = channelId;
    pinsGet(channelId);
    const int width = px(kPinsWidth), height = px(kPinsHeight);
    // Right edges aligned, 8 below the button, kept on the button's monitor.
    const Rect work = widgetsWin::workAreaAt(buttonScreen.left, buttonScreen.top);
    const int x = std::clamp(buttonScreen.right - width, work.left + px(4), std::max(work.left + px(4), work.right - width - px(4)));
    const int y = std::clamp(buttonScreen.bottom + px(8), work.top + px(4), std::max(work.top + px(4), work.bottom - height - px(4)));
    createOverlay(OverlayCard, x, y, width, height, [](const Rect& client) {
        Overlay* self = widgetsWin::currentOverlay();
        float none = 0;
        paintPins(client, self ? self->scroll : none);
        strokeRoundRect(client, 10 * uiScale, border, 1);  // apart from the list it lies over
    });
}
