// The embed under a message's text: the GIF of a GIF message (through its hook), or the card of
// an invite code found in the text (placeholders until the server describes the invite, then
// the server's icon, name, counts and a "Join" button, or the invalid-invite line).
#include <windows.h>

#include <algorithm>
#include <string>

#include "chat/markup.h"
#include "chat/message_hooks.h"
#include "chat/message_paint_win.h"
#include "chat/image_store_win.h"
#include "chat/msg_store.h"
#include "chat/nav_draw_win.h"
#include "chat/nav_text.h"
#include "requests/requests.h"
#include "state/typing.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/images.h"
#include "ui/overlay_win.h"
#include "ui/text_win.h"
#include "ui/theme.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

void paintInviteCard(const std::string& code, const Rect& card) {
    const float s = uiScale;
    fillRoundRect(card, 12 * s, bgSidebar);
    strokeRoundRect(card, 12 * s, divider, float(std::max(px(1), 1)));
    const int left = card.left + px(14), right = card.right - px(14);
    drawText(std::string_view("You've been invited to join a server"), {left, card.top + px(10), right, card.top + px(26)},
             fontCaptionBold, textMuted, TextLine);

    // The cache is consulted on each paint with the current tick. The first paint of a code sends
    // the request, a stale answer is requested again, and the repaint that onInviteInfo asks for
    // draws the result.
    const InviteCardView v = inviteCardView(&inviteFor(code, tickMs()));
    const Rect icon{left, card.top + px(34), left + px(46), card.top + px(80)};
    if (v.state == InviteCardView::Waiting) {
        skeleton(icon, 14 * s);
        skeleton({icon.right + px(12), icon.top + px(6), std::min(right, icon.right + px(172)), icon.top + px(20)}, 6 * s);
        return;
    }
    if (v.state == InviteCardView::Bad) {
        drawText(std::string_view("This invite is invalid or has expired."), {left, icon.top, right, icon.bottom}, fontBody,
                 textMuted, TextLine);
        return;
    }

    fillRoundRect(icon, 14 * s, bgCard);
    // With no icon id, or until imageFor has the picture decoded, the name's initials stand in; a
    // later frame draws the picture once it has arrived.
    if (Gdiplus::Bitmap* picture = v.icon.empty() ? nullptr : imageFor(v.icon))
        drawImageRounded(picture, float(icon.left), float(icon.top), float(icon.width()), 14 * s);
    else
        drawText(std::wstring_view(nameInitials(v.name)), icon, fontSubhead, text, TextLine | TextCenter);

    const Rect joinButton{right - px(96), card.top + px(39), right, card.top + px(75)};
    int x = icon.right + px(12);
    // The name and counts stop 12 px left of the button. When the card is so narrow that this edge
    // falls left of x, textRight equals x, so the text gets an empty box rather than one of
    // negative width.
    const int textRight = std::max(x, joinButton.left - px(12));
    if (const BadgeInfo* badge = serverBadge(v.badge)) {
        const Rect b{x, icon.top + px(4), x + px(16), icon.top + px(20)};
        drawIcon(badge->icon, float(b.left), float(b.top), float(px(16)), colourFromHex(badge->colour));
        tooltip(b, wideText(badge->name));
        x += px(22);
    }
    // max is needed again because the badge may have moved x 22 px past textRight.
    drawText(std::string_view(v.name), {x, icon.top, std::max(x, textRight), icon.top + px(24)}, fontBodyBold, text, TextLine);

    x = icon.right + px(12);
    const int cy = icon.top + px(36);
    fillCircle(float(x + px(4)), float(cy), 4 * s, colSuccess);
    x += px(12);
    // The measured width plus one both bounds the online text and places the separator dot 12 px
    // after it.
    const int onlineWidth = measureText(fontCaption, std::string_view(v.online)).width + 1;
    drawText(std::string_view(v.online), {x, cy - px(10), std::min(x + onlineWidth, textRight), cy + px(10)}, fontCaption,
             textDim, TextLine);
    x += onlineWidth + px(12);
    // The dot and member count are drawn only when more than 12 px remain before textRight;
    // otherwise the members text is left out.
    if (x + px(12) < textRight) {
        fillCircle(float(x + px(4)), float(cy), 4 * s, textMuted);
        x += px(12);
        drawText(std::string_view(v.members), {x, cy - px(10), textRight, cy + px(10)}, fontCaption, textDim, TextLine);
    }

    // An already joined server gets a "Joined" button with no action. Otherwise the lambda holds
    // its own copy of the code, so the join request still has it after this frame.
    if (v.joined)
        button(joinButton, "Joined", BtnSecondary, {}, 0, false);
    else
        button(joinButton, "Join", BtnSuccess, [code] { guildJoin(code); });
}

}  // namespace

void drawEmbed(const Msg& m, int x, int y, int width) {
    if (isGifMessage(m)) {
        if (messageHooks.drawGif) messageHooks.drawGif(m, x, y, width);
        return;
    }
    // GIF messages return above, so they never show an invite card; other messages that are not
    // normal get no embed at all.
    if (!isNormal(m)) return;
    const std::string code = inviteCode(m.content);
    if (code.empty()) return;
    // The card sits 6 px below y and is 92 px tall. It is at most 440 px wide, and a narrower
    // column shrinks it to `width`.
    const Rect card{x, y + px(6), x + std::min(px(440), width), y + px(6) + px(92)};
    paintInviteCard(code, card);
}
