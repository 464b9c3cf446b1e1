// The password strength meter: four segments filling in the level colour, the level name at
// the right, and the two-by-two checklist under them.
#include "session/auth_screen.h"
#include "session/auth_screen_layout.h"
#include "net/password_strength.h"
#include "ui/animation.h"
#include "ui/draw.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/units.h"

namespace {

// Mixed into the segments' animation keys so they never share a value with a widget placed at
// the same spot.
constexpr uint64_t kMeterFamily = 0x6D65746572000000ULL;

}  // namespace

void strengthMeter(int x, int y, int width, std::string_view password, std::string_view username,
                   std::string_view email) {
    const PasswordCheck r = passwordStrength(password, username, email);
    const Colour level = strengthColour(r.score);
    const float radius = 2.5f * uiScale;

    const int e = strengthSegmentWidth(width);
    const Rect meter{x, y, x + width, y + px(58)};
    for (int i = 0; i < 4; ++i) {
        const int left = x + i * (e + px(6));
        const Rect segment{left, y + px(6), left + e, y + px(6) + px(5)};
        fillRoundRect(segment, radius, bgCard);
        const float amount = animate(rectIdKey(meter, kMeterFamily + uint64_t(i)),
                                     strengthSegmentOn(i, r.score, password.size()) ? 1.0f : 0.0f, 200);
        if (amount > 0.01f)
            fillRoundRect({left, segment.top, left + int(float(e) * amount), segment.bottom}, radius, level);
    }
    if (!password.empty())
        drawText(strengthLevelName(r.score), {x + width - px(104), y, x + width, y + px(18)}, fontLabel, level,
                 TextLine | TextRight);

    const auto items = strengthChecklist(r, password.size());
    for (int j = 0; j < 4; ++j) {
        const ChecklistItem& item = items[size_t(j)];
        const int left = j % 2 == 0 ? x : x + width / 2;
        const int right = j % 2 == 0 ? x + width / 2 : x + width;
        const int top = y + px(20) + (j >= 2 ? px(20) : 0);
        if (item.checked) drawIcon(IcCheck, float(left), float(top + px(2)), 13 * uiScale, item.colour);
        else fillCircle(float(left) + 6.5f * uiScale, float(top) + 8.5f * uiScale, radius, item.colour);
        drawText(std::string_view(item.text), {left + px(18), top, right, top + px(18)}, fontCaption, item.colour,
                 TextLine);
    }
}
