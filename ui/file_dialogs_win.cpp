// The standard open and save dialogs, owned by the main window.
#include <windows.h>
#include <commdlg.h>

#include <cstdio>

#include "ui/icons.h"
#include "ui/paint_win.h"
#include "ui/theme.h"
#include "ui/toast_win.h"
#include "ui/widget_paint_win.h"
#include "ui/widgets.h"

namespace {

// The common dialogs' library is loaded when a dialog is first asked for, not with the program:
// it brings the printing libraries with it. From the system folder only.
using FileDialog = BOOL(WINAPI*)(OPENFILENAMEW*);
FileDialog fileDialog(const char* name) {
    static HMODULE module = LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module ? reinterpret_cast<FileDialog>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// The dialogs are shown with version 6 of the common controls, as the executable's second
// manifest (resource 100) asks; the program itself runs without it. Without that resource
// (tests) they are shown as the process is.
struct CommonControlsScope {
    ULONG_PTR cookie = 0;
    bool active = false;
    CommonControlsScope() {
        static const HANDLE context = [] {
            wchar_t exe[MAX_PATH];
            const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
            if (n == 0 || n >= MAX_PATH || !FindResourceW(nullptr, MAKEINTRESOURCEW(100), RT_MANIFEST))
                return INVALID_HANDLE_VALUE;
            ACTCTXW a{};
            a.cbSize = sizeof a;
            a.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
            a.lpSource = exe;
            a.hModule = GetModuleHandleW(nullptr);
            a.lpResourceName = MAKEINTRESOURCEW(100);
            return CreateActCtxW(&a);
        }();
        active = context != INVALID_HANDLE_VALUE && ActivateActCtx(context, &cookie);
    }
    ~CommonControlsScope() {
        if (active) DeactivateActCtx(0, cookie);
    }
    CommonControlsScope(const CommonControlsScope&) = delete;
    CommonControlsScope& operator=(const CommonControlsScope&) = delete;
};

}  // namespace

std::wstring chooseImageFile() {
    wchar_t path[260] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = mainWindow;
    ofn.lpstrFilter = L"Images\0*.png;*.jpg;*.jpeg;*.gif;*.bmp\0";
    ofn.lpstrFile = path;
    ofn.nMaxFile = 260;
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST;
    const FileDialog open = fileDialog("GetOpenFileNameW");
    CommonControlsScope themed;
    if (!open || !open(&ofn)) return {};
    return path;
}

bool writeTextFileWithBom(const std::wstring& path, std::string_view content) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    static const unsigned char bom[3] = {0xEF, 0xBB, 0xBF};
    size_t written = fwrite(bom, 1, sizeof bom, f);
    if (!content.empty()) written += fwrite(content.data(), 1, content.size(), f);
    const bool closed = fclose(f) == 0;
    return closed && written == sizeof bom + content.size();
}

std::wstring chooseTextFileToSave(std::wstring_view defaultName) {
    wchar_t path[260] = {};
    defaultName.copy(path, std::min<size_t>(defaultName.size(), 259));
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = mainWindow;
    ofn.lpstrFilter = L"Text file\0*.txt\0";
    ofn.lpstrFile = path;
    ofn.nMaxFile = 260;
    ofn.lpstrDefExt = L"txt";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    const FileDialog save = fileDialog("GetSaveFileNameW");
    CommonControlsScope themed;
    return save && save(&ofn) ? std::wstring(path) : std::wstring();
}

void saveTextFile(std::string_view content, std::wstring_view defaultName) {
    const std::wstring chosen = chooseTextFileToSave(defaultName);
    if (chosen.empty()) return;  // cancelled: no toast
    if (writeTextFileWithBom(chosen, content))
        showToast("Saved", widgetsWin::narrow(chosen), colSuccess, IcDownload, 4500);
    else
        errorToast("Couldn't write that file.");
}
