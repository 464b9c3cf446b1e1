// The robot-check box: the server's picture in a rounded frame (a shimmering placeholder while
// none is there) and the button asking for a new one.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "session/auth.h"
#include "session/auth_screen.h"
#include "session/auth_screen_layout.h"
#include "ui/draw.h"
#include "ui/icons.h"
#include "ui/paint_win.h"
#include "ui/picture_win.h"
#include "ui/theme.h"
#include "ui/ui_context.h"
#include "ui/units.h"
#include "ui/widgets.h"

namespace {

int64_t steadyNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The picture stretched over the box, pixel for pixel blocky rather than blurred, inside the
// box's rounded corners.
void drawPictureRounded(const Picture& picture, const Rect& box, float radius) {
    Gdiplus::Bitmap* bitmap = pictureBitmap(picture);
    if (!bitmap || !currentTarget) return;
    Gdiplus::Graphics& g = *currentTarget->g;
    const float x = float(box.left), y = float(box.top), w = float(box.width()), h = float(box.height());
    Gdiplus::GraphicsPath path;
    roundRectPath(path, x, y, w, h, radius);

    Gdiplus::Region saved;
    g.GetClip(&saved);
    g.SetClip(&path, Gdiplus::CombineModeIntersect);
    const Gdiplus::InterpolationMode mode = g.GetInterpolationMode();
    g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    g.DrawImage(bitmap, Gdiplus::RectF(x, y, w, h));
    g.SetInterpolationMode(mode);
    g.SetClip(&saved, Gdiplus::CombineModeReplace);
}

}  // namespace

void drawCaptcha(int x, int y, int width) {
    const Rect box{x, y, x + std::min(px(220), width - px(46)), y + px(76)};
    const float radius = 9 * uiScale;
    fillRoundRect(box, radius, bgSidebar);
    strokeRoundRect(box, radius, divider, 1);
    if (captchaPicture) {
        drawPictureRounded(*captchaPicture, box, radius);
    } else {
        skeleton(box, radius);
        animating = true;
        // Asked again while none arrives (requestCaptcha sends only while connected).
        if (captchaDue(steadyNow(), captchaRequestedAt)) requestCaptcha();
    }
    const Rect button{box.right + px(8), y + px(20), box.right + px(8) + px(36), y + px(20) + px(36)};
    iconButton(button, IcReply, requestCaptcha, false, 0, "New picture", 18);
}
