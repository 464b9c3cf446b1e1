/*
 * Holds the data for each font role: its face kind, size and weight, the three chosen face names
 * with their defaults, and the family name that carries a given weight.
 */
#include "ui/fonts.h"

// Indexed by FontRole, so entries must stay in the enum's order and number.
const FontSpec kFontTable[kFontCount] = {
    {FaceUi, 15, 400},      {FaceUi, 15, 600},      {FaceUi, 15, 700},      {FaceUi, 13, 500},
    {FaceUi, 13.5f, 600},   {FaceUi, 12, 500},      {FaceUi, 11, 800},      {FaceUi, 12, 700},
    {FaceUi, 14, 600},      {FaceDisplay, 30, 700}, {FaceDisplay, 21, 700}, {FaceDisplay, 16.5f, 600},
    {FaceDisplay, 25, 800}, {FaceCode, 15, 400},    {FaceDisplay, 26, 700}, {FaceEmoji, 20, 400},
    {FaceEmoji, 14.5f, 400},
};

std::wstring uiFace = L"Segoe UI";
std::wstring displayFace = L"Segoe UI";
std::wstring codeFace = L"Consolas";

// Weights 400 and 700, and any value not listed, get no suffix and stay the plain face.
std::wstring weightFamily(std::wstring_view face, int weight) {
    const wchar_t* suffix = nullptr;
    switch (weight) {
    case 100: suffix = L" Thin"; break;
    case 200: suffix = L" ExtraLight"; break;
    case 300: suffix = L" Light"; break;
    case 500: suffix = L" Medium"; break;
    case 600: suffix = L" SemiBold"; break;
    case 800: suffix = L" ExtraBold"; break;
    case 900: suffix = L" Black"; break;
    default: break;
    }
    std::wstring family(face);
    if (suffix) family += suffix;
    return family;
}
