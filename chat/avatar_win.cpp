// Avatars: the user's picture, or the fallback disc with the initial in the user's colour; the
// presence dot and the speaking ring.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "chat/image_store_win.h"
#include "chat/nav_paint.h"
#include "chat/nav_text.h"
#include "state/client_state.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/images.h"
#include "ui/sprite_cache_win.h"
#include "ui/text_win.h"
#include "ui/theme.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

constexpr Colour kAvatarColours[6] = {colourFromHex(0x34C77B), colourFromHex(0x16A6B6), colourFromHex(0xFF9F43),
                                      colourFromHex(0xB07CFF), colourFromHex(0xF6C544), colourFromHex(0x3D8BFF)};

// The first character of the name upper-cased (a surrogate pair kept whole), "?" without one.
std::wstring avatarInitial(std::string_view name) {
    const std::wstring wide = wideText(name);
    if (wide.empty()) return L"?";
    const bool pair = wide[0] >= 0xD800 && wide[0] <= 0xDBFF && wide.size() > 1;
    std::wstring first = wide.substr(0, pair ? 2 : 1);
    CharUpperBuffW(first.data(), DWORD(first.size()));
    return first;
}

int initialFont(int size) {
    if (size >= px(64)) return fontDisplayLarge;
    if (size >= px(40)) return fontHeading;
    if (size >= px(30)) return fontBodySemibold;
    return fontLabel;
}

// The own picture for the signed-in user, else the one of the user record.
std::string_view avatarFile(int64_t userId) {
    if (userId != 0 && userId == clientState.me.uid) return clientState.me.avatar;
    const User* u = findUser(userId);
    return u ? std::string_view(u->avatar) : std::string_view();
}

}  // namespace

namespace {

void drawAvatarDirect(int x, int y, int size, int64_t userId, Gdiplus::Image* picture, const std::wstring& initial,
                      std::string_view status, Colour back, bool speaking) {
    const float s = uiScale, half = float(size) / 2;
    const float cx = float(x) + half, cy = float(y) + half;
    if (speaking) {
        fillCircle(cx, cy, half + 3 * s, colSuccess);
        fillCircle(cx, cy, half + 1.5f * s, back);
    }
    if (picture) {
        drawImageRounded(picture, float(x), float(y), float(size), -1);
    } else {
        fillCircle(cx, cy, half, kAvatarColours[avatarColourIndex(userId)]);
        drawText(std::wstring_view(initial), {x, y, x + size, y + size}, initialFont(size), rgb(255, 255, 255),
                 TextLine | TextCenter);
    }
    if (!status.empty()) {
        const float dot = float(size) - 0.16f * float(size);
        statusDot(float(x) + dot, float(y) + dot, std::max(0.15f * float(size), 4 * s), status, back);
    }
}

}  // namespace

void drawAvatar(int x, int y, int size, int64_t userId, std::string_view name, std::string_view status,
                Colour background, bool speaking) {
    const Colour back = background ? background : bgContent;
    const std::string_view file = avatarFile(userId);
    Gdiplus::Image* picture = imageFor(file);
    const std::wstring initial = picture ? std::wstring() : avatarInitial(name);
    // Everything the drawing depends on names its sprite: a picture by its file (files never
    // change) and the frame shown, else the colour and the initial.
    if (picture) playGif(picture);
    std::string key = "avatar|" + std::to_string(size) + '|' + std::to_string(uiScale) + '|' + std::to_string(back) + '|' +
                      std::string(status) + '|' + (speaking ? "s|" : "|");
    if (picture) key += "p" + std::string(file) + '|' + std::to_string(gifCurrentFrame(picture));
    else key += std::to_string(avatarColourIndex(userId)) + '|' + utf8Text(initial);
    // The speaking ring and the presence dot reach past the picture's square.
    const int margin = int(std::ceil(3.5f * uiScale)) + 1;
    drawSprite(key, x - margin, y - margin, size + 2 * margin, size + 2 * margin, [&](int ox, int oy) {
        drawAvatarDirect(ox + margin, oy + margin, size, userId, picture, initial, status, back, speaking);
    });
}
