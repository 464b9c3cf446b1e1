// The built-in icon table: 97 outlines in a 24x24 box, stroked by the painter, and the parser
// of their path language (M x,y / L x,y / C x1,y1,x2,y2,x,y / Z, absolute coordinates).
#pragma once

#include <string_view>
#include <vector>

enum Ic : int {
    IcNone, IcHash, IcPlus, IcX, IcCheck, IcSettings, IcUsers, IcUser, IcUserPlus,
    IcSendHorizontal, IcMessageSquare, IcLogOut, IcShield, IcCopy, IcPencil, IcTrash, IcLink,
    IcLock, IcMail, IcPhone, IcGamepad, IcCrown, IcChevronDown, IcChevronRight, IcDownload,
    IcSearch, IcInfo, IcPalette, IcScale, IcCompass, IcEye, IcEyeOff, IcHouse, IcMic, IcMicOff,
    IcHeadphones, IcHeadphoneOff, IcVolume1, IcMonitor, IcPhoneOff, IcPaperclip, IcFile,
    IcImage, IcReply, IcBell, IcBellOff, IcBan, IcCalendar, IcFolder, IcHammer, IcSmile,
    IcVolume2, IcSignal, IcMaximize, IcMinimize, IcTag, IcDoorOpen, IcUpload, IcEllipsis, IcPin,
    IcArrowUp, IcArrowDown, IcStar, IcWrench, IcGem, IcHeart, IcZap, IcFlame, IcTrophy, IcMusic,
    IcCodeXml, IcPaintbrush, IcCamera, IcBookOpen, IcRocket, IcSwords, IcFlag, IcBadgeCheck,
    IcBot, IcMoon, IcSun, IcMegaphone, IcKeyRound, IcBug, IcCoffee, IcGhost, IcSparkles, IcLeaf,
    IcRotateCw, IcGripVertical, IcGift, IcGlobe, IcGavel, IcShieldCheck, IcHandshake,
    IcSlidersHorizontal, IcActivity,
    kIconCount
};
static_assert(kIconCount == 97);

struct IconEntry {
    const char* name;
    const char* path;
};
// Generated into ui/icon_paths.cpp by tools/gen-icons.js.
extern const IconEntry kIconTable[kIconCount];

// Name of the icon ("none" for 0), "" outside the table.
const char* iconName(int ic);
// Path string of the icon, "" for IcNone and outside the table.
const char* iconPath(int ic);

struct PathSegment {
    enum Kind : unsigned char { Move, Line, Cubic, Close };
    Kind kind;
    // Move and Line use the first point; Cubic holds two control points and the end point.
    float pts[6];
};

// Reads a path string. Characters that are no command are skipped; a command whose numbers
// are missing or malformed is dropped. A line or curve with no open figure first gets a move
// to the current point (after Z: the start of the closed figure), so every figure begins with
// a Move. The result has at most one segment per input character.
std::vector<PathSegment> parseIconPath(std::string_view path);
