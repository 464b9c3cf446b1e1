// Immediate-mode bookkeeping of one painted surface: the clickable regions of the last frame,
// the mouse, and the keyed animation values. The main window has one context and every popup
// window its own; the functions here act on the current one.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "ui/rect.h"

struct HitRegion {
    Rect rect;
    std::function<void()> onClick;
    std::function<void()> onRightClick;
    std::function<void(int x, int y)> onDrag;
};

struct AnimValue {
    float value = 0;
    bool touched = false;  // used during the current frame
};

constexpr int kHoverNone = -1;  // the mouse is over no region
constexpr int kHoverOut = -2;   // the mouse left the surface

struct UiContext {
    std::vector<HitRegion> regions;  // rebuilt every frame; later ones lie above
    int mouseX = -1, mouseY = -1;    // (-1, -1) while the mouse is outside
    bool mouseInside = false;
    bool buttonDown = false;         // left button held since a press in this surface
    int hover = kHoverOut;
    int pressed = -1;                // region under the last left press, -1 for none
    uint32_t lastFrameTick = 0;      // 0 before the first frame
    int arrowRegion = -1;            // one region per frame may keep the arrow cursor
    std::map<uint64_t, AnimValue> anim;
};

extern UiContext* currentUi;

// Makes `ui` current for a scope and restores the previous one afterwards.
struct UiScope {
    UiContext* saved;
    explicit UiScope(UiContext& ui) : saved(currentUi) { currentUi = &ui; }
    ~UiScope() { currentUi = saved; }
    UiScope(const UiScope&) = delete;
    UiScope& operator=(const UiScope&) = delete;
};

// Frame flags of the main window.
extern bool reduceMotion;  // animations off
extern bool animating;     // something has not reached its final state this frame
extern bool modalUnder;    // the layers under an open dialog are being painted
extern float frameDt;      // milliseconds since the previous frame, 1..60

// Starts a frame of `ui` at tick `now` (ms): the frame delta (16 for the first frame, 1 when
// the tick did not advance, at most 60), no regions, no touched keys, nothing animating.
void beginFrame(UiContext& ui, uint32_t now);

// Regions of the current context.
HitRegion& addRegion(const Rect& rect, std::function<void()> onClick, std::function<void()> onRightClick = {});
// Index of the last-registered region containing the point, -1 when none.
int hitTest(const UiContext& ui, int x, int y);
int hitTest(int x, int y);
// Clips every region from index `first` on to the viewport; those outside become empty.
void clipRegionsFrom(size_t first, const Rect& viewport);
// Recomputes the hover index from the mouse point; true when it changed.
bool updateHover(UiContext& ui);

// Paints that go over the main content (a suggestion list over the composer, for instance):
// queued during the content pass and run in order after it.
void deferPaint(std::function<void()> paint);
void runDeferredPaints();
