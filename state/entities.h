// The entities the server describes with records, as the client keeps them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum ChannelType : int { ChannelText = 0, ChannelDm = 1, ChannelVoice = 2, ChannelCategory = 4 };

struct User {
    std::string name, display;
    std::string status = "offline";
    std::string custom, avatar, act, bannerImage;
    int64_t badges = 0;
    int64_t bannerColour = -1;  // 0xRRGGBB, -1 for none

    bool operator==(const User&) const = default;
};

struct Guild {
    std::string name;
    int64_t owner = 0;
    std::string desc, icon;
    int64_t badge = 0;
    bool official = false;
    std::vector<int64_t> autoRoles;
    bool joinOn = false;
    int64_t joinChannel = 0;
    std::string joinMessage;
    bool leaveOn = false;
    int64_t leaveChannel = 0;
    std::string leaveMessage;
    int64_t created = 0;

    bool operator==(const Guild&) const = default;
};

struct Channel {
    int64_t guild = 0;  // 0 for direct messages
    std::string name;
    int type = ChannelText;
    int64_t peer = 0;
    std::string topic;
    int64_t slow = 0;
    int64_t parent = 0;
    int64_t pos = 0;
    bool priv = false;
    std::vector<int64_t> roles;
    bool readOnly = false;  // announcement channel
    int64_t perms = 0;      // the signed-in user's, as the server computed them
    int64_t last = 0, ack = 0;

    bool operator==(const Channel&) const = default;
};

struct Role {
    int64_t guild = 0;
    std::string name;
    int64_t color = 0;  // 0xRRGGBB, 0 for none
    int64_t perms = 0;
    int64_t pos = 0;
    bool hoist = false;
    bool isDefault = false;  // "@everyone", held by every member without being listed
    int64_t icon = 0;        // 1 to 35, anything else is none

    bool operator==(const Role&) const = default;
};

struct Member {
    std::vector<int64_t> roles;  // the default role is not listed
    int64_t joined = 0;

    bool operator==(const Member&) const = default;
};

struct VoiceState {
    int64_t channel = 0;
    bool mute = false, deaf = false, serverMute = false, streaming = false;

    bool operator==(const VoiceState&) const = default;
};

struct Profile {
    bool loaded = false;
    std::string name, display, bio, pronouns, avatar;
    int64_t banner = 0, created = 0;
    size_t mutualCount = 0;

    bool operator==(const Profile&) const = default;
};
