// The user's settings: one record, read once from settings.ini at start and written back whole
// after every change.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

struct Settings {
    int theme = 0;            // 0 Dark, 1 Midnight, 2 Light
    int accent = 0;           // 0..4
    bool game = false;        // Game Mode
    bool tray = true;         // close to the notification area
    bool notify = true;       // desktop notifications
    bool flash = true;        // flash the taskbar button
    bool idle = true;         // automatic idle after 10 minutes
    bool keep = true;         // keep me signed in
    bool sounds = true;       // all sound effects
    std::string status = "online";
    double insens = -50.0;    // voice activity threshold, dB
    double invol = 1.0;
    double outvol = 1.0;
    bool ptt = false;         // push to talk instead of voice activity
    int pttkey = 86;          // virtual-key code (V)
    bool mute = false;
    bool deaf = false;
    int res = 720;            // screen share height
    int fps = 10;             // screen share frame rate
    int sfx = 31;             // sound-effect groups
    double sfxvol = 0.8;
    int dmmode = 0;           // 0 all DMs, 1 selected people, 2 none
    int srvmode = 0;          // 0 all servers, 1 selected servers, 2 none
    bool srvevery = false;    // every message instead of mentions only
    int ctheme = -1;          // custom theme colour 0xRRGGBB, -1 none
    int caccent = -1;         // custom accent colour 0xRRGGBB, -1 none
    bool anim = true;         // animations
    std::set<int64_t> mchans, mguilds, dmpeople, srvlist;
    std::string indev, outdev;
};

extern Settings settings;

// The file's content applied over the defaults; unknown keys and bad values are ignored.
Settings parseSettings(std::string_view text);
// The file's content for the record.
std::string formatSettings(const Settings& s);

// settings.ini in the data folder: a missing file leaves the defaults; writing replaces the
// file in one step, and a failure leaves the in-memory record in force.
void loadSettings();
void saveSettings();
