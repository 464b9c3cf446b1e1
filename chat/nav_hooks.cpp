#include "chat/nav_hooks.h"

// Defines the hooks of chat/nav_hooks.h; each starts empty, so callHook returns the default value
// until a feature assigns it.
std::function<void(int64_t)> openFullProfile;
std::function<void(bool)> openUserSettings;
std::function<void(int64_t)> startCall;
std::function<void()> leaveVoice;
std::function<bool(int64_t)> callActive;
std::function<void(bool)> setGameMode;
std::function<void()> openNewConversation;
std::function<void()> toggleSelfMute;
std::function<void()> toggleSelfDeafen;
std::function<bool()> selfSpeaking;
std::function<int(const Rect&, int)> paintVoiceStrip;
std::function<int(int64_t, const Rect&, int)> paintVoiceParticipants;
