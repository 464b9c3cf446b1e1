/*
 * Keeps the toast queue as plain data. pushToast adds or prolongs a toast, expireToasts drops
 * expired ones from the front, and the timing and layout functions derive everything from each
 * toast's created tick and duration against the caller's `now`. Ages are unsigned differences `now
 * - created`, which stay correct across a wrap-around of the millisecond tick. The window handles
 * stored in the entries are only handed back, never used here.
 */
#include "ui/toasts.h"

#include <algorithm>

#include "ui/animation.h"
#include "ui/units.h"

std::deque<QueuedToast> toastQueue;

ToastPush pushToast(std::deque<QueuedToast>& queue, QueuedToast toast, uint32_t now) {
    ToastPush out;
    for (QueuedToast& t : queue) {
        // A match must still be within its duration. Its duration becomes its age plus the new
        // duration: created 1000, now 3000 and a new 4000 give 6000, ending at 7000 = now + 4000.
        if (t.title == toast.title && t.body == toast.body && now - t.created <= t.duration) {
            t.duration = now - t.created + toast.duration;
            out.extended = true;
            return out;
        }
    }
    // Makes room before pushing, so the queue never holds more than kToastLimit (4) toasts.
    while (queue.size() >= kToastLimit) {
        if (queue.front().window) out.evicted.push_back(queue.front().window);
        queue.pop_front();
    }
    toast.created = now;
    // Bumped until unique: a second toast made at tick 500 gets 501, and a third gets 502.
    while (std::any_of(queue.begin(), queue.end(), [&](const QueuedToast& t) { return t.created == toast.created; }))
        ++toast.created;
    toast.window = nullptr;
    queue.push_back(std::move(toast));
    return out;
}

std::vector<void*> expireToasts(std::deque<QueuedToast>& queue, uint32_t now) {
    std::vector<void*> gone;
    // Expiry works only from the front: a toast that ends early behind an older, longer-lived one
    // stays queued until the one ahead of it goes.
    while (!queue.empty() && now - queue.front().created > queue.front().duration + kToastGoneMs) {
        if (queue.front().window) gone.push_back(queue.front().window);
        queue.pop_front();
    }
    return gone;
}

QueuedToast* findToast(std::deque<QueuedToast>& queue, uint32_t created) {
    for (QueuedToast& t : queue)
        if (t.created == created) return &t;
    return nullptr;
}

// Never lengthens: a duration already shorter than the age is kept.
void endToast(QueuedToast& toast, uint32_t now) { toast.duration = std::min(toast.duration, now - toast.created); }

float toastRemaining(const QueuedToast& toast, uint32_t now) {
    // A zero duration returns 0 (an empty bar) instead of dividing by zero.
    if (toast.duration == 0) return 0;
    return std::clamp(1.0f - float(now - toast.created) / float(toast.duration), 0.0f, 1.0f);
}

uint32_t nextToastChange(const std::deque<QueuedToast>& queue, bool reduceMotion, uint32_t now) {
    uint32_t next = UINT32_MAX;
    for (const QueuedToast& t : queue) {
        const uint32_t age = now - t.created;
        // Any toast still sliding in forces 0, unless motion is reduced.
        if (!reduceMotion && age < kToastSlideMs) return 0;  // sliding in
        // Age at or past the duration means it is fading out or due for removal, so frames
        // continue.
        if (age >= t.duration) return 0;                      // sliding out, then removed
        // Otherwise the smallest time left wins: with 2000 ms and 500 ms left, the result is 500.
        next = std::min(next, t.duration - age);
    }
    return next;
}

// 340 design units, capped at 600 pixels: at scale 2, px(340) = 680 becomes 600.
int toastWidth() { return std::min(px(340), 600); }
int toastHeight(const QueuedToast& toast) { return toast.body.empty() ? px(58) : px(76); }

std::vector<ToastSpot> layoutToasts(const std::deque<QueuedToast>& queue, const Rect& client, bool signedIn,
                                    bool reduceMotion, uint32_t now) {
    std::vector<ToastSpot> spots(queue.size());
    const int right = client.right - px(20);
    // The bottom margin is 96 units when signed in and 24 otherwise.
    int bottom = client.bottom - (signedIn ? px(96) : px(24));
    // Walks newest to oldest, so each older toast stacks above the previous one with a 10-unit
    // gap.
    for (size_t i = queue.size(); i-- > 0;) {  // newest first, lowest
        const QueuedToast& t = queue[i];
        ToastSpot& s = spots[i];
        s.width = toastWidth();
        s.height = toastHeight(t);
        const uint32_t age = now - t.created;
        // The slide-in progress m runs from 0 to 1 over 320 ms, taking the right shift from 24
        // units to 0.
        const float m = reduceMotion || age > kToastSlideMs ? 1.0f : easeOutQuart(float(age) / kToastSlideMs);
        float shift = (1 - m) * float(px(24));
        if (age > t.duration) {
            // Past its duration a toast moves a further 40 units right and fades: 110 ms past
            // gives fade 0.5, +20 units and alpha 128.
            const float fade = std::min(1.0f, float(age - t.duration) / kToastFadeMs);
            shift += float(px(40)) * fade;
            s.alpha = int((1 - fade) * 255 + 0.5f);
        }
        s.x = right - s.width + int(shift + 0.5f);
        s.y = bottom - s.height;
        bottom = s.y - px(10);
    }
    return spots;
}
