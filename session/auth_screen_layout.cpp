/*
 * Computes the sign-in screen's geometry and choices without drawing anything. Card heights are
 * cached per step in a file-local array: authCardHeight seeds a slot from the design height on
 * first use, rememberAuthCardHeight overwrites it with each frame's measured height, and
 * resetAuthCardHeights clears all of them. The layout helpers take the window size, scroll
 * position and entrance offset and return rectangles. The remaining functions map network state,
 * messages and password checks to texts and colours.
 */
#include "session/auth_screen_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/animation.h"
#include "ui/theme.h"
#include "ui/units.h"

namespace {

// Initial card heights in design units, indexed by AuthStep (SignedIn has no card).
constexpr float kInitialCardHeight[] = {260, 610, 920, 400, 0, 430, 420};
// This count must match the seven entries of kInitialCardHeight.
constexpr int kStepCount = 7;
int gCardHeight[kStepCount] = {};  // pixels; 0 = not used yet

// Out-of-range steps are clamped into the array; a step value of 9 uses slot 6.
int stepIndex(AuthStep step) { return std::clamp(int(step), 0, kStepCount - 1); }

}  // namespace

int authEntranceOffset(int64_t elapsedMs, bool reduceMotion, bool& moving) {
    moving = false;
    if (reduceMotion) return 0;
    // A negative elapsed time counts as 0; moving stays true while the eased value is below 1.
    const float eased = easeOutQuart(float(std::max<int64_t>(elapsedMs, 0)) / float(kAuthEntranceMs));
    moving = eased < 1.0f;
    // Halfway through the easing (eased 0.5), the offset is 4 pixels at scale 1.
    return int(std::lround(float(px(8)) * (1.0f - eased)));
}

AuthCardLayout authCardLayout(int w, int h, int cardH, int entranceOffset, float scrollPos) {
    // In a 400-wide client at scale 1, the card is 368 wide with left 16.
    const int width = std::min(px(440), w - px(32));
    const int left = (w - width) / 2;
    // 30 units are kept for the status line; with h 800 and cardH 610 at scale 1, top is
    // (800-610-30)/2 = 80 before offset and scroll.
    const int top = std::max(px(16), (h - cardH - px(30)) / 2) + entranceOffset - int(std::lround(scrollPos));
    // scrollMax is negative when the card fits; 610 + 80 - 800 gives -110.
    return {{left, top, left + width, top + cardH}, float(cardH + px(80) - h)};
}

int authCardHeight(AuthStep step) {
    int& h = gCardHeight[stepIndex(step)];
    // Only an unseeded (zero or negative) slot takes the design height.
    if (h <= 0) h = px(kInitialCardHeight[stepIndex(step)]);
    return h;
}

bool rememberAuthCardHeight(AuthStep step, int height) {
    int& h = gCardHeight[stepIndex(step)];
    const bool changed = h != height;
    h = height;
    return changed;
}

void resetAuthCardHeights() { std::fill(std::begin(gCardHeight), std::end(gCardHeight), 0); }

StatusLineLayout authStatusLayout(int w, int top, int textWidth) {
    StatusLineLayout s;
    // 16 units for the disc and gap plus the text, capped at 40 units less than the client width.
    s.width = std::min(px(16) + textWidth, w - px(40));
    s.left = (w - s.width) / 2;
    s.discX = float(s.left + px(4));
    s.discY = float(top + px(9));
    s.text = {s.left + px(14), top, s.left + s.width, top + px(18)};
    return s;
}

std::string resumingText(NetState state, const std::string& netStatus) {
    // Once connected, the text ignores the network status.
    if (state == Connected) return "Signing you in...";
    if (!netStatus.empty()) return netStatus;
    return "Connecting to the server...";
}

bool authButtonEnabled(NetState state, bool busy) { return state == Connected && !busy; }

AuthMessage authMessage(const std::string& error, const std::string& info) {
    // The returned pointer refers to the caller's string, so it is valid only while that string
    // lives.
    if (!error.empty()) return {&error, colDanger};
    if (!info.empty()) return {&info, colSuccess};
    return {};
}

Colour strengthColour(int score) {
    switch (score) {
    // Scores 0 and 1, and any value outside 0..4, get the danger colour.
    case 2: return colWarning;
    case 3: return accent;
    case 4: return colSuccess;
    default: return colDanger;
    }
}

std::array<ChecklistItem, 4> strengthChecklist(const PasswordCheck& r, size_t passwordBytes) {
    const bool typed = passwordBytes > 0;
    // The fourth item counts bytes, so 12 bytes of UTF-8 may be fewer than 12 characters.
    const bool met[4] = {r.longEnough, r.threeClasses, r.notCommon, passwordBytes >= 12};
    static const char* const kTexts[4] = {"8+ characters", "3 of: a-z, A-Z, 0-9, symbol", "Not common or your name",
                                          "12+ for extra safety"};
    std::array<ChecklistItem, 4> items{};
    for (int j = 0; j < 4; ++j) {
        const bool checked = typed && met[j];
        // Unmet requirements stand out once something is typed; the extra-safety hint stays quiet.
        const Colour c = checked ? colSuccess : (typed && j < 3) ? textDim : textMuted;
        items[size_t(j)] = {kTexts[j], checked, c};
    }
    return items;
}

// A 376-wide meter gives (376 - 110 - 18) / 4 = 62 per segment at scale 1.
int strengthSegmentWidth(int width) { return (width - px(110) - px(18)) / 4; }

float bouncingDotLift(uint32_t tick, int i) {
    // The cycle is 1100 ms long and each dot lags by 0.35 of a third of a cycle; adding 3 keeps
    // phase positive for fmod. At tick 183, dot 0 has f ≈ 0.5, so its lift is ≈ 1.
    const float phase = float(tick % 1100) / 1100.0f * 3.0f - 0.35f * float(i) + 3.0f;
    const float f = std::fmod(phase, 3.0f);
    // A dot rises and falls as a half sine during the first third of its cycle and rests for the
    // other two thirds.
    return f < 1.0f ? std::sin(3.14159265f * f) : 0.0f;
}

// The comparison is strict, so exactly 4000 ms is not yet due.
bool captchaDue(int64_t nowMs, int64_t requestedAtMs) { return nowMs - requestedAtMs > 4000; }

std::string ageCheckboxLabel() {
    char age[16];
    std::snprintf(age, sizeof age, "%d", 16);
    return std::string("I am at least ") + age + " years old, or older if my country requires it.";
}
