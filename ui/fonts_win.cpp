/*
 * Creates and caches the GDI font of each role. createFonts deletes every role's font and marks
 * the table as started; fontHandle and fontFamilyOf then create a role on first request at the
 * current scale. Whether a family is installed is asked of GDI once per name and remembered in
 * gFamilyKnown. loadFontFolder clears that memory, so private fonts added later are seen by later
 * checks, and chooseFaces uses those checks to pick the three faces.
 */
#include <map>

#include "ui/fonts.h"
#include "ui/paint_win.h"
#include "ui/units.h"

namespace {

HFONT gFonts[kFontCount] = {};
std::wstring gFamilies[kFontCount];
// The transparent comparator lets a wstring_view be looked up without building a string.
std::map<std::wstring, bool, std::less<>> gFamilyKnown;

int CALLBACK countFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM counter) {
    ++*reinterpret_cast<int*>(counter);
    // Returning 0 stops the enumeration after the first font reported, which is all the count
    // needs.
    return 0;  // one is enough
}

const std::wstring& faceOf(FaceKind kind) {
    static const std::wstring emoji = L"Segoe UI Emoji";
    switch (kind) {
    case FaceUi: return uiFace;
    case FaceDisplay: return displayFace;
    case FaceCode: return codeFace;
    default: return emoji;
    }
}

}  // namespace

int loadFontFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((folder + L"\\*.ttf").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int added = 0;
    do {
        if (AddFontResourceExW((folder + L"\\" + fd.cFileName).c_str(), FR_PRIVATE, nullptr) > 0) ++added;
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    // Negative answers are cached too, so without this clear a family just added would still read
    // as missing.
    gFamilyKnown.clear();  // new families may exist now
    return added;
}

bool fontFamilyExists(std::wstring_view family) {
    if (auto it = gFamilyKnown.find(family); it != gFamilyKnown.end()) return it->second;
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    // lfFaceName holds 32 characters including the terminator, so longer names are cut and checked
    // by their first 31.
    const size_t n = family.size() < 31 ? family.size() : 31;
    family.copy(lf.lfFaceName, n);
    lf.lfFaceName[n] = 0;
    int count = 0;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(dc, &lf, countFamily, reinterpret_cast<LPARAM>(&count), 0);
    ReleaseDC(nullptr, dc);
    gFamilyKnown.emplace(std::wstring(family), count > 0);
    return count > 0;
}

void chooseFaces() {
    uiFace = fontFamilyExists(L"Figtree") ? L"Figtree" : L"Segoe UI";
    if (fontFamilyExists(L"Bricolage Grotesque")) displayFace = L"Bricolage Grotesque";
    else if (fontFamilyExists(L"Segoe UI Variable Display")) displayFace = L"Segoe UI Variable Display";
    else displayFace = L"Segoe UI";
    codeFace = !fontFamilyExists(L"Consolas") && fontFamilyExists(L"JetBrains Mono") ? L"JetBrains Mono" : L"Consolas";
}

namespace {

// Each role's font is made when first asked for, so a frame that uses few roles makes few.
void createRole(int role) {
    const FontSpec& entry = kFontTable[role];
    const std::wstring& face = faceOf(entry.face);
    // GDI finds the semibold or extra-bold cut only under its own family name.
    std::wstring family = weightFamily(face, entry.weight);
    // When the weighted family is missing, the plain face is asked for with the same weight,
    // leaving GDI to pick or synthesise it.
    if (family != face && !fontFamilyExists(family)) family = face;
    // A negative height asks GDI for the character height rather than the cell height.
    gFonts[role] = CreateFontW(-px(entry.size), 0, 0, 0, entry.weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                               OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, family.c_str());
    gFamilies[role] = family;
}

bool gTableMade = false;  // createFonts ran: roles are made on demand at the current scale

}  // namespace

void createFonts() {
    for (int role = 0; role < kFontCount; ++role) {
        // Fonts are only released here; each role is made again on its next request, at the scale
        // current then.
        if (gFonts[role]) DeleteObject(gFonts[role]);
        gFonts[role] = nullptr;
        gFamilies[role].clear();
    }
    gTableMade = true;
}

std::wstring fontFamilyOf(int role) {
    // Before the table is started this gives an empty name without creating a font, though
    // fontHandle starts the table by itself.
    if (role < 0 || role >= kFontCount || !gTableMade) return std::wstring();
    if (!gFonts[role]) createRole(role);
    return gFamilies[role];
}

HFONT fontHandle(int role) {
    // An out-of-range role gets a stock font, which the table does not own and never deletes.
    if (role < 0 || role >= kFontCount) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    gTableMade = true;
    if (!gFonts[role]) createRole(role);
    return gFonts[role];
}
