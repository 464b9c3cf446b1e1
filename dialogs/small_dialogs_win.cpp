// The small dialogs: add a server, create a channel, invite, two-factor setup, recovery codes,
// custom status, ban.
#include "dialogs/dialogs.h"

void openAddServer(std::string_view serverName) {}
void openCreateChannel(int64_t guildId, int type, int64_t parent) {}
void openInvite(int64_t guildId, const std::string& code) {}
void openTotpSetup(const std::string& secret, const std::string& uri) {}
void openRecoveryCodes(const std::vector<std::string>& codes) {}
void openCustomStatus() {}
void openBanDialog(int64_t guildId, int64_t userId) {}

void installDialogHooks() {}
