// Helpers shared by the widget painters (ui/*_win.cpp of the widgets); not an interface of
// its own.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "ui/colour.h"
#include "ui/overlay_win.h"
#include "ui/paint_win.h"
#include "ui/text_win.h"

namespace widgetsWin {

constexpr Colour kWhite = rgb(255, 255, 255);
constexpr Colour kDangerRed = colourFromHex(0xFF5D5D);

// Family constants mixed into animation keys, so widgets at the same place keep apart values.
constexpr uint64_t kCheckFamily = 0x43484543'4B424F58ull;
constexpr uint64_t kToggleFamily = 0x544F4747'4C455357ull;
constexpr uint64_t kMenuRowFamily = 0x4D454E55'524F5753ull;

inline std::wstring wide(std::string_view utf8) { return wideText(utf8); }
inline std::string narrow(std::wstring_view text) { return utf8Text(text); }

// Shapes with fractional positions, straight on GDI+.
void fillRoundRectF(float x, float y, float w, float h, float radius, Colour c, int alpha = 255);
void strokeCircle(float cx, float cy, float r, Colour c, float width, int alpha = 255);

// The popup whose paint callback, key or click runs now (its context is the current one).
Overlay* currentOverlay();
bool overlayAlive(const Overlay* o);

// The work area of the monitor nearest to a screen point.
Rect workAreaAt(int x, int y);

}  // namespace widgetsWin
