// The palette every painter reads, computed by applyTheme from the built-in themes and
// accents and the two optional custom colours, plus the colours that never follow the theme.
#pragma once

#include <string_view>

#include "ui/colour.h"

constexpr int kThemeCount = 3;  // 0 Dark, 1 Midnight, 2 Light
constexpr int kAccentCount = 5; // 0 Blue, 1 Cyan, 2 Violet, 3 Green, 4 Orange

// Palette roles. Written only by applyTheme on the UI thread.
extern Colour bgRail;      // deepest background: server rail, sign-in backdrop, banner base
extern Colour bgSidebar;   // sidebar; resting background of text fields
extern Colour bgContent;   // content area, popup windows, focused text fields
extern Colour bgCard;      // cards, chips, empty avatars, skeleton base, dark tooltips
extern Colour bgHover;     // hover highlight, skeleton shimmer
extern Colour border;      // borders of fields, cards, toasts and buttons
extern Colour divider;     // one-pixel separator lines
extern Colour text;        // primary text
extern Colour textDim;     // secondary text
extern Colour textMuted;   // muted text, neutral icons, offline presence
extern Colour accent;      // accent fills, focus rings, selection
extern Colour accentHover; // hover and pressed accent fills
extern Colour onAccent;    // text and icons on accent fills
extern bool isLight;       // the active theme is light

// Fixed colours.
constexpr Colour colSuccess = colourFromHex(0x38C98A);
constexpr Colour colDanger = colourFromHex(0xFF5D5D);
constexpr Colour colWarning = colourFromHex(0xF2B84B);
constexpr Colour colTooltipLight = colourFromHex(0x14171C);     // main-window tooltips, light theme
constexpr Colour colInnerTooltipDark = colourFromHex(0x0C0D10);  // tooltips inside popups, dark themes
constexpr Colour colInnerTooltipLight = colourFromHex(0x23272D); // tooltips inside popups, light theme
constexpr Colour colInnerTooltipText = colourFromHex(0xEEF0F3);

// Tooltip backgrounds for the current theme: in the main window, and inside popup windows.
Colour tooltipBackground();
Colour innerTooltipBackground();

// Recomputes the palette. theme and accent are clamped to their ranges; ctheme and caccent
// are custom colours as 0xRRGGBB, negative for none.
void applyTheme(int theme, int accentIndex, int ctheme, int caccent);

// The dark themes' accent colour of a built-in accent (clamped), whatever the theme in force:
// the colour of the drawn program icon.
Colour darkAccentColour(int accentIndex);

// Presence colour and label of a status string ("online", "idle", "dnd", "invisible", ...).
Colour statusColour(std::string_view status);
const char* statusLabel(std::string_view status); // UTF-8

// "Dark", "Midnight", "Light" and "Blue" ... "Orange"; "" outside the ranges.
const char* themeName(int theme);
const char* accentName(int accentIndex);
