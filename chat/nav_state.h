// Navigation state the sidebar and chat header share beyond the client state: collapsed
// categories and the member-list toggle. Both last until the program exits (sign-in and
// sign-out keep them). Unread marks, mention counts, activity times and the remembered channel
// of each server live in ClientState. User-interface thread only.
#pragma once

#include <cstdint>
#include <set>

struct NavState {
    std::set<int64_t> collapsedCategories;
    bool showMembers = true;  // the chat header's "Hide members"/"Show members" toggle
};

extern NavState navState;

void toggleCategoryCollapsed(int64_t categoryId);

// Whether a channel row of the sidebar is drawn: no existing parent category, its category is
// expanded, it is the current channel, or it is the voice channel the user is connected to.
bool channelRowVisible(int64_t channelId);

// The member list beside a channel: the toggle is on, the channel is a server text channel and
// the window's client area is at least 1080 wide (design units: client pixels / scale).
bool memberListShown(int64_t channelId, int clientWidth);
