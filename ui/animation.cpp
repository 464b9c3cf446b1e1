/*
 * Holds one float per key in the current context's anim map and steps it each frame towards a
 * target, with keys from rectKey or rectIdKey. Each read marks its key touched; pruneAnimations,
 * run once a frame after painting, clears the marks and erases unread keys, so a widget skipped
 * for a frame restarts at 0.
 */
#include "ui/animation.h"

#include <algorithm>
#include <cmath>

#include "ui/ui_context.h"

float easeOutQuart(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float u = 1.0f - t;
    return 1.0f - u * u * u * u;
}

float animate(uint64_t key, float target, float ms) {
    AnimValue& a = currentUi->anim[key];
    a.touched = true;
    if (reduceMotion || ms <= 0) {
        a.value = target;
        return a.value;
    }
    // With frameDt 16 and ms 140, each frame moves the value by about 0.114, so 0 to 1 takes nine
    // frames.
    const float step = frameDt / ms;
    if (a.value < target) a.value = std::min(target, a.value + step);
    else if (a.value > target) a.value = std::max(target, a.value - step);
    if (a.value != target) animating = true;
    return a.value;
}

float hoverAmount(const Rect& r) {
    const UiContext& ui = *currentUi;
    const bool over = ui.mouseInside && !modalUnder && r.contains(ui.mouseX, ui.mouseY);
    return animate(rectKey(r), over ? 1.0f : 0.0f, 140);
}

uint64_t rectKey(const Rect& r) {
    auto bits = [](int v) { return uint64_t(uint16_t(v)); };
    return bits(r.left) << 48 ^ bits(r.top) << 32 ^ bits(r.right) << 16 ^ bits(r.bottom);
}

uint64_t rectIdKey(const Rect& r, uint64_t id) { return rectKey(r) ^ (id + 1) * 0x9E3779B97F4A7C15ull; }

void pruneAnimations() {
    auto& anim = currentUi->anim;
    for (auto it = anim.begin(); it != anim.end();) {
        if (it->second.touched) {
            it->second.touched = false;
            ++it;
        } else {
            it = anim.erase(it);
        }
    }
}
