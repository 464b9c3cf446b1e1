// Where the navigation hands over to features that are not part of it (voice, calls, the user
// settings, Game Mode); the profile card and the server and channel settings are chatHooks
// (chat/chat_hooks.h). Each feature sets its hooks at start; until then a
// hook is empty and the navigation leaves the action out (callHook does nothing).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "ui/rect.h"

// The full profile page of a user.
extern std::function<void(int64_t userId)> openFullProfile;
// The user settings, on the profile page when `editProfile`.
extern std::function<void(bool editProfile)> openUserSettings;
// Starts (or joins) the call of a DM channel.
extern std::function<void(int64_t channelId)> startCall;
extern std::function<void()> leaveVoice;
// Whether a call is active in the DM channel ("In a call" in its row).
extern std::function<bool(int64_t channelId)> callActive;
// Game Mode on or off (the setting, the status and what the window does with it).
extern std::function<void(bool on)> setGameMode;
// The friends page in new-conversation mode.
extern std::function<void()> openNewConversation;
// The voice feature's own microphone and headphone toggles and the speaking test; without
// them the user panel flips the saved settings only.
extern std::function<void()> toggleSelfMute;
extern std::function<void()> toggleSelfDeafen;
extern std::function<bool()> selfSpeaking;
// The voice strip above the user panel, painted with its bottom at `bottom` inside the
// sidebar `area`; returns its height (0 while not connected).
extern std::function<int(const Rect& area, int bottom)> paintVoiceStrip;
// The participant rows under a voice channel row, from `top` in `row`'s width; returns their
// height.
extern std::function<int(int64_t channelId, const Rect& row, int top)> paintVoiceParticipants;

// Runs a hook when it is set; an empty hook gives the default value.
template <class F, class... A>
auto callHook(const std::function<F>& hook, A&&... args) {
    using R = typename std::function<F>::result_type;
    if (!hook) return R();
    return hook(std::forward<A>(args)...);
}
