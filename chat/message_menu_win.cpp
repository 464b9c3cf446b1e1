// What a message offers: the hover toolbar over its row, the context menu, and deleting it.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "chat/composer_state.h"
#include "chat/markup.h"
#include "chat/message_hooks.h"
#include "chat/message_paint_win.h"
#include "chat/msg_store.h"
#include "dialogs/clipboard_win.h"
#include "dialogs/confirmations.h"
#include "requests/requests.h"
#include "ui/draw.h"
#include "ui/icons.h"
#include "ui/paint_win.h"
#include "ui/theme.h"
#include "ui/toast_win.h"
#include "ui/ui_context.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

// Where the pointer is, in main-window client pixels (the reaction picker opens there).
Rect pointerRect() {
    // GetCursorPos gives screen pixels, which are turned into client pixels; with no main window
    // they stay screen pixels. The result is a 1 x 1 rectangle.
    POINT p{};
    GetCursorPos(&p);
    if (mainWindow) ScreenToClient(mainWindow, &p);
    return {int(p.x), int(p.y), int(p.x) + 1, int(p.y) + 1};
}

void openPicker(int64_t messageId, const Rect& anchor) {
    // Does nothing while the reactions feature has not set its hook.
    if (messageHooks.openReactionPicker) messageHooks.openReactionPicker(messageId, anchor);
}

// Pin and Unpin share one icon; actions with no case get 0.
int menuIcon(MsgAction a) {
    switch (a) {
    case MsgAction::Reply: return IcReply;
    case MsgAction::CopyText: return IcCopy;
    case MsgAction::AddReaction: return IcSmile;
    case MsgAction::Edit: return IcPencil;
    case MsgAction::Pin:
    case MsgAction::Unpin: return IcPin;
    case MsgAction::Save: return IcDownload;
    case MsgAction::Delete: return IcTrash;
    default: return 0;
    }
}

}  // namespace

Rect paintHoverToolbar(const Msg& m, const Rect& row, const RowContext& ctx) {
    // The buttons depend on the message's rights in this channel. Each is 32 units wide plus 8
    // units of padding, so 4 buttons make a 136 unit bar.
    const std::vector<ToolbarButton> buttons = toolbarButtons(m, messageRights(m, ctx.channelId));
    const int width = int(buttons.size()) * px(32) + px(8), height = px(36);
    const int right = ctx.list.right - px(16);
    // The bar normally rises 14 units above the row. If that would cross the list's top, it moves
    // inside the row, 2 units below its top.
    int top = row.top - px(14);
    if (top < ctx.list.top) top = row.top + px(2);
    const Rect bar{right - width, top, right, top + height};
    fillRoundRect(bar, 9 * uiScale, bgContent);
    strokeRoundRect(bar, 9 * uiScale, border, float(std::max(px(1), 1)));
    addRegion(bar, {});  // the bar is not the row under it
    int x = bar.left + px(4);
    // The lambdas capture ids rather than m, because clicks run after painting. More looks the
    // message up again and does nothing if it has gone.
    const int64_t id = m.id, channel = ctx.channelId;
    for (const ToolbarButton& b : buttons) {
        const Rect r{x, top + px(2), x + px(32), top + px(34)};
        std::function<void()> click;
        switch (b.action) {
        case MsgAction::Reply: click = [id] { replyTo(id); }; break;
        // The picker opens beside the button that was clicked.
        case MsgAction::AddReaction: click = [id, r] { openPicker(id, r); }; break;
        case MsgAction::More:
            click = [id, channel] {
                if (const Msg* found = findMessage(id)) messageMenu(*found, channel);
            };
            break;
        case MsgAction::Edit: click = [id] { startEdit(id); }; break;
        case MsgAction::Delete: click = [id] { deleteMsg(id); }; break;
        default: break;
        }
        // Actions without a case get an empty click.
        iconButton(r, b.icon, std::move(click), false, b.danger ? colDanger : 0, b.tip, 18);
        x += px(32);
    }
    return bar;
}

void messageMenu(const Msg& m, int64_t channelId) {
    const MessageRights rights = messageRights(m, channelId);
    const int64_t id = m.id;
    // The text is copied now, so Copy copies the message as it read when the menu opened.
    const std::string content = m.content;
    std::vector<MenuItem> rows;
    // Whether the save hook exists decides whether messageMenuItems offers Save rows.
    for (const MsgMenuItem& item : messageMenuItems(m, rights, bool(messageHooks.saveAttachment))) {
        MenuItem& row = rows.emplace_back();
        row.label = item.label;
        row.danger = item.danger;
        row.icon = menuIcon(item.action);
        switch (item.action) {
        case MsgAction::Reply: row.action = [id] { replyTo(id); }; break;
        case MsgAction::CopyText:
            row.action = [content] {
                if (copyText(content)) showToast("Copied", "", colSuccess, IcCopy, 2500);
            };
            break;
        // The pointer is read when the row is clicked, not when the menu opened.
        case MsgAction::AddReaction: row.action = [id] { openPicker(id, pointerRect()); }; break;
        case MsgAction::Edit: row.action = [id] { startEdit(id); }; break;
        case MsgAction::Pin:
            row.action = [id] {
                // Pinning shows a toast; unpinning does not.
                pinMessage(id, true);
                showToast("Message pinned", "", colSuccess, IcPin, 2000);
            };
            break;
        case MsgAction::Unpin: row.action = [id] { pinMessage(id, false); }; break;
        case MsgAction::Save:
            // Each Save row captures its own attachment index.
            row.action = [id, index = item.attachment] {
                if (messageHooks.saveAttachment) messageHooks.saveAttachment(id, index);
            };
            break;
        case MsgAction::Delete: row.action = [id] { deleteMsg(id); }; break;
        default: break;
        }
    }
    openMenuAtCursor(std::move(rows));
}

void deleteMsg(int64_t messageId) {
    // GetKeyState is negative while Shift is held down, and the message is then deleted with no
    // dialog.
    if (GetKeyState(VK_SHIFT) < 0) {
        msgDelete(messageId);
        return;
    }
    int64_t channelId = 0;
    // findMessage also reports the message's channel; an unknown id does nothing.
    const Msg* m = findMessage(messageId, &channelId);
    if (!m) return;
    // The dialog gets a plain-text preview and the attachment count.
    confirmDeleteMessage(channelId, messageId, plainPreview(m->content), int(m->atts.size()));
}
