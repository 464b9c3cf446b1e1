// The confirmations: texts and the request each one sends.
#include "dialogs/confirmations.h"

#include <cctype>
#include <string>
#include <utility>

#include "base/slot_text.h"
#include "net/net.h"
#include "requests/requests.h"
#include "state/client_state.h"
#include "ui/modal.h"
#include "ui/widgets.h"

ConfirmationHooks confirmationHooks;

namespace {

std::string guildName(int64_t guildId) {
    auto it = clientState.guilds.find(guildId);
    return it != clientState.guilds.end() ? it->second.name : "this server";
}

std::string channelName(int64_t channelId) {
    const Channel* c = findChannel(channelId);
    return c ? c->name : "this channel";
}

std::string userName(int64_t userId) { return displayName(userId); }

std::string roleName(int64_t roleId) {
    auto it = clientState.roles.find(roleId);
    return it != clientState.roles.end() ? it->second.name : "this role";
}

// The request is built when confirmed (it may carry the password and code typed), sent, and
// the dialog closes.
using Build = std::function<Pkt()>;

void ask(std::string title, std::string text, std::string button, bool danger, bool needsPassword, Build build,
         std::function<void()> after = {}) {
    confirm(std::move(title), std::move(text), std::move(button), danger, needsPassword,
            [build = std::move(build), after = std::move(after)] {
                sendRequest(build());
                closeModal();
                if (after) after();
            });
}

}  // namespace

void sendRequest(const Pkt& p) {
    if (confirmationHooks.send) confirmationHooks.send(p);
    else Net::send(p);
}

bool isWebAddress(std::string_view address) {
    auto startsWith = [address](std::string_view prefix) {
        if (address.size() <= prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (char(std::tolower(static_cast<unsigned char>(address[i]))) != prefix[i]) return false;
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    for (unsigned char ch : address)
        if (ch <= 0x20 || ch == 0x7F) return false;
    return true;
}

std::string attachmentLine(int count) {
    if (count <= 0) return {};
    return "[" + std::to_string(count) + (count == 1 ? " file]" : " files]");
}

void confirmDeleteServer(int64_t guildId, bool fromSettings) {
    std::string text = "This permanently deletes the server, its channels, files and all messages for everyone.";
    if (!fromSettings) text += " This can't be undone.";
    ask("Delete " + guildName(guildId) + "?", text, "Delete server", true, false, [guildId] { return guildDeletePkt(guildId); });
}

void confirmLeaveServer(int64_t guildId) {
    ask("Leave " + guildName(guildId) + "?", "You'll need a new invite to join again.", "Leave server", true, false,
        [guildId] { return guildLeavePkt(guildId); });
}

void confirmDeleteCategory(int64_t channelId) {
    ask("Delete " + channelName(channelId) + "?", "Channels inside it stay, just without a category.", "Delete category",
        true, false, [channelId] { return channelDeletePkt(channelId); });
}

void confirmDeleteChannel(int64_t channelId, bool fromSettings) {
    if (fromSettings)
        ask("Delete " + channelName(channelId) + "?", "This can't be undone.", "Delete", true, false,
            [channelId] { return channelDeletePkt(channelId); });
    else
        ask("Delete " + channelName(channelId) + "?", "All messages and files in this channel will be deleted for everyone.",
            "Delete channel", true, false, [channelId] { return channelDeletePkt(channelId); });
}

void confirmKick(int64_t guildId, int64_t userId) {
    ask("Kick " + userName(userId) + "?", "They can rejoin with a new invite.", "Kick", true, false,
        [guildId, userId] { return kickPkt(guildId, userId); });
}

void confirmTransferOwnership(int64_t guildId, int64_t userId) {
    ask("Transfer ownership?", userName(userId) + " becomes the owner. Only they can transfer it back.", "Transfer", true,
        false, [guildId, userId] { return transferPkt(guildId, userId); });
}

void confirmBlock(int64_t userId) {
    ask("Block " + userName(userId) + "?", "They won't be able to message you or send friend requests.", "Block", true,
        false, [userId] { return blockPkt(userId); });
}

void confirmRemoveFriend(int64_t userId) {
    ask("Remove " + userName(userId) + "?", "You'll no longer be friends. You can add them again later.", "Remove friend",
        true, false, [userId] { return friendRemovePkt(userId); });
}

void confirmDeleteRole(int64_t roleId) {
    ask("Delete " + roleName(roleId) + "?", "Members lose this role and its permissions.", "Delete role", true, false,
        [roleId] { return roleDeletePkt(roleId); });
}

void confirmMakeOfficial(int64_t guildId) {
    ask("Make this the official server?",
        "Every existing account joins it now, and every new account joins it on sign-up. People can still leave.",
        "Make official", false, false, [guildId] { return guildOfficialPkt(guildId); });
}

void confirmDeleteMessage(int64_t channelId, int64_t messageId, std::string_view content, int attachmentCount) {
    (void)channelId;  // message ids are unique across channels
    ask("Delete message?", "This removes it and its files for everyone. Tip: hold Shift to delete without asking.", "Delete",
        true, false, [messageId] { return Pkt("msg_delete").set("mid", messageId); });
    if (modal.modalKind != kModalConfirm) return;
    modal.confirmPreview = true;
    modal.previewContent = std::string(content);
    modal.previewFiles = attachmentCount;
}

void confirmOpenLink(std::string_view address) {
    confirm("Leaving Parlenza", "This link opens in your browser:\n\n" + std::string(address) + "\n\nOnly continue if you trust it.",
            "Visit site", false, false, [address = std::string(address)] {
                closeModal();
                if (confirmationHooks.openLink) confirmationHooks.openLink(address);
            });
}

void confirmDeleteAccount() {
    ask("Delete your account?",
        "This permanently deletes your account, your direct messages, your files and every message you've sent. It "
        "can't be undone.",
        "Delete account", true, true,
        [] { return deleteAccountPkt(slotText(SlotDialogPassword), slotText(SlotDialogCode)); });
}

void confirmDownloadData() {
    ask("Download your data", "Confirm it's you to download a copy of your Parlenza data.", "Download", false, true,
        [] { return exportPkt(slotText(SlotDialogPassword), slotText(SlotDialogCode)); });
}

void confirmSignOutEverywhere() {
    ask("Sign out everywhere?", "Every device, including this one, will need to sign in again.", "Sign out everywhere",
        true, false, [] { return Pkt("logout").set("all", int32_t(1)); },
        [] {
            if (confirmationHooks.signedOutEverywhere) confirmationHooks.signedOutEverywhere();
        });
}

void confirmDisableTwoFactor() {
    ask("Turn off two-factor authentication?", "Your account will only be protected by your password.", "Turn off", true,
        true, [] {
            return Pkt("totp_disable").set("password", slotText(SlotDialogPassword)).set("code", slotText(SlotDialogCode));
        });
}
