// The client's one model of everything the server has told it, plus what is on screen.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "state/entities.h"
#include "state/me.h"

struct ClientState {
    Me me;
    std::map<int64_t, User> users;
    std::map<int64_t, Guild> guilds;  // ascending id order
    std::map<int64_t, Channel> channels;
    std::map<int64_t, Role> roles;
    std::map<int64_t, std::map<int64_t, Member>> members;  // server id -> user id -> member
    std::map<int64_t, std::string> relationships;          // "friend", "incoming", "outgoing", "blocked"
    std::map<int64_t, VoiceState> voiceStates;             // by user id
    std::map<int64_t, Profile> profiles;
    std::set<int64_t> unreadChannels;
    std::map<int64_t, int> mentionCounts;
    std::map<int64_t, int64_t> lastActivity;
    std::map<int64_t, std::map<int64_t, int64_t>> typing;  // channel -> user -> expiry tick (ms)

    // What is on screen: the current server (0 = home) and channel (0 = friends page), and the
    // last channel opened in each server. Survives clearState.
    int64_t currentGuild = 0, currentChannel = 0;
    std::map<int64_t, int64_t> lastChannelByGuild;

    // The channel of the voice connection, 0 when not connected. Survives clearState.
    int64_t voiceChannel = 0;

    bool operator==(const ClientState&) const = default;
};

extern ClientState clientState;

// Empties every entity table and per-channel store; the own account, the selection and the
// voice connection stay.
void clearState();

// Erases a channel with everything kept per channel (unread mark, mentions, activity, typing).
void forgetChannel(int64_t channelId);

// Counts changes of the user directory's names (a user added, renamed or removed, the tables
// cleared), so that indexes built from it know when to rebuild. Code that fills `users` directly
// (tests) calls touchUserDirectory() afterwards.
uint64_t userDirectoryRevision();
void touchUserDirectory();

const User* findUser(int64_t userId);
const Channel* findChannel(int64_t channelId);

// The own display name for the signed-in user; a known user's display name, else the account
// name; "Deleted User" for an id never seen.
std::string displayName(int64_t userId);

// The own status for the signed-in user, a known user's status, else "offline".
std::string presenceOf(int64_t userId);
