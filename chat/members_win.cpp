// The member list: groups by hoisted role, then online, then offline, one row per member.
#include <windows.h>

#include <algorithm>
#include <string>

#include "chat/chat_hooks.h"
#include "chat/member_groups.h"
#include "chat/nav_paint.h"
#include "state/client_state.h"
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

namespace {

// Unscaled heights, passed through px(): a 40 unit group header, a 46 unit member row, and 8 units
// of padding above and below the list.
constexpr int kGroupHeader = 40, kRow = 46, kPad = 8;
constexpr Colour kGold = rgb(246, 197, 68);

// Role icons 1 to 35 are the last 35 outlines of the icon table (star to activity).
int roleGlyph(int64_t icon) { return icon >= 1 && icon <= 35 ? int(IcStar) + int(icon) - 1 : 0; }

// A role colour of 0 means the role has none, so the icon falls back to textMuted.
Colour roleColour(const Role& r) { return r.color ? colourFromHex(uint32_t(r.color)) : textMuted; }

std::wstring upper(std::string_view utf8) {
    std::wstring w = wideText(utf8);
    // CharUpperBuffW upper-cases in place with the system's rules, so non-ASCII letters in role
    // names are raised too, unlike the ASCII-only fold used for sorting.
    if (!w.empty()) CharUpperBuffW(w.data(), DWORD(w.size()));
    return w;
}

// Offsets a client rectangle by the screen position of the main window's client origin; with no
// main window the rectangle comes back unchanged.
Rect toScreen(const Rect& r) {
    POINT origin{0, 0};
    if (mainWindow) ClientToScreen(mainWindow, &origin);
    return offsetRect(r, int(origin.x), int(origin.y));
}

void paintGroupHeader(const Rect& r, const MemberGroup& g) {
    int x = r.left;
    // The label's centre line sits 26 units below the header top, in the lower part of the 40 unit
    // header, just above its first row.
    const int cy = r.top + px(26);
    auto role = clientState.roles.find(g.roleId);
    if (g.roleId && role != clientState.roles.end()) {
        if (const int glyph = roleGlyph(role->second.icon)) {
            drawIcon(glyph, float(x), float(cy - px(8)), float(px(16)), roleColour(role->second));
            x += px(22);
        }
    }
    // For example, a group "Moderators" with 3 members reads "MODERATORS - 3".
    const std::wstring label = upper(g.name) + L" - " + std::to_wstring((unsigned long long)g.members.size());
    drawText(std::wstring_view(label), {x, cy - px(10), r.right, cy + px(10)}, fontCaptionBold, textMuted, TextLine);
}

void paintMemberRow(const Rect& row, int64_t serverId, int64_t uid, bool offlineGroup) {
    const Rect box{row.left, row.top + px(2), row.right, row.top + px(44)};
    // hoverAmount gives the fade from 0 to 1; the card fill is drawn at alpha 255 * h and skipped
    // below 0.01.
    const float h = hoverAmount(box);
    if (h > 0.01f) fillRoundRect(box, 9 * uiScale, bgCard, int(255 * h));
    const std::string name = displayName(uid);
    const std::string status = presenceOf(uid);
    const bool speaking = chatHooks.speaking && chatHooks.speaking(uid);
    // Rows in the Offline group pass an empty status. The background passed is the colour actually
    // under the avatar at this hover amount.
    drawAvatar(box.left + px(6), box.top + px(5), px(32), uid, name, offlineGroup ? std::string_view() : status,
               h > 0.01f ? blend(bgContent, bgCard, h) : bgContent, speaking);

    // memberColour returns the given -1 when the member has no colour, and the name then uses
    // textDim; offline names are further dimmed halfway toward the background.
    const int64_t colour = memberColour(serverId, uid, -1);
    Colour nameColour = colour >= 0 ? colourFromHex(uint32_t(colour)) : textDim;
    if (offlineGroup) nameColour = blend(nameColour, bgContent, 0.5f);
    const User* u = findUser(uid);
    // A custom status is shown only outside the Offline group and only when the user is known and
    // has non-empty text. The name then moves to the upper half of the row and the status takes
    // the lower half.
    const bool withStatus = !offlineGroup && u && !u->custom.empty();
    const int nameLeft = box.left + px(48);
    // The measured width plus 1 is capped at the row width minus 110 units. This leaves room for
    // the crown, which is placed after nameRect.right so it follows the possibly cut name, and for
    // the LIVE pill.
    const int nameWidth = std::min(measureText(fontSubhead, std::string_view(name)).width + 1, row.width() - px(110));
    const int cy = (box.top + box.bottom) / 2;
    const Rect nameRect = withStatus ? Rect{nameLeft, box.top + px(4), nameLeft + nameWidth, cy + px(2)}
                                     : Rect{nameLeft, cy - px(10), nameLeft + nameWidth, cy + px(10)};
    drawText(std::string_view(name), nameRect, fontSubhead, nameColour, TextLine);
    auto guild = clientState.guilds.find(serverId);
    if (guild != clientState.guilds.end() && guild->second.owner == uid) {
        const int ny = (nameRect.top + nameRect.bottom) / 2;
        drawIcon(IcCrown, float(nameRect.right + px(5)), float(ny - px(7)), float(px(13)), kGold);
    }
    if (withStatus)
        drawText(std::string_view(u->custom), {nameLeft, cy, box.right - px(8), box.bottom - px(4)}, fontSmall, textMuted,
                 TextLine);
    auto voice = clientState.voiceStates.find(uid);
    if (voice != clientState.voiceStates.end() && voice->second.streaming) {
        // The LIVE pill is 36 units wide, right-aligned 8 units inside the row and vertically
        // centred.
        const Rect pill{row.right - px(44), cy - px(8), row.right - px(8), cy + px(8)};
        fillRoundRect(pill, 4 * uiScale, colDanger);
        drawText(std::string_view("LIVE"), pill, fontTiny, rgb(255, 255, 255), TextLine | TextCenter);
    }
    // A left click opens the profile card anchored at the row's screen rectangle, and a right
    // click opens the member menu. Ids and box are captured by value because the handlers run
    // after painting returns.
    addRegion(
        box,
        [uid, serverId, box] {
            if (chatHooks.openProfileCard) chatHooks.openProfileCard(uid, serverId, toScreen(box));
        },
        [serverId, uid] { memberMenu(serverId, uid); });
}

}  // namespace

void paintMembers(const Rect& r, int64_t serverId) {
    fillRect(r, bgContent);
    const std::vector<MemberGroup> groups = memberGroups(serverId);
    // The total height is the two paddings plus each header plus each row. For example, groups of
    // 3 and 5 members at scale 1 give 16 + 2*40 + 8*46 = 464 px.
    int content = px(kPad) * 2;
    for (const MemberGroup& g : groups) content += px(kGroupHeader) + px(kRow) * int(g.members.size());
    // The scroll range is the content height minus the visible height; the position is then
    // rounded to the nearest pixel.
    scrollArea(r, ScrollMembers, float(content - r.height()));
    const int offset = int(scrollSlots[ScrollMembers].scrollPos + 0.5f);

    // Records where this pane's regions begin so that clipRegionsFrom later clips only those
    // regions to r.
    const size_t firstRegion = currentUi->regions.size();
    clipTo(r);
    int y = r.top + px(kPad) - offset;
    for (const MemberGroup& g : groups) {
        // Only headers and rows that intersect r are painted, but y advances for every one so that
        // positions stay consistent with the scroll range.
        if (y + px(kGroupHeader) > r.top && y < r.bottom) paintGroupHeader({r.left + px(16), y, r.right - px(12), y + px(kGroupHeader)}, g);
        y += px(kGroupHeader);
        for (int64_t uid : g.members) {
            if (y + px(kRow) > r.top && y < r.bottom)
                paintMemberRow({r.left + px(8), y, r.right - px(8), y + px(kRow)}, serverId, uid, g.offline);
            y += px(kRow);
        }
    }
    resetClip();
    clipRegionsFrom(firstRegion, r);
}
