// Every confirmation the program asks for, one function each: it opens the confirmation dialog
// with its title, text and button, and when confirmed sends its request and closes.
#pragma once

#include <cstdint>
#include <string_view>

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
