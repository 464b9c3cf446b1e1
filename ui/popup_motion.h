// Portable rules of popup windows: their open and close animation, where a tooltip bubble
// goes, and the anchor memory that keeps the press which closed a menu from reopening it.
#pragma once

#include <cstdint>

#include "ui/rect.h"

// Kinds of popup window, as bits; the first three are anchored to the element that opened them.
enum OverlayKind : unsigned {
    OverlayMenu = 1,
    OverlayCard = 2,
    OverlayPanel = 4,
    OverlayTooltip = 8,
    OverlayToast = 16,
};
constexpr unsigned kOverlayAnchored = OverlayMenu | OverlayCard | OverlayPanel;
constexpr unsigned kOverlayAll = 31;

// Opening: opacity rises by 1.6 / 15 per 16 ms tick (about 150 ms); the window's alpha and its
// slide towards the final y follow the eased opacity.
float overlayOpenStep(float opacity);
int overlayOpenAlpha(float opacity);
int overlayOpenY(int baseY, float opacity, int slideOffset);

// Closing of anchored kinds: progress rises by 2 / 15 per tick (about 120 ms); the alpha falls
// from the opacity reached, and the window drifts 4 design units away from its anchor (up when
// it opened above it, i.e. a negative slide).
float overlayCloseStep(float progress);
int overlayCloseAlpha(float progress, float opacity);
int overlayCloseY(int baseY, float progress, int slideOffset);

// The main-window tooltip bubble for an anchor (screen pixels) in the client area `client`
// (screen pixels), for text `textWidth` pixels wide: centred over the anchor and kept inside
// the client area, above the anchor, or below it when there is no room above.
Rect tooltipBubble(const Rect& anchor, const Rect& client, int textWidth);

// The anchor of the menu, card or panel being opened, and the last one closed.
struct AnchorMemory {
    Rect pending;          // handed to the next anchored popup
    Rect lastClosed;
    uint32_t lastClosedTick = 0;
};

// The press on an anchor whose popup has just closed (within 400 ms) must not reopen it: then
// the memory is cleared and the answer is false. Otherwise the anchor is kept for the popup
// about to open and the answer is true.
bool anchorMayOpen(AnchorMemory& memory, const Rect& anchor, uint32_t now);
void rememberClosedAnchor(AnchorMemory& memory, const Rect& anchor, uint32_t now);
