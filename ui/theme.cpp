/*
 * Holds the built-in theme and accent tables and writes the global palette roles from them.
 * applyTheme copies one theme row into the ten roles and picks the light or dark accent pair. It
 * then optionally tints the background roles towards a custom hue and replaces the accent with a
 * custom colour. The name, status and tooltip helpers only read the tables and the current
 * palette, so painters see consistent colours once applyTheme has run.
 */
#include "ui/theme.h"

#include <algorithm>

namespace {

constexpr Colour hex(std::uint32_t rrggbb) { return colourFromHex(rrggbb); }

// Roles bgRail .. textMuted, in that order, and the light flag.
struct ThemeRow {
    const char* name;
    // Copied by index into the roles array of applyTheme, so the order here must match that array.
    Colour roles[10];
    bool light;
};

constexpr ThemeRow kThemes[kThemeCount] = {
    {"Dark",
     {hex(0x111214), hex(0x16171A), hex(0x1B1C20), hex(0x232529), hex(0x2A2C31), hex(0x31343A),
      hex(0x25272C), hex(0xF2F3F5), hex(0xB5BAC1), hex(0x828790)},
     false},
    {"Midnight",
     {hex(0x0A0B0D), hex(0x0E1013), hex(0x121418), hex(0x191C21), hex(0x20242A), hex(0x2A2F36),
      hex(0x1C1F24), hex(0xEEF0F3), hex(0xB8BFC9), hex(0x8A929E)},
     false},
    {"Light",
     {hex(0xF2F3F5), hex(0xECEEF1), hex(0xFFFFFF), hex(0xF6F7F9), hex(0xECEEF2), hex(0xD2D7DE),
      hex(0xE4E7EB), hex(0x14171C), hex(0x3B424C), hex(0x68717D)},
     true},
};

struct AccentRow {
    const char* name;
    Colour dark, darkHover, light, lightHover;
};

constexpr AccentRow kAccents[kAccentCount] = {
    {"Blue", hex(0x3D8BFF), hex(0x6BA8FF), hex(0x1F6FE5), hex(0x3D8BFF)},
    {"Cyan", hex(0x1FB6D6), hex(0x5FD0E8), hex(0x1394B0), hex(0x1FB6D6)},
    {"Violet", hex(0x8B6CFF), hex(0xA993FF), hex(0x6E4FF0), hex(0x8B6CFF)},
    {"Green", hex(0x2FB67C), hex(0x5FD09D), hex(0x23925F), hex(0x2FB67C)},
    {"Orange", hex(0xF08A2C), hex(0xF5A960), hex(0xD06D14), hex(0xF08A2C)},
};

// The tintable roles in palette order; textMuted is tinted less, text and textDim never.
Colour* const kTinted[] = {&bgRail, &bgSidebar, &bgContent, &bgCard, &bgHover, &border, &divider};

// Keeps the role's own lightness and takes the custom hue with a saturation scaled by m,
// weaker on light shades.
Colour tint(Colour role, float hue, float m) {
    // Saturation is 0.55 × m on dark shades (lightness below 0.5) and 0.35 × m on light ones; with
    // m = 0.55 that is 0.3025 against 0.1925.
    const float l = rgbToHsl(role).l;
    return hslToRgb(hue, (l < 0.5f ? 0.55f : 0.35f) * m, l);
}

} // namespace

// Dark theme, Blue accent until applyTheme runs.
Colour bgRail = hex(0x111214);
Colour bgSidebar = hex(0x16171A);
Colour bgContent = hex(0x1B1C20);
Colour bgCard = hex(0x232529);
Colour bgHover = hex(0x2A2C31);
Colour border = hex(0x31343A);
Colour divider = hex(0x25272C);
Colour text = hex(0xF2F3F5);
Colour textDim = hex(0xB5BAC1);
Colour textMuted = hex(0x828790);
Colour accent = hex(0x3D8BFF);
Colour accentHover = hex(0x6BA8FF);
Colour onAccent = hex(0xFFFFFF);
bool isLight = false;

// Out-of-range indexes are clamped, so 7 gives the Orange entry and -1 the Blue one.
Colour darkAccentColour(int accentIndex) { return kAccents[std::clamp(accentIndex, 0, kAccentCount - 1)].dark; }

void applyTheme(int theme, int accentIndex, int ctheme, int caccent) {
    // Clamped, so -1 picks Dark and 9 picks Light.
    const ThemeRow& row = kThemes[std::clamp(theme, 0, kThemeCount - 1)];
    const AccentRow& acc = kAccents[std::clamp(accentIndex, 0, kAccentCount - 1)];
    Colour* const roles[10] = {&bgRail, &bgSidebar, &bgContent, &bgCard, &bgHover,
                               &border, &divider,   &text,      &textDim, &textMuted};
    // Every role is first reset from the table, so the custom tint below is applied to the base
    // colours and does not compound over repeated calls.
    for (int k = 0; k < 10; ++k) *roles[k] = row.roles[k];
    isLight = row.light;
    accent = isLight ? acc.light : acc.dark;
    accentHover = isLight ? acc.lightHover : acc.darkHover;
    onAccent = hex(0xFFFFFF);

    if (ctheme >= 0) {
        const Hsl c = rgbToHsl(colourFromHex(static_cast<std::uint32_t>(ctheme)));
        // The tint strength follows the custom colour's saturation, capped at 0.55; a grey custom
        // colour (saturation 0) gives m = 0, turning the tinted roles into greys at their own
        // lightness.
        const float m = std::min(0.55f, c.s);
        for (Colour* role : kTinted) *role = tint(*role, c.h, m);
        // textMuted gets a weaker factor, 0.4 × saturation (at most 0.4), so it shifts less than
        // the backgrounds.
        textMuted = tint(textMuted, c.h, std::min(0.4f * c.s, 0.55f));
    }
    if (caccent >= 0) {
        const Hsl c = rgbToHsl(colourFromHex(static_cast<std::uint32_t>(caccent)));
        // Saturation is raised to at least 0.45 so a greyish custom accent still reads as
        // coloured. Lightness is kept inside a band per theme: a custom lightness of 0.2 becomes
        // 0.50 on a dark theme and 0.30 on the light one.
        const float s = std::max(c.s, 0.45f);
        const float l = isLight ? std::clamp(c.l, 0.30f, 0.48f) : std::clamp(c.l, 0.50f, 0.68f);
        accent = hslToRgb(c.h, s, l);
        // Hover is lighter by 0.08 on the light theme and by 0.12 on dark ones, so at the dark
        // band's top of 0.68 the hover lightness is 0.80.
        accentHover = hslToRgb(c.h, s, l + (isLight ? 0.08f : 0.12f));
    }
}

Colour tooltipBackground() {
    // The light theme uses a fixed dark bubble; dark themes reuse the card colour.
    return isLight ? colTooltipLight : bgCard;
}

Colour innerTooltipBackground() {
    return isLight ? colInnerTooltipLight : colInnerTooltipDark;
}

Colour statusColour(std::string_view status) {
    if (status == "online") return colSuccess;
    if (status == "idle") return colWarning;
    if (status == "dnd") return colDanger;
    // Every other string, including "invisible" and an empty one, gets the muted colour.
    return textMuted;
}

const char* statusLabel(std::string_view status) {
    if (status == "online") return "Online";
    if (status == "idle") return "Idle";
    if (status == "dnd") return "Do not disturb";
    if (status == "invisible") return "Invisible";
    return "Offline";
}

const char* themeName(int theme) {
    // No clamping here, unlike applyTheme: an index outside the range gives "".
    return theme >= 0 && theme < kThemeCount ? kThemes[theme].name : "";
}

const char* accentName(int accentIndex) {
    return accentIndex >= 0 && accentIndex < kAccentCount ? kAccents[accentIndex].name : "";
}
