// What the client state and the confirmations ask of the dialogs: which surface is in front,
// the open dialog's error line, closing the dialog an answer belongs to, and opening the invite.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "dialogs/confirmations.h"
#include "dialogs/dialogs.h"
#include "state/state_hooks.h"
#include "ui/modal.h"
#include "ui/paint_win.h"
#include "ui/text_win.h"
#include "ui/toast_win.h"
#include "ui/widgets.h"

DialogHooks dialogHooks;

namespace {

constexpr int kAddServer = 1, kCreateChannel = 2, kBan = 15;
constexpr int kServerSettings = 11, kChannelSettings = 12;

Front frontSurface() {
    switch (modal.modalKind) {
    case 0: return Front::Nothing;
    case kModalUserSettings: return Front::UserSettings;
    case kServerSettings: return Front::ServerSettings;
    case kChannelSettings: return Front::ChannelSettings;
    default:
        // A dialog that must be answered has no error line for other requests: they toast.
        return modalLocked() ? Front::Nothing : Front::Modal;
    }
}

// The save dialog of the data export: a text file, asking before overwriting.
std::optional<std::filesystem::path> chooseTextFile(const std::string& suggestedName) {
    const std::wstring chosen = chooseTextFileToSave(wideText(suggestedName));
    if (chosen.empty()) return std::nullopt;
    return std::filesystem::path(chosen);
}

void closeIf(int kind) {
    if (modal.modalKind == kind) closeModal();
}

}  // namespace

void installDialogHooks() {
    stateHooks.front = frontSurface;
    stateHooks.modalError = [](const std::string& msg) {
        if (modal.modalKind == 0 || modalLocked()) {
            errorToast(msg);
            return;
        }
        modal.error = msg;
        invalidate();
    };
    // Answers close only what may be closed: never a dialog that must be answered.
    stateHooks.closeModal = [] {
        if (!modalLocked()) closeModal();
    };
    stateHooks.closeAskingDialog = [](const std::string& request) {
        if (request == "guild_create" || request == "guild_join") closeIf(kAddServer);
        else if (request == "channel_create") closeIf(kCreateChannel);
    };
    stateHooks.closeBanDialog = [] { closeIf(kBan); };
    stateHooks.openInviteModal = openInvite;
    stateHooks.chooseExportFile = chooseTextFile;
    confirmationHooks.openLink = [](std::string_view address) {
        // Only web addresses go to the shell: anything else could name a program or a file.
        if (!isWebAddress(address)) return;
        ShellExecuteW(nullptr, L"open", wideText(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    };
}
