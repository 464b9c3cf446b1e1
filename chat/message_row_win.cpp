// One row of the message list: its background (mention, reply target, hover, arrival), a notice
// with its arrow, or a message with its reply band, avatar, name and time (group start) or the
// short time on hover (continuation), then text, embed, attachments and reactions.
#include <windows.h>

#include <algorithm>
#include <string>

#include "chat/chat_hooks.h"
#include "chat/composer_state.h"
#include "chat/message_hooks.h"
#include "chat/message_paint_win.h"
#include "chat/msg_store.h"
#include "chat/nav_paint.h"
#include "chat/rich_text_win.h"
#include "state/client_state.h"
#include "state/permissions.h"
#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/overlay_win.h"
#include "ui/paint_win.h"
#include "ui/text_win.h"
#include "ui/theme.h"
#include "ui/ui_context.h"
#include "ui/units.h"

namespace {

// The fill colour of the server owner's crown.
constexpr Colour kGold = rgb(246, 197, 68);

// Role icons 1 to 35 are the last 35 outlines of the icon table.
int roleGlyph(int64_t icon) { return icon >= 1 && icon <= 35 ? int(IcStar) + int(icon) - 1 : 0; }

// In a DM (guildId 0) no member colour is looked up. A result of -1 means none, and the name uses
// the normal text colour.
Colour authorColour(int64_t guildId, int64_t userId) {
    const int64_t c = guildId ? memberColour(guildId, userId, -1) : -1;
    return c >= 0 ? colourFromHex(uint32_t(c)) : text;
}

// Reinterprets the UTF-16 data as wchar_t, which is 16-bit on Windows, so no conversion is needed.
std::wstring_view wideView(const std::u16string& s) {
    return {reinterpret_cast<const wchar_t*>(s.data()), s.size()};
}

// The card is anchored at r turned into screen pixels.
void openCard(int64_t userId, int64_t guildId, const Rect& r) {
    if (chatHooks.openProfileCard) chatHooks.openProfileCard(userId, guildId, messageScreenRect(r));
}

// The author's avatar or name: the profile card on a click, the member menu on a right-click.
void authorRegion(const Rect& r, int64_t userId, int64_t guildId) {
    // r is captured by value because the click runs after this row has been painted.
    addRegion(r, [userId, guildId, r] { openCard(userId, guildId, r); }, [userId, guildId] { memberMenu(guildId, userId); });
}

// The layout's last fragment (where its text ends), null for an empty layout.
const Fragment* lastFragment(const RtLayout& layout) {
    // The time after a notice and the "(edited)" mark after a continuation are placed at this
    // fragment's right edge.
    return layout.fragments.empty() ? nullptr : &layout.fragments.back();
}

// The row's fill in one solid colour (the list under it is plain bgContent): the mention or
// reply-target tint with its 2 px bar, else the hover fill at its fade, then the arrival tint
// over either. Returns how far the content starts lower while it arrives.
int paintBackground(const Msg& m, const Rect& row, float hover, int64_t now) {
    // Mentions count only on other people's messages, and the reply-target tint applies only when
    // there is no mention. A mention is marked in colWarning and a reply target in accent.
    const bool mention = m.mentionsMe && m.author != clientState.me.uid;
    const bool target = !mention && composerState.replyTarget == m.id;
    const Colour mark = mention ? colWarning : accent;
    Colour fill = bgContent;
    // The tint is 8% of the mark colour on dark themes and 5.6% on light ones.
    if (mention || target) fill = blend(bgContent, mark, isLight ? 0.056f : 0.08f);
    else if (hover > 0.01f) fill = blend(bgContent, blend(bgContent, bgCard, 0.55f), hover);

    int dy = 0;
    auto at = arrivalTimes.find(m.id);
    if (at != arrivalTimes.end()) {
        // The arrival effect lasts 420 ms. The entry is removed once it expires, under reduced
        // motion, or if the clock reads earlier than the arrival. At arrival (left = 1) the
        // content sits 12 px lower at scale 1 under a 10% accent tint, or 7% on light themes.
        const int64_t age = now - at->second;
        if (reduceMotion || age < 0 || age >= 420) {
            arrivalTimes.erase(at);
        } else {
            const float left = 1.0f - easeOutQuart(float(age) / 420.0f);
            fill = blend(fill, accent, 0.10f * left * (isLight ? 0.7f : 1.0f));
            dy = int(12 * uiScale * left + 0.5f);
            // Flags that this frame still has an animation running.
            animating = true;
        }
    }
    // The list under the row is already bgContent, so a plain row needs no fill.
    if (fill != bgContent) fillRect(row, fill);
    // A 2 unit bar in the mark colour runs down the row's left edge.
    if (mention || target) fillRect({row.left, row.top, row.left + px(2), row.bottom}, mark);
    return dy;
}

void paintNotice(const Msg& m, const Rect& row, int dy, const RowContext& ctx) {
    // Notice text starts at textX with an 18 unit arrow 32 units to its left. Kind 1 shows a green
    // down arrow; any other kind shows a red up arrow.
    const int x = ctx.geo.textX, y = row.top + px(9) + dy;
    const bool join = m.kind == 1;
    drawIcon(join ? IcArrowDown : IcArrowUp, float(x - px(32)), float(y + px(1)), float(px(18)), join ? colSuccess : colDanger);
    int endX = x, endTop = y, endBottom = y + px(20);
    if (m.layout) {
        const RtLayout& layout = *m.layout;
        int right = 0;
        // The clickable area spans only to the rightmost fragment edge, not the full text width.
        for (const Fragment& f : layout.fragments) right = std::max(right, f.x + f.w);
        const Rect textRect{x, y, x + right, y + layout.height};
        const int64_t author = m.author, guild = ctx.guildId;
        addRegion(textRect, [author, guild, textRect] { openCard(author, guild, textRect); },
                  [id = m.id, channel = ctx.channelId] {
                      if (const Msg* found = findMessage(id)) messageMenu(*found, channel);
                  });
        rtDraw(layout, x, y, m.id, textDim, ctx.guildId);
        if (const Fragment* f = lastFragment(layout)) {
            // The time follows the last fragment, so it sits after the text's last line. Without a
            // layout it goes right after x at the first line's height.
            endX = x + f->x + f->w;
            endTop = y + f->y;
            endBottom = y + f->y + f->h;
        }
    }
    drawText(std::string_view(formatTime(m.ts, true)), {endX + px(10), endTop, endX + px(210), endBottom}, fontCaption,
             textMuted, TextLine);
}

void paintReplyBand(const Msg& m, int y, const RowContext& ctx) {
    const int cx = ctx.geo.avatarX + px(19);
    // The arc is drawn only when the current target has GDI+ graphics. It sweeps 90 degrees from
    // the left point toward the top, linking the avatar column to the band.
    if (currentTarget && currentTarget->g) {
        Gdiplus::Pen pen(gdipColour(border), 2 * uiScale);
        currentTarget->g->DrawArc(&pen, float(cx), float(y + px(11)), float(px(52)), float(px(40)), 180.0f, 90.0f);
    }
    const int x = ctx.geo.textX, right = ctx.list.right - px(kListRightMargin);
    const Rect band{x, y, right, y + px(22)};
    // A deleted original shows only a notice, with no avatar, name or preview.
    if (replyGone(m)) {
        drawText(std::string_view("Original message was deleted"), band, fontCaption, textMuted, TextLine);
        return;
    }
    const std::string name = displayName(m.replyAuthor);
    drawAvatar(x, y + px(3), px(16), m.replyAuthor, name, {}, bgContent, false);
    const int nameLeft = x + px(22);
    // The name width is capped at the room left in the band and never goes negative.
    const int nameWidth = std::min(measureText(fontCaptionBold, std::string_view(name)).width + 1, std::max(0, right - nameLeft));
    drawText(std::string_view(name), {nameLeft, y, nameLeft + nameWidth, y + px(22)}, fontCaptionBold,
             authorColour(ctx.guildId, m.replyAuthor), TextLine);
    const int previewLeft = nameLeft + nameWidth + px(6);
    // The preview is drawn only if any room remains after the name.
    if (previewLeft < right)
        drawText(wideView(m.replyPreview), {previewLeft, y, right, y + px(22)}, fontCaption, textMuted, TextLine);
}

// Avatar, name, role icon, crown and time of a group's first message; returns the text's top.
int paintGroupHead(const Msg& m, int y, const RowContext& ctx) {
    // A reply band takes 22 units above the avatar and name.
    if (m.reply != 0) {
        paintReplyBand(m, y, ctx);
        y += px(22);
    }
    const std::string name = displayName(m.author);
    const int size = px(kListAvatarSize);
    drawAvatar(ctx.geo.avatarX, y, size, m.author, name, {}, bgContent, false);
    authorRegion({ctx.geo.avatarX, y, ctx.geo.avatarX + size, y + size}, m.author, ctx.guildId);

    const int x = ctx.geo.textX, right = ctx.list.right - px(kListRightMargin);
    // The name is cut to the room between textX and the right margin.
    const int nameWidth = std::min(measureText(fontBodySemibold, std::string_view(name)).width + 1, std::max(0, right - x));
    const Rect nameRect{x, y, x + nameWidth, y + px(22)};
    // Hovering the name blends its colour 25% toward text, and underlines it once the fade passes
    // one half.
    const float h = hoverAmount(nameRect);
    const Colour nameColour = blend(authorColour(ctx.guildId, m.author), text, 0.25f * h);
    drawText(std::string_view(name), nameRect, fontBodySemibold, nameColour, TextLine);
    if (h > 0.5f) hline(nameRect.left, nameRect.right, nameRect.bottom - px(2), nameColour);
    authorRegion(nameRect, m.author, ctx.guildId);

    int after = nameRect.right + px(6);
    if (ctx.guildId) {
        // memberIcon gives the role id whose icon to show, or 0 for none.
        if (const int64_t roleId = memberIcon(ctx.guildId, m.author)) {
            auto role = clientState.roles.find(roleId);
            if (role != clientState.roles.end()) {
                if (const int glyph = roleGlyph(role->second.icon)) {
                    const Rect icon{after, y + px(3), after + px(16), y + px(19)};
                    const Colour c = role->second.color ? colourFromHex(uint32_t(role->second.color)) : textMuted;
                    drawIcon(glyph, float(icon.left), float(icon.top), float(px(16)), c);
                    tooltip(icon, wideText(role->second.name));
                    after += px(22);
                }
            }
        }
        auto guild = clientState.guilds.find(ctx.guildId);
        if (guild != clientState.guilds.end() && guild->second.owner == m.author) {
            drawIcon(IcCrown, float(after), float(y + px(4)), float(px(14)), kGold);
            after += px(20);
        }
    }
    std::string time = formatTime(m.ts, true);
    if (m.edited) time += " (edited)";
    // The time, with " (edited)" added, is drawn only if the icons left any room before the right
    // margin.
    if (after + px(2) < right)
        drawText(std::string_view(time), {after + px(2), y + px(2), right, y + px(22)}, fontCaption, textMuted, TextLine);
    // The text starts 24 units below the name line.
    return y + px(24);
}

}  // namespace

void paintMessageRow(const Msg& m, const Rect& row, bool groupStart, bool hovered, float hover, const RowContext& ctx) {
    const int dy = paintBackground(m, row, hover, ctx.now);
    // A right click anywhere on the row opens the message menu; a left click on the row itself
    // does nothing.
    addRegion(row, {}, [id = m.id, channel = ctx.channelId] {
        if (const Msg* found = findMessage(id)) messageMenu(*found, channel);
    });
    // Rows that are not normal messages are drawn as notices, and the rest of this function is
    // skipped.
    if (!isNormal(m)) {
        paintNotice(m, row, dy, ctx);
        return;
    }

    int y;
    if (groupStart) {
        // A group's first message leaves 16 units above its head; a continuation leaves 3.
        y = paintGroupHead(m, row.top + px(16) + dy, ctx);
    } else {
        y = row.top + px(3) + dy;
        // Continuations show the short time, centred in the avatar column, only while hovered.
        if (hovered)
            drawText(std::string_view(formatTime(m.ts, false)),
                     {ctx.geo.avatarX - px(10), y, ctx.geo.avatarX + px(kListAvatarSize) + px(10), y + px(20)}, fontCaption,
                     textMuted, TextLine | TextCenter);
    }

    const int x = ctx.geo.textX, width = ctx.geo.textWidth;
    // Text is drawn only when non-empty, not a GIF message, and laid out. A GIF message shows its
    // embed in place of its text.
    if (!m.content.empty() && !isGifMessage(m) && m.layout) {
        // The message being edited is drawn in accentHover.
        const Colour colour = composerState.editingMessage == m.id ? accentHover : text;
        rtDraw(*m.layout, x, y, m.id, colour, ctx.guildId);
        // A group head already shows "(edited)" beside its time, so only continuations put the
        // mark after the text's last fragment.
        if (!groupStart && m.edited)
            if (const Fragment* f = lastFragment(*m.layout)) {
                const int ex = x + f->x + f->w + px(6);
                drawText(std::string_view("(edited)"), {ex, y + f->y, ex + px(80), y + f->y + f->h}, fontCaption,
                         textMuted, TextLine);
            }
        y += m.layout->height;
    }
    // The embed's height is added whether or not anything was drawn.
    drawEmbed(m, x, y, width);
    y += embedHeight(m, width);
    if (!m.atts.empty()) {
        // Attachments start 6 units below and each takes its preview height plus 8. Two previews
        // 200 and 150 px high at scale 1 take 6 + 208 + 158 = 372 px.
        y += px(6);
        for (size_t i = 0; i < m.atts.size(); ++i) {
            const PreviewSize p = previewSize(m.atts[i], width);
            if (messageHooks.drawAtt) messageHooks.drawAtt(m.atts[i], {x, y, x + p.width, y + p.height}, m.id, int(i));
            y += p.height + px(8);
        }
    }
    // Reactions go 4 units below the last part and are drawn only when the reactions hook is set.
    if (!m.reactions.empty() && messageHooks.reactionRow)
        messageHooks.reactionRow(m, x, y + px(4), width, true, messageRights(m, ctx.channelId).mayReact);
}
