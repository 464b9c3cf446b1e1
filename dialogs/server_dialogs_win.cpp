// Create or join a server, create a channel or category, and the invite just made.
#include <algorithm>
#include <chrono>
#include <string>

#include "base/slot_text.h"
#include "base/text.h"
#include "dialogs/clipboard_win.h"
#include "dialogs/confirmations.h"
#include "dialogs/dialog_frame.h"
#include "dialogs/dialog_paint_win.h"
#include "dialogs/dialogs.h"
#include "net/perm_bits.h"
#include "requests/requests.h"
#include "state/client_state.h"
#include "state/permissions.h"
#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/edit_slots.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/modal.h"
#include "ui/paint_win.h"
#include "ui/theme.h"
#include "ui/toast_win.h"
#include "ui/ui_context.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

// Kind numbers; dialogSize gives kinds 1 and 3 the default 330 height, and kind 2 either 250 for a
// category or 440.
constexpr int kAddServer = 1, kCreateChannel = 2, kInvite = 3;

// Mode 0 sends the typed text as the new server's name, and mode 1 sends it as an invite code. The
// dialog stays open for the reply, and the error is cleared so an old one doesn't linger.
void submitAddServer() {
    modal.error.clear();
    const std::string& typed = slotText(SlotDialog);
    sendRequest(modal.serverMode == 0 ? guildCreatePkt(typed) : guildJoinPkt(typed));
    invalidate();
}

void submitCreateChannel() {
    modal.error.clear();
    // The request uses the type and parent set when the dialog opened, or the type chosen on a
    // type card.
    sendRequest(channelCreatePkt(modal.guildId, slotText(SlotDialog), modal.channelType, modal.parentId));
    invalidate();
}

// One option of the create/join toggle.
void modeOption(const Rect& r, std::string_view label, int mode) {
    const bool on = modal.serverMode == mode;
    const float h = hoverAmount(r);
    if (on) fillRoundRect(r, 9 * uiScale, blend(bgContent, accent, isLight ? 0.112f : 0.16f));
    else if (h > 0.01f) fillRoundRect(r, 9 * uiScale, bgCard, int(h * 255));
    strokeRoundRect(r, 9 * uiScale, on ? accent : border, 1);
    drawText(label, r, fontLabel, on ? text : blend(textDim, text, h), TextLine | TextCenter);
    // Switching mode clears the error, which belonged to the other request.
    addRegion(r, [mode] {
        modal.serverMode = mode;
        modal.error.clear();
        invalidate();
    });
}

// A selectable card of the channel type.
void typeCard(const Rect& r, int icon, std::string_view title, std::string_view detail, int type) {
    const bool on = modal.channelType == type;
    const float h = hoverAmount(r);
    // Unselected cards blend from the sidebar colour to the card colour with hover; the selected
    // card takes an accent tint and border.
    fillRoundRect(r, 12 * uiScale, on ? blend(bgContent, accent, isLight ? 0.091f : 0.13f) : blend(bgSidebar, bgCard, h));
    strokeRoundRect(r, 12 * uiScale, on ? accent : border, 1);
    drawIcon(icon, float(r.left + px(14)), float(r.top + px(14)), 20 * uiScale, on ? accent : textDim);
    drawText(title, {r.left + px(44), r.top + px(12), r.right - px(10), r.top + px(36)}, fontBodySemibold, text, TextLine);
    drawText(detail, {r.left + px(14), r.top + px(42), r.right - px(12), r.bottom - px(8)}, fontCaption, textMuted,
             TextWrapped);
    addRegion(r, [type] {
        modal.channelType = type;
        invalidate();
    });
}

// Wall-clock milliseconds, used as a message nonce.
int64_t epochMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void copyInvite() {
    // Copies the same "/invite " text the box shows and the post button sends; the toast appears
    // only when copyText reports success.
    if (copyText("/invite " + modal.inviteCode)) showToast("Invite copied", "", colSuccess, IcCheck, 2500);
}

}  // namespace

// Advances 76 in all: 22 for the label, then the 42-high field and 12 below it. This is the same
// px(76) per field that dialogSize adds for the confirmation.
void dialogField(std::string_view label, int slot, std::function<void()> onEnter) {
    DialogCursor& c = dialogCursor;
    dialogLabel(label);
    field(slot, {c.x, c.y, c.x + c.width, c.y + px(42)}, std::move(onEnter));
    c.y += px(54);
}

void openAddServer(std::string_view serverName) {
    openModal(kAddServer);
    if (modal.modalKind != kAddServer) return;
    setFieldText(SlotDialog, serverName);  // opening cleared the field
}

void openCreateChannel(int64_t guildId, int type, int64_t parent) {
    openModal(kCreateChannel);
    if (modal.modalKind != kCreateChannel) return;
    modal.guildId = guildId;
    // Any type but voice or category becomes a text channel; an unknown type 7, for example, opens
    // as text.
    modal.channelType = type == ChannelVoice || type == ChannelCategory ? type : ChannelText;
    modal.parentId = parent;
}

void openInvite(int64_t guildId, const std::string& code) {
    openModal(kInvite);
    if (modal.modalKind != kInvite) return;
    modal.guildId = guildId;
    modal.inviteCode = code;
}

void paintAddServerDialog(const Rect& dialog) {
    DialogCursor& c = dialogCursor;
    // Two 90-wide toggles sit 8 apart, then the cursor moves 16 below them before the title.
    modeOption({c.x, c.y, c.x + px(90), c.y + px(34)}, "Create", 0);
    modeOption({c.x + px(98), c.y, c.x + px(98) + px(90), c.y + px(34)}, "Join", 1);
    c.y += px(50);
    if (modal.serverMode == 0) {
        dialogTitle("Create a server");
        dialogText("A place for your squad, with text and voice channels ready to go.");
        dialogField("Server name", SlotDialog, submitAddServer);
    } else {
        dialogTitle("Join a server");
        dialogText("Paste an invite code someone shared with you, like aB3dE7gH9k.");
        dialogField("Invite code", SlotDialog, submitAddServer);
    }
    if (!modal.error.empty()) dialogError();
    modalButtons(dialog, dialogButtonTop(dialog), modal.serverMode == 0 ? "Create" : "Join server", BtnPrimary,
                 submitAddServer);
}

void paintCreateChannelDialog(const Rect& dialog) {
    DialogCursor& c = dialogCursor;
    // A category dialog shows no type cards, and the cards only pick text or voice, so the dialog
    // cannot switch between category and channel.
    const bool category = modal.channelType == ChannelCategory;
    dialogTitle(category ? "Create category" : "Create channel");
    if (category) {
        dialogField("Category name", SlotDialog, submitCreateChannel);
    } else {
        dialogLabel("Channel type");
        // The two cards share the width less a 12 gap: a width of 432 gives two cards of 210.
        const int gap = px(12), w = (c.width - gap) / 2;
        typeCard({c.x, c.y, c.x + w, c.y + px(96)}, IcHash, "Text", "Messages, images, files, spoilers and more.",
                 ChannelText);
        typeCard({c.x + w + gap, c.y, c.x + c.width, c.y + px(96)}, IcVolume2, "Voice",
                 "Talk, listen and share your screen.", ChannelVoice);
        c.y += px(96) + px(18);
        dialogField("Channel name", SlotDialog, submitCreateChannel);
        // The hint shows only when there is no error, so the error line takes its place. It starts
        // 6 above the cursor, inside the field's bottom gap.
        if (modal.error.empty()) {
            drawText(std::string_view("Lowercase letters, numbers and dashes, like ranked-games."),
                     {c.x, c.y - px(6), c.x + c.width, c.y + px(14)}, fontCaption, textMuted, TextLine);
            c.y += px(22);
        }
    }
    if (!modal.error.empty()) dialogError();
    modalButtons(dialog, dialogButtonTop(dialog), "Create", BtnPrimary, submitCreateChannel);
}

void paintInviteDialog(const Rect& dialog) {
    DialogCursor& c = dialogCursor;
    auto g = clientState.guilds.find(modal.guildId);
    // A guild missing from the client state is named "server".
    dialogTitle("Invite friends to " + (g != clientState.guilds.end() ? g->second.name : std::string("server")));
    dialogText("Paste this in any chat - it turns into an invite card with a Join button. It works for 7 days.");

    const Rect box{c.x, c.y, c.x + c.width, c.y + px(48)};
    fillRoundRect(box, 10 * uiScale, bgSidebar);
    strokeRoundRect(box, 10 * uiScale, divider, 1);
    // Copy is 84 wide, 8 in from the box's right edge and 7 from its top and bottom; the code text
    // stops 10 before it.
    const Rect copy{box.right - px(8) - px(84), box.top + px(7), box.right - px(8), box.bottom - px(7)};
    drawText("/invite " + modal.inviteCode, {box.left + px(14), box.top, copy.left - px(10), box.bottom}, fontCode, text,
             TextLine);
    button(copy, "Copy", BtnPrimary, copyInvite, IcCopy);
    c.y = box.bottom + px(18);

    const int top = dialogButtonTop(dialog);
    modalButtons(dialog, top, "Done", BtnSecondary, [] { closeModal(); }, "");
    const Channel* channel = findChannel(clientState.currentChannel);
    const int64_t cid = clientState.currentChannel;
    // Posting is offered only for an existing, non-category current channel where the user holds
    // the send-messages permission.
    if (channel && channel->type != ChannelCategory && (channelPerms(cid) & PermSendMessages)) {
        const std::string label = "Post it in " + channel->name;
        const int width = std::max(px(110), px(36) + measureText(fontSubhead, label).width);
        // Both widths are at least 110, otherwise the text width plus 36, so a label measuring 150
        // gives 186. The post button ends 10 left of a Done button measured the same way.
        const int doneWidth = std::max(px(110), px(36) + measureText(fontSubhead, std::string_view("Done")).width);
        const int right = dialog.right - px(24) - doneWidth - px(10);
        // The left edge is held at the content's left, so a long channel name can't push the
        // button past it.
        button({std::max(c.x, right - width), top, right, top + px(40)}, label, BtnPrimary, [cid] {
            // cid was captured at paint time, so the invite goes to the channel shown then, even
            // if the current channel changes before the click.
            sendRequest(Pkt("msg_send").set("cid", cid).set("content", "/invite " + modal.inviteCode)
                          .set("nonce", epochMillis()));
            closeModal();
        });
    }
}
