// The composer band at the bottom of a channel's body: the reply or edit banner, the box with
// its field and buttons (or the box saying the user may not post), and the typing band with
// the slowmode note.
#include "chat/composer_win.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/slot_text.h"
#include "chat/chat_body.h"
#include "chat/composer_hooks.h"
#include "chat/composer_state.h"
#include "chat/msg_store.h"
#include "state/client_state.h"
#include "state/permissions.h"
#include "state/typing.h"
#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/edit_slots.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/overlay_win.h"
#include "ui/paint_win.h"
#include "ui/text_win.h"
#include "ui/theme.h"
#include "ui/ui_context.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

constexpr int kSide = 16;          // box inset from the body's edges
constexpr int kTypingBand = 24;    // under the box
constexpr int kTopGap = 8;         // between the list and the band
constexpr int kBanner = 32;        // the banner's visible height
constexpr int kBannerUnder = 12;   // its rounded bottom hidden behind the box
constexpr int kButtonsRight = 118; // kept free for the GIF, Emoji and Send buttons

// composerBandHeight sets this on every frame and paintComposer reads it afterwards. An empty rect
// makes the popups fall back to the band.
Rect gArea;  // the chat body of the current frame (popups stay inside it)

// The box grows with the field's line count, clamped to 1..8, so it stops growing at eight lines.
int composerLines() {
    HWND h = editSlots[SlotComposer].hwnd;
    const int n = h ? int(SendMessageW(h, EM_GETLINECOUNT, 0, 0)) : 1;
    return std::clamp(n, 1, 8);
}

// The height is 26 px plus one "Ag" line height per line, and at least 50 px. With an 18 px line,
// one line gives max(50, 44) = 50 and three lines give 26 + 54 = 80.
int boxHeight() {
    const int lineH = measureText(fontBody, std::wstring_view(L"Ag")).height;
    return std::max(px(50), px(26) + lineH * composerLines());
}

bool maySend(int64_t channelId) { return (channelPerms(channelId) & PermSendMessages) != 0; }

bool hasBanner() { return composerState.replyTarget != 0 || composerState.editingMessage != 0; }

// The tinted strip reaches 32 px above the box and 12 px under it. It is painted before the box,
// so the box covers its lower part and only its rounded top shows. Cancel leaves edit mode, which
// also clears the text, and drops the reply target.
void paintBanner(const Rect& box) {
    const Rect strip{box.left, box.top - px(kBanner), box.right, box.top + px(kBannerUnder)};
    fillRoundRect(strip, 13 * uiScale, blend(bgContent, accent, isLight ? 0.07f : 0.10f));
    const Rect visible{strip.left, strip.top, strip.right, box.top};
    std::string label;
    if (composerState.editingMessage != 0) {
        label = "Editing message   Esc to cancel, Enter to save";
    } else {
        // A reply target that is not in the store still gets a generic label.
        const Msg* m = findMessage(composerState.replyTarget);
        label = "Replying to " + (m ? displayName(m->author) : std::string("a message"));
    }
    const int cy = (visible.top + visible.bottom) / 2;
    const Rect cancel{visible.right - px(8) - px(26), cy - px(13), visible.right - px(8), cy + px(13)};
    drawText(std::string_view(label), {visible.left + px(14), visible.top, cancel.left - px(8), visible.bottom},
             fontLabel, accentHover, TextLine);
    iconButton(cancel, IcX, [] {
        if (composerState.editingMessage != 0) leaveEditMode();
        composerState.replyTarget = 0;
        invalidate();
    }, false, 0, "Cancel", 14);
}

void paintLocked(const Rect& box, const Channel* c) {
    fillRoundRect(box, 13 * uiScale, bgSidebar);
    strokeRoundRect(box, 13 * uiScale, divider, 1);
    const int cy = (box.top + box.bottom) / 2;
    drawIcon(IcLock, float(box.left + px(16)), float(cy - px(9)), float(px(18)), textMuted);
    const char* says = c && c->readOnly ? "This is an announcement channel. Only staff can post here."
                                        : "You don't have permission to send messages in this channel.";
    drawText(std::string_view(says), {box.left + px(44), box.top, box.right - px(16), box.bottom}, fontBody, textMuted,
             TextLine);
}

// The "GIF" pill: an outlined 28 x 18 pill in a 34 px button.
void gifButton(const Rect& r) {
    const float h = hoverAmount(r);
    const Colour c = blend(textMuted, text, h);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const Rect pill{cx - px(14), cy - px(9), cx + px(14), cy + px(9)};
    strokeRoundRect(pill, 9 * uiScale, c, std::max(1.0f, 1.5f * uiScale));
    drawText(std::string_view("GIF"), pill, fontCaptionBold, c, TextLine | TextCenter);
    addRegion(r, [] {
        if (composerHooks.openGifPanel) composerHooks.openGifPanel();
    });
    tooltip(r, L"Send a GIF");
}

// The buttons sit 8 px above the box bottom, so they stay on the last line as the box grows.
// Attach appears only with PermAttachFiles. Send is tinted when there is trimmed text or pending
// attachments, and it still calls sendComposer when it is muted.
void paintButtons(const Rect& box, int64_t channelId) {
    const int top = box.bottom - px(42);
    auto at = [&](int left) { return Rect{left, top, left + px(34), top + px(34)}; };
    if (channelPerms(channelId) & PermAttachFiles)
        iconButton(at(box.left + px(8)), IcPlus, [] {
            if (composerHooks.pickFiles) composerHooks.pickFiles();
        }, false, 0, "Attach files", 20);
    gifButton(at(box.right - px(kButtonsRight)));
    iconButton(at(box.right - px(80)), IcSmile, [] {
        if (composerHooks.openEmojiPanel) composerHooks.openEmojiPanel();
    }, false, 0, "Emoji", 20);
    const bool ready = !slotTrimmed(SlotComposer).empty() ||
                       (composerHooks.attachmentsPending && composerHooks.attachmentsPending());
    iconButton(at(box.right - px(44)), IcSendHorizontal, [] { sendComposer(); }, false,
               ready ? accentHover : textMuted, "Send", 20);
}

// Three dots rising in turn, then the names.
void paintTyping(const Rect& band, int64_t channelId) {
    const std::string line = typingLine(channelId, tickMs());
    if (line.empty()) return;
    const int cy = (band.top + band.bottom) / 2;
    // The phase loops every 1200 ms. Dot i rises on a 3 px half sine while phase * 3 - i * 0.5
    // lies in (0, 1), so each dot moves for a third of the cycle, a sixth after the one before it.
    // At phase 0.5, t is 1.5, 1.0 and 0.5, and only the third dot is lifted, at its full 3 px.
    const float phase = reduceMotion ? 0.0f : float(GetTickCount() % 1200) / 1200.0f;
    for (int i = 0; i < 3; ++i) {
        float lift = 0;
        if (!reduceMotion) {
            const float t = phase * 3.0f - float(i) * 0.5f;
            if (t > 0 && t < 1) lift = std::sin(t * 3.14159f) * 3.0f * uiScale;
        }
        fillCircle(float(band.left + px(6) + px(7) * i), float(cy) - lift, 2.5f * uiScale, textDim);
    }
    if (!reduceMotion) animating = true;
    drawText(std::string_view(line), {band.left + px(30), band.top, (band.left + band.right) / 2, band.bottom},
             fontCaption, textDim, TextLine);
}

// The note fills the band's right half, with the typing line on the left. It is hidden in DMs,
// when slow is zero or less, and from users who hold PermManageMessages in the channel's guild.
void paintSlowmode(const Rect& band, const Channel* c) {
    if (!c || c->slow <= 0 || c->type == ChannelDm || hasGuildPerm(c->guild, PermManageMessages)) return;
    const std::string note = "Slowmode is on: one message every " + std::to_string(c->slow) + "s";
    drawText(std::string_view(note), {(band.left + band.right) / 2, band.top, band.right, band.bottom}, fontCaption,
             textMuted, TextLine | TextRight);
}

}  // namespace

// This must follow the same rules as paintComposer for the box to fit its band. For example, a box
// of 50 px with a banner gives 8 + 32 + 50 + 24 = 114 px at scale 1. A locked box never reserves
// space for a banner.
int composerBandHeight(const Rect& body, int64_t channelId) {
    gArea = body;
    const bool locked = !maySend(channelId);
    const int box = locked ? px(50) : boxHeight();
    return px(kTopGap) + (!locked && hasBanner() ? px(kBanner) : 0) + box + px(kTypingBand);
}

void paintComposer(const Rect& band, int64_t channelId) {
    const Channel* c = findChannel(channelId);
    const bool locked = !maySend(channelId);
    const int height = locked ? px(50) : boxHeight();
    const Rect box{band.left + px(kSide), band.bottom - px(kTypingBand) - height, band.right - px(kSide),
                   band.bottom - px(kTypingBand)};
    const Rect typingBand{box.left, box.bottom, box.right, band.bottom};
    paintTyping(typingBand, channelId);
    paintSlowmode(typingBand, c);
    // The typing band is painted first, so it still shows when the box has no width.
    if (box.width() <= 0) return;
    if (locked) {
        paintLocked(box, c);
        return;
    }
    if (hasBanner()) paintBanner(box);
    field(SlotComposer, box, {}, bgCard, px(kButtonsRight));
    // The text starts after the Attach button when there is one.
    EditSlot& e = editSlots[SlotComposer];
    // Once the field is placed, its text area starts 48 px in to clear the Attach button, and only
    // when that button is drawn.
    if (e.placed && (channelPerms(channelId) & PermAttachFiles)) e.placedRect.left = box.left + px(48);
    paintButtons(box, channelId);
    // The popups are kept within this frame's chat body, or within the band when that body is
    // empty.
    deferComposerPopups(box, gArea.width() > 0 ? gArea : band);
}
