// The in-app toast queue: which toasts exist, how long they live, and where each one sits over
// the bottom right of the main window. Portable; the windows themselves live in toast_win.cpp.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "ui/colour.h"
#include "ui/rect.h"

struct QueuedToast {
    std::string title;
    std::string body;        // may be empty
    Colour colour = 0;
    int icon = 0;            // icon table index (ui/icons.h)
    uint32_t created = 0;    // tick in ms; also the toast's identity
    uint32_t duration = 0;   // ms
    void* window = nullptr;  // its popup window, null until created
};

constexpr size_t kToastLimit = 4;
constexpr uint32_t kToastFadeMs = 220;
constexpr uint32_t kToastSlideMs = 320;
constexpr uint32_t kToastGoneMs = 240;  // after its duration a toast is removed

extern std::deque<QueuedToast> toastQueue;  // oldest first

struct ToastPush {
    bool extended = false;            // an equal toast was still showing: it was prolonged instead
    std::vector<void*> evicted;       // windows of the toasts pushed out by the limit
};

// Queues a toast made at `now`. An equal one (same title and body) still within its duration
// is prolonged to end `duration` from now instead. The oldest go while more than three are
// queued. Created ticks stay unique, so a toast made in the same millisecond as another keeps
// its own identity.
ToastPush pushToast(std::deque<QueuedToast>& queue, QueuedToast toast, uint32_t now);

// Removes the oldest toasts that have expired (more than duration + 240 ms old) and returns
// their windows.
std::vector<void*> expireToasts(std::deque<QueuedToast>& queue, uint32_t now);

QueuedToast* findToast(std::deque<QueuedToast>& queue, uint32_t created);
// Ends the toast now: its duration becomes its age, so it fades out.
void endToast(QueuedToast& toast, uint32_t now);
// Share of the duration still left, 1 -> 0.
float toastRemaining(const QueuedToast& toast, uint32_t now);

// Milliseconds until the placement of the queued toasts next changes: 0 while one slides in
// or out (or is due for removal), else until the first one's time runs out; UINT32_MAX when
// none is queued.
uint32_t nextToastChange(const std::deque<QueuedToast>& queue, bool reduceMotion, uint32_t now);

// Size of a toast window in pixels.
int toastWidth();
int toastHeight(const QueuedToast& toast);

struct ToastSpot {
    int x = 0, y = 0, width = 0, height = 0;
    int alpha = 255;
};

// Where each queued toast sits (same order as the queue), in screen pixels: stacked upwards
// from the bottom right of the main window's client area `client`, the newest lowest; the
// bottom margin is larger when signed in (room for the composer). Each slides in from the
// right over 320 ms and, after its duration, slides further right while fading over 220 ms.
std::vector<ToastSpot> layoutToasts(const std::deque<QueuedToast>& queue, const Rect& client, bool signedIn,
                                    bool reduceMotion, uint32_t now);
