// What the client state asks of the interface. Each hook stays empty until the surface that
// answers it exists; an empty query reads as "nothing open". The settings screens' message
// line is authHooks.settingsMessage, shared with the sign-in flow.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct Toast {
    std::string title, text;
    uint32_t colour = 0;  // 0xRRGGBB
    int icon = 0;
    int durationMs = 0;
};

constexpr uint32_t kColourSuccess = 0x38C98A;
constexpr uint32_t kColourDanger = 0xFF5D5D;
constexpr uint32_t kColourWarning = 0xF2B84B;

// What the user is looking at, for placing an answer's message.
enum class Front { Nothing, UserSettings, ServerSettings, ChannelSettings, Modal };

// Rows of the server settings' bans and invites pages.
struct BanEntry {
    int64_t uid = 0;
    std::string name, reason;
};
struct InviteEntry {
    std::string code;
    int64_t uid = 0;  // creator
    std::string name;
    int64_t uses = 0;
    int64_t expires = 0;  // Unix seconds
};

struct StateHooks {
    // Queries.
    std::function<Front()> front;
    std::function<int64_t()> editedGuild;   // server whose settings are open, 0 when closed
    std::function<int64_t()> selectedRole;  // role selected in the role editor, 0 for none

    // Painting and messages.
    std::function<void()> repaint;
    std::function<void()> repaintPopups;
    std::function<void(const Toast&)> toast;
    std::function<void(const std::string& text)> modalError;  // the error line of the modal in front

    // Windows and screens.
    std::function<void()> closeModal;
    // Closes the dialog that sent this request ("guild_create", "channel_create", ...) only when
    // it is the one open; unset, the open dialog closes.
    std::function<void(const std::string& request)> closeAskingDialog;
    std::function<void()> closeChannelSettings;
    std::function<void()> closeBanDialog;
    std::function<void(int64_t roleId)> selectRole;
    std::function<void(const std::vector<BanEntry>&)> showBans;        // settings page list, loading done
    std::function<void(const std::vector<InviteEntry>&)> showInvites;
    std::function<void()> settingsLoadingDone;
    std::function<void(int64_t guildId, const std::string& code)> openInviteModal;
    std::function<void()> applyTheme;
    std::function<void(const std::string& title)> setWindowTitle;
    std::function<void()> startTypingTimer;
    // The save dialog for the data export; nothing when the user cancels.
    std::function<std::optional<std::filesystem::path>(const std::string& suggestedName)> chooseExportFile;

    // Navigation: what opening a channel means beyond the selection (composer, history, read
    // mark, joining a voice channel, scrolling), and the scroll reset of a server switch.
    std::function<void(int64_t channelId)> channelOpened;
    std::function<void(int64_t guildId)> guildSelected;

    // Voice, calls, streams, uploads, GIFs and updates.
    std::function<void(int64_t channelId)> joinVoice;
    std::function<void(bool withSound)> voiceTornDown;  // audio and stream teardown of leaving voice
    std::function<void(int64_t userId, int64_t before, int64_t after)> voiceStateChanged;
    std::function<void()> stopWatchingStream;
    std::function<bool(const std::string& msg)> uploadFailed;  // true when a file upload took the message
    std::function<void(const std::string& msg)> gifSearchFailed;
    std::function<void()> updateRequired;
};

extern StateHooks stateHooks;

// Ask the interface through the hook, when it is set.
void askRepaint();
void askRepaintPopups();
void askToast(const Toast& t);
void askErrorToast(const std::string& msg);  // "Something went wrong" with msg
void askCloseModal();
void askCloseAskingDialog(const std::string& request);
