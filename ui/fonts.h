// The font table: seventeen roles built from the interface face, the display face, a code face
// and the emoji face, recreated whenever the scale changes.
#pragma once

#include <string>
#include <string_view>

enum FontRole : int {
    fontBody, fontBodySemibold, fontBodyBold, fontSmall, fontLabel, fontCaption, fontTiny, fontCaptionBold,
    fontSubhead, fontHero, fontTitle, fontHeading, fontDisplayBlack, fontCode, fontDisplayLarge, fontEmoji,
    fontEmojiSmall,
    kFontCount
};

enum FaceKind : int { FaceUi, FaceDisplay, FaceCode, FaceEmoji };

struct FontSpec {
    FaceKind face;
    float size;  // character height in design units
    int weight;
};
extern const FontSpec kFontTable[kFontCount];

// Chosen once at start (chooseFaces); the fallbacks until then.
extern std::wstring uiFace, displayFace, codeFace;

// The family that holds `weight` of `face` where weights other than regular and bold are
// families of their own: "Figtree" at 600 is "Figtree SemiBold"; 400 and 700 stay `face`.
std::wstring weightFamily(std::wstring_view face, int weight);

// Windows side (fonts_win.cpp).
// Adds every *.ttf of the folder privately to this process; the number added.
int loadFontFolder(const std::wstring& folder);
// A family exists when the system reports at least one font of it (name cut to 31 characters).
bool fontFamilyExists(std::wstring_view family);
// UI face: "Figtree", else "Segoe UI"; display face: "Bricolage Grotesque", else
// "Segoe UI Variable Display", else "Segoe UI"; code face: "Consolas", else the shipped
// "JetBrains Mono".
void chooseFaces();
// (Re)starts the table at the current uiScale; each role's font is made when first used.
void createFonts();
// The family a role was created with (what it asked for; empty before createFonts).
std::wstring fontFamilyOf(int role);
