// The signed-in account: what "auth_ok" says, plus what the own "u" record adds.
#pragma once

#include <cstdint>
#include <string>

struct Me {
    int64_t uid = 0;
    std::string name, display, email, phone;
    bool totp = false;
    std::string status = "online";  // the status the user chose; "invisible" stays so
    std::string custom, bio, pronouns;
    int64_t banner = 0;             // banner preset index
    int64_t created = 0;            // Unix seconds
    std::string avatar, bannerImage;
    int64_t bannerColour = -1;      // 0xRRGGBB, -1 for none
    int64_t earnedBadges = 0, hiddenBadges = 0;
    bool founder = false;           // may choose server badges

    bool operator==(const Me&) const = default;
};
