// settings.ini: reading rules, clamping, id lists, and a written file reading back the same.
#include <gtest/gtest.h>

#include "base/settings.h"

TEST(Settings, MissingFileGivesTheDefaults) {
    const Settings s = parseSettings("");
    EXPECT_EQ(s.theme, 0);
    EXPECT_TRUE(s.tray && s.notify && s.flash && s.idle && s.keep && s.sounds && s.anim);
    EXPECT_FALSE(s.game || s.ptt || s.mute || s.deaf || s.srvevery);
    EXPECT_EQ(s.status, "online");
    EXPECT_EQ(s.insens, -50.0);
    EXPECT_EQ(s.pttkey, 86);
    EXPECT_EQ(s.res, 720);
    EXPECT_EQ(s.fps, 10);
    EXPECT_EQ(s.sfx, 31);
    EXPECT_EQ(s.sfxvol, 0.8);
    EXPECT_EQ(s.ctheme, -1);
    EXPECT_EQ(s.caccent, -1);
}

// Numbers with decimals read their leading decimal number only; what is not a finite number in
// range leaves the value as it was, and no number at all reads as 0.
TEST(Settings, DecimalNumbers) {
    const struct {
        const char* text;
        double invol;  // default 1
    } cases[] = {
        {".5", 0.5},  {"1.", 1.0},   {"0.75e0", 0.75}, {"+0.5", 0.5}, {"1.5e-1x", 0.15}, {"2e", 2.0},
        {"0x1p-1", 0.0}, {"abc", 0.0}, {"-", 0.0},    {"-0.25", 0.0}, {"1e-999", 1.0}, {"-inf", 1.0},
        {"NaN", 1.0},  {" 0.5", 0.5},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(parseSettings(std::string("invol=") + c.text).invol, c.invol) << c.text;
}

TEST(Settings, ReadingRules) {
    const Settings s = parseSettings(
        "theme = 1\n"            // the key includes the space: ignored
        "accent=7\n"             // clamped to 4
        "game=1  \r\n"           // trailing white space is harmless
        "tray=4294967296\n"      // low 32 bits are 0: false
        "notify=abc\n"           // not a number: 0
        "status=away\n"          // not a status: ignored
        "insens=-120\n"          // clamped to -80
        "invol=nan\n"            // not a finite number: not given
        "outvol=inf\n"
        "sfxvol=1e999\n"
        "pttkey=0\npttkey=300\n" // both out of range: the default stays
        "res=600\nfps=20\n"      // not offered: the defaults stay
        "sfx=511\n"              // low 8 bits
        "dmmode=-3\nsrvmode=9\n"
        "ctheme=-5\ncaccent=305419896\n"
        "no equals sign here\n"
        "mchans=5,,7,0,abc\nmchans=9\n"  // lists accumulate
        "indev=Mic (USB) \n"
        "theme=2");              // the last line needs no line end; a later line wins
    EXPECT_EQ(s.theme, 2);
    EXPECT_EQ(s.accent, 4);
    EXPECT_TRUE(s.game);
    EXPECT_FALSE(s.tray);
    EXPECT_FALSE(s.notify);
    EXPECT_EQ(s.status, "online");
    EXPECT_EQ(s.insens, -80.0);
    EXPECT_EQ(s.invol, 1.0);
    EXPECT_EQ(s.outvol, 1.0);
    EXPECT_EQ(s.sfxvol, 0.8);
    EXPECT_EQ(s.pttkey, 86);
    EXPECT_EQ(s.res, 720);
    EXPECT_EQ(s.fps, 10);
    EXPECT_EQ(s.sfx, 255);
    EXPECT_EQ(s.dmmode, 0);
    EXPECT_EQ(s.srvmode, 2);
    EXPECT_EQ(s.ctheme, -1);
    EXPECT_EQ(s.caccent, 0x345678);
    EXPECT_EQ(s.mchans, (std::set<int64_t>{5, 7, 9}));
    EXPECT_EQ(s.indev, "Mic (USB)");
}

TEST(Settings, WrittenFileReadsBackTheSame) {
    Settings s;
    s.theme = 1;
    s.accent = 3;
    s.game = true;
    s.tray = false;
    s.status = "dnd";
    s.insens = -42.25;  // written with one decimal
    s.invol = 1.234;
    s.outvol = 0.5;
    s.ptt = true;
    s.pttkey = 5;
    s.res = 1080;
    s.fps = 60;
    s.sfx = 0x15;
    s.sfxvol = 0.333;
    s.dmmode = 1;
    s.ctheme = 0x102030;
    s.mchans = {3, -9, 1};
    s.srvlist = {42};
    s.indev = "Headset";
    s.outdev = "Speakers\nmute=1";  // a line break inside a value must not add a key
    const std::string text = formatSettings(s);
    EXPECT_EQ(text.substr(0, 40), "theme=1\naccent=3\ngame=1\ntray=0\nnotify=1\n");
    EXPECT_NE(text.find("\ninsens=-42.2\n"), std::string::npos) << text;  // ties round to even
    EXPECT_NE(text.find("\nmchans=-9,1,3\nmguilds=\n"), std::string::npos) << text;
    const Settings r = parseSettings(text);
    EXPECT_EQ(formatSettings(r), text);
    EXPECT_FALSE(r.mute);
    EXPECT_EQ(r.outdev, "Speakersmute=1");
    EXPECT_NEAR(r.invol, 1.23, 1e-9);
    EXPECT_EQ(r.mchans, s.mchans);
}
