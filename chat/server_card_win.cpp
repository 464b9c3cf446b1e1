// The server card: banner, icon or initials, badge, name, the member counts, description,
// owner, creation date, the default-server note, the founder's badge choice and the buttons.
#include "chat/server_card_win.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "chat/chat_hooks.h"
#include "chat/image_store_win.h"
#include "chat/nav_paint.h"
#include "chat/nav_text.h"
#include "requests/requests.h"
#include "state/client_state.h"
#include "state/permissions.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/images.h"
#include "ui/overlay_win.h"
#include "ui/text_win.h"
#include "ui/theme.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

// Star colour for the owner row's crown icon.
constexpr Colour kGold = rgb(246, 197, 68);
// Side padding of the card in design units. It is also the gap kept below the buttons at the
// bottom.
constexpr int kPad = 16;

// Up to two letters: the first of the first two words, upper-cased.
std::wstring initials(std::string_view name) {
    const std::wstring w = wideText(name);
    std::wstring out;
    bool wordStart = true;
    for (wchar_t ch : w) {
        if (ch == L' ') {
            wordStart = true;
            continue;
        }
        // Only spaces start a word, so "Game  Night Crew" gives "GN". The size check caps the
        // result at two UTF-16 units. Units from 0xDC00 to 0xDFFF are never added.
        if (wordStart && out.size() < 2 && !(ch >= 0xDC00 && ch <= 0xDFFF)) out += ch;
        wordStart = false;
    }
    // Upper-cases the letters in place. The guard keeps an empty buffer from being passed.
    if (!out.empty()) CharUpperBuffW(out.data(), DWORD(out.size()));
    return out;
}

// The card can be painted with no overlay (paintServerCard allows null), so the buttons go through
// this guard.
void closeCard(Overlay* o) {
    if (o) closeOverlay(o);
}

// Lays the card out from r.top; draws when `paint` is set. Returns the bottom.
int cardContent(int64_t serverId, const Rect& r, Overlay* o, bool paint) {
    auto it = clientState.guilds.find(serverId);
    // Both passes get the same fixed height for a server missing from the state, so an unknown
    // card still opens at 100 design units.
    if (it == clientState.guilds.end()) return r.top + px(100);
    const Guild& g = it->second;
    const int left = r.left + px(kPad), right = r.right - px(kPad);

    if (paint) {
        // Banner, 70 px tall, in the accent mixed into the content background, more strongly in
        // the dark theme.
        fillRect({r.left, r.top, r.right, r.top + px(70)}, blend(bgContent, accent, isLight ? 0.35f : 0.5f));
        const Rect icon{left, r.top + px(38), left + px(72), r.top + px(110)};
        // A 4 px ring in the content colour around the 72 px icon, which straddles the banner's
        // lower edge from 38 to 110.
        fillRoundRect(inflateRect(icon, px(4), px(4)), 24 * uiScale, bgContent);
        fillRoundRect(icon, 20 * uiScale, bgCard);
        if (Gdiplus::Bitmap* picture = imageFor(g.icon)) {
            drawImageRounded(picture, float(icon.left), float(icon.top), float(icon.width()), 20 * uiScale);
        } else {
            drawText(std::wstring_view(initials(g.name)), icon, fontTitle, text, TextLine | TextCenter);
        }
    }
    // Text starts 12 px below the icon's bottom edge at 110.
    int y = r.top + px(122);

    // Badge and name.
    int nameLeft = left;
    if (const BadgeInfo* badge = serverBadge(g.badge)) {
        if (paint) {
            const Rect b{left, y + px(6), left + px(18), y + px(24)};
            drawIcon(badge->icon, float(b.left), float(b.top), float(px(18)), colourFromHex(badge->colour));
            tooltipNow(b, wideText(badge->name));
        }
        // The name moves right by the 18 px badge plus an 8 px gap. This happens in both passes,
        // though only painting uses it.
        nameLeft += px(26);
    }
    if (paint) drawText(std::string_view(g.name), {nameLeft, y, right, y + px(30)}, fontTitle, text, TextLine);
    y += px(30);

    // Members not offline, and all members.
    if (paint) {
        // The counts only affect drawing, so they are skipped when measuring. Any presence other
        // than "offline" or "invisible" counts as online.
        int online = 0, total = 0;
        auto members = clientState.members.find(serverId);
        if (members != clientState.members.end())
            for (const auto& [uid, m] : members->second) {
                ++total;
                const std::string p = presenceOf(uid);
                online += p != "offline" && p != "invisible";
            }
        const int cy = y + px(10);
        int x = left;
        fillCircle(float(x + px(4)), float(cy), 4 * uiScale, colSuccess);
        x += px(14);
        const std::string on = std::to_string(online) + " online";
        drawText(std::string_view(on), {x, y, right, y + px(20)}, fontSmall, textDim, TextLine);
        // The second dot goes 14 px past the measured width of the online text.
        x += measureText(fontSmall, std::string_view(on)).width + px(14);
        fillCircle(float(x + px(4)), float(cy), 4 * uiScale, textMuted);
        x += px(14);
        const std::string all = std::to_string(total) + (total == 1 ? " member" : " members");
        // std::max keeps the rectangle from turning inside out when long counts push x past the
        // right edge.
        drawText(std::string_view(all), {x, y, std::max(x, right), y + px(20)}, fontSmall, textDim, TextLine);
    }
    y += px(28);
    if (paint) hline(left, right, y, divider);
    y += px(12);

    // The description wraps, so it is measured in both passes. Its height is part of the card's
    // height.
    if (!g.desc.empty()) {
        if (paint) drawText(std::string_view("About"), {left, y, right, y + px(18)}, fontCaptionBold, textMuted, TextLine);
        y += px(22);
        const std::wstring desc = wideText(g.desc);
        // Wrapped at the full inner width. At scale 1 that is 340 - 2 × 16 = 308 px.
        const int h = measureWrapped(desc, fontSmall, right - left);
        if (paint) drawText(std::wstring_view(desc), {left, y, right, y + h}, fontSmall, textDim, TextWrapped);
        y += h + px(12);
    }

    // A row with a 16 px icon, a muted lead-in and its value.
    auto infoRow = [&](int icon, Colour iconColour, std::string_view lead, std::string_view value) {
        if (paint) {
            drawIcon(icon, float(left), float(y + px(4)), float(px(16)), iconColour);
            const int x = left + px(26);
            drawText(lead, {x, y, right, y + px(24)}, fontSmall, textMuted, TextLine);
            // The value starts 5 px after the lead-in's measured width.
            const int vx = x + measureText(fontSmall, lead).width + px(5);
            drawText(value, {vx, y, std::max(vx, right), y + px(24)}, fontLabel, text, TextLine);
        }
        y += px(26);
    };
    infoRow(IcCrown, kGold, "Owned by", displayName(g.owner));
    const std::string created = createdDateText(g.created);
    // The row is left out, with no space kept, when createdDateText gives an empty string.
    if (!created.empty()) infoRow(IcCalendar, textMuted, "Created", created);

    if (g.official) {
        y += px(4);
        const std::wstring note = L"New and existing accounts start here (they can leave)";
        // Measured 26 px narrower than the content, because the note is indented past the globe
        // icon.
        const int noteHeight = measureWrapped(note, fontCaption, right - left - px(26));
        if (paint) {
            drawIcon(IcGlobe, float(left), float(y + px(2)), float(px(16)), accentHover);
            drawText(std::string_view("Everyone joins this server"), {left + px(26), y, right, y + px(20)}, fontLabel,
                     text, TextLine);
            drawText(std::wstring_view(note), {left + px(26), y + px(21), right, y + px(21) + noteHeight}, fontCaption,
                     textMuted, TextWrapped);
        }
        // 21 px puts the note below the title line, plus a 6 px gap after the note.
        y += px(27) + noteHeight;
    }

    // The founder section always adds 4 + 22 + 40 = 66 px, whatever the number of badges in the
    // table.
    if (clientState.me.founder) {
        y += px(4);
        if (paint)
            drawText(std::string_view("Founder: server badge"), {left, y, right, y + px(18)}, fontCaptionBold, textMuted,
                     TextLine);
        y += px(22);
        if (paint) {
            int x = left;
            // serverId and value are copied into the click handler because it runs later, after
            // this frame's locals are gone. The choice equal to g.badge is drawn as the selected
            // one.
            auto choice = [&](int64_t value, int icon, Colour colour, std::string_view tip) {
                iconButton({x, y, x + px(32), y + px(32)}, icon, [serverId, value] { guildBadge(serverId, value); },
                           g.badge == value, colour, {}, 18);
                tooltipNow({x, y, x + px(32), y + px(32)}, wideText(tip));
                // Each choice takes 32 px plus a 6 px gap.
                x += px(38);
            };
            // Value 0 is the "no badge" choice.
            choice(0, IcX, 0, "No badge");
            for (const BadgeInfo& b : kBadgeTable) choice(b.bit, b.icon, colourFromHex(b.colour), b.name);
        }
        y += px(40);
    }

    // Buttons sharing the row.
    y += px(6);
    if (paint) {
        struct Btn {
            const char* label;
            int kind;
            std::function<void()> click;
        };
        std::vector<Btn> buttons;
        // Invite and Settings depend on the viewer's rights. More is always pushed, so n is at
        // least 1 and the width division below never divides by zero.
        if (hasGuildPerm(serverId, PermCreateInvites))
            buttons.push_back({"Invite", BtnPrimary, [serverId] { inviteCreate(serverId); }});
        if (hasGuildPerm(serverId, PermManageServer) || isOwner(serverId))
            buttons.push_back({"Settings", BtnSecondary, [serverId, o] {
                                   closeCard(o);
                                   if (chatHooks.openServerSettings) chatHooks.openServerSettings(serverId);
                               }});
        buttons.push_back({"More", BtnSecondary, [serverId, o] {
                               closeCard(o);
                               guildMenu(serverId);
                           }});
        const int gap = px(8), n = int(buttons.size());
        // The row is split evenly after the gaps. At scale 1 with three buttons: (308 - 2 × 8) / 3
        // = 97 px each, with the remainder dropped.
        const int w = (right - left - gap * (n - 1)) / n;
        for (int i = 0; i < n; ++i) {
            const int x = left + i * (w + gap);
            button({x, y, x + w, y + px(36)}, buttons[size_t(i)].label, buttons[size_t(i)].kind,
                   std::move(buttons[size_t(i)].click));
        }
    }
    // Bottom edge: the 36 px button row plus the bottom padding.
    return y + px(36) + px(kPad);
}

}  // namespace

int serverCardHeight(int64_t serverId) {
    // The rectangle starts at top 0, so the returned bottom is the height. Its bottom edge is
    // never read.
    return cardContent(serverId, {0, 0, px(kServerCardWidth), 0}, nullptr, false);
}

void paintServerCard(int64_t serverId, const Rect& r, Overlay* overlay) { cardContent(serverId, r, overlay, true); }

void openServerCard(int64_t serverId, const Rect& screenAnchor) {
    // When anchorToggle returns true, nothing else is opened.
    if (anchorToggle(screenAnchor)) return;
    // Open menus, cards and panels are closed first.
    closeOverlays(OverlayMenu | OverlayCard | OverlayPanel);
    // The card is measured before the overlay is created, because the overlay is given a fixed
    // size.
    const int width = px(kServerCardWidth), height = serverCardHeight(serverId);
    // Beside the right edge of the anchor (the sidebar header), level with its bottom.
    const Rect edge{screenAnchor.right, screenAnchor.bottom, screenAnchor.right, screenAnchor.bottom};
    // The anchor is reduced to its bottom-right corner for placeBeside.
    const Point p = placeBeside(edge, width, height, true);
    createOverlay(OverlayCard, p.x, p.y, width, height, [serverId](const Rect& client) {
        // The painter finds its own overlay as the one whose ui is the current one. If none
        // matches, self stays null and closeCard ignores it.
        Overlay* self = nullptr;
        for (Overlay* each : overlayStack)
            if (&each->ui == currentUi) self = each;
        paintServerCard(serverId, client, self);
    });
}
