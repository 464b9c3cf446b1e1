#include <windows.h>

#include <cstring>
#include <string>

#include "dialogs/clipboard_win.h"
#include "ui/text_win.h"

namespace {

bool putDword(const wchar_t* formatName, DWORD value) {
    const UINT format = RegisterClipboardFormatW(formatName);
    if (format == 0) return false;
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD));
    if (!mem) return false;
    if (void* p = GlobalLock(mem)) {
        std::memcpy(p, &value, sizeof value);
        GlobalUnlock(mem);
    }
    if (!SetClipboardData(format, mem)) {
        GlobalFree(mem);
        return false;
    }
    return true;
}

}  // namespace

bool copyText(std::string_view utf8, bool secret) {
    const std::wstring w = wideText(utf8);
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    bool ok = false;
    if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (w.size() + 1) * sizeof(wchar_t))) {
        if (void* p = GlobalLock(mem)) {
            std::memcpy(p, w.c_str(), (w.size() + 1) * sizeof(wchar_t));
            GlobalUnlock(mem);
            ok = SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
        }
        if (!ok) GlobalFree(mem);
    }
    if (ok && secret) {
        putDword(L"ExcludeClipboardContentFromMonitorProcessing", 0);
        putDword(L"CanIncludeInClipboardHistory", 0);
        putDword(L"CanUploadToCloudClipboard", 0);
    }
    CloseClipboard();
    return ok;
}
