// Every confirmation the program asks for, one function each: it opens the confirmation dialog
// with its title, text and button, and when confirmed sends its request and closes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "net/pkt.h"

void confirmDeleteServer(int64_t guildId, bool fromSettings = false);
void confirmLeaveServer(int64_t guildId);
void confirmDeleteCategory(int64_t channelId);
void confirmDeleteChannel(int64_t channelId, bool fromSettings = false);
void confirmKick(int64_t guildId, int64_t userId);
void confirmTransferOwnership(int64_t guildId, int64_t userId);
void confirmBlock(int64_t userId);
void confirmRemoveFriend(int64_t userId);
void confirmDeleteRole(int64_t roleId);
void confirmMakeOfficial(int64_t guildId);
// The message's text (or "[" + count + " files]") is shown beneath the question.
void confirmDeleteMessage(int64_t channelId, int64_t messageId, std::string_view content, int attachmentCount);
void confirmOpenLink(std::string_view address);
void confirmDeleteAccount();
void confirmDownloadData();
void confirmSignOutEverywhere();
void confirmDisableTwoFactor();

// What the confirmations need beyond sending: the local sign-out after signing out everywhere,
// opening a link in the browser, and where the dialogs' requests go (Net::send when empty).
struct ConfirmationHooks {
    std::function<void(const Pkt&)> send;
    std::function<void()> signedOutEverywhere;
    std::function<void(std::string_view address)> openLink;
};
extern ConfirmationHooks confirmationHooks;

// Sends a request of a dialog or confirmation (through confirmationHooks.send when set).
void sendRequest(const Pkt& p);

// The attachment line of a message-deletion preview: "[1 file]", "[2 files]"; empty for none.
std::string attachmentLine(int count);

// True for an http:// or https:// address (any case) without spaces or control characters: the
// only links handed to the browser.
bool isWebAddress(std::string_view address);
