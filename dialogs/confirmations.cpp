// The confirmations: texts and the request each one sends.
#include "dialogs/confirmations.h"

void confirmDeleteServer(int64_t guildId, bool fromSettings) {}
void confirmLeaveServer(int64_t guildId) {}
void confirmDeleteCategory(int64_t channelId) {}
void confirmDeleteChannel(int64_t channelId, bool fromSettings) {}
void confirmKick(int64_t guildId, int64_t userId) {}
void confirmTransferOwnership(int64_t guildId, int64_t userId) {}
void confirmBlock(int64_t userId) {}
void confirmRemoveFriend(int64_t userId) {}
void confirmDeleteRole(int64_t roleId) {}
void confirmMakeOfficial(int64_t guildId) {}
void confirmDeleteMessage(int64_t channelId, int64_t messageId, std::string_view content, int attachmentCount) {}
void confirmOpenLink(std::string_view address) {}
void confirmDeleteAccount() {}
void confirmDownloadData() {}
void confirmSignOutEverywhere() {}
void confirmDisableTwoFactor() {}
