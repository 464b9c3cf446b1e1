// The native parts that follow the theme: the title bar's dark mode, and the scroll bars of the
// multi-line text fields.
#include <vector>

#include "app/shell_win.h"
#include "ui/overlay_win.h"
#include "ui/theme.h"

std::vector<HWND> multilineFields;

namespace {

template <typename Fn>
Fn lookUp(const wchar_t* dll, const char* name) {
    HMODULE module = LoadLibraryW(dll);
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace

void reapplyWindowTheme() {
    if (!mainWindow) return;
    using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    static const auto setAttribute = lookUp<SetAttribute>(L"dwmapi.dll", "DwmSetWindowAttribute");
    if (setAttribute) {
        const BOOL dark = isLight ? FALSE : TRUE;
        setAttribute(mainWindow, 20, &dark, sizeof dark);  // immediate dark mode
        setAttribute(mainWindow, 19, &dark, sizeof dark);  // the same before Windows 10 20H1
    }
    using SetTheme = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
    static const auto setTheme = lookUp<SetTheme>(L"uxtheme.dll", "SetWindowTheme");
    if (setTheme) {
        for (HWND field : multilineFields)
            if (field) setTheme(field, isLight ? L"Explorer" : L"DarkMode_Explorer", nullptr);
    }
    RedrawWindow(mainWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    repaintOverlays();
}
