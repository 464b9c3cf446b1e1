/*
 * Windows start-up helpers: single-instance claiming, DPI awareness, the reduce-motion choice and
 * the UTF-8 arguments. claimSingleInstance polls every 250 ms, deferring to a visible older
 * instance after 1.5 s or to any after 20 s.
 */
#include "app/startup_win.h"

#include <stdlib.h>

#include "base/settings.h"

namespace {

// SW_SHOW reveals a hidden window and SW_RESTORE un-minimises it before it is brought forward.
void bringToFront(HWND w) {
    ShowWindow(w, SW_SHOW);
    ShowWindow(w, SW_RESTORE);
    SetForegroundWindow(w);
}

}  // namespace

bool claimSingleInstance(HANDLE& mutex) {
    mutex = CreateMutexW(nullptr, TRUE, L"Parlenza.SingleInstance");
    // A failed creation or a new mutex both let this process run.
    if (!mutex || GetLastError() != ERROR_ALREADY_EXISTS) return true;
    const DWORD begin = GetTickCount();
    for (;;) {
        const DWORD wait = WaitForSingleObject(mutex, 250);
        // WAIT_ABANDONED also gives this process the mutex, so it runs.
        if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) return true;  // the other one ended
        HWND other = FindWindowW(L"ParlenzaWindow", nullptr);
        const DWORD waited = GetTickCount() - begin;
        if (other && IsWindowVisible(other) && waited > 1500) {
            bringToFront(other);
            break;
        }
        if (waited > 20000) {
            if (other) bringToFront(other);  // hidden in the notification area, say
            break;
        }
    }
    CloseHandle(mutex);
    mutex = nullptr;
    return false;
}

void setDpiAwareness() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    auto setContext = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
    if (setContext) setContext(reinterpret_cast<HANDLE>(intptr_t(-4)));  // per-monitor v2
    else SetProcessDPIAware();
}

bool computeReduceMotion() {
    BOOL windowsAnimations = TRUE;
    if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &windowsAnimations, 0)) windowsAnimations = TRUE;
    // The user's own setting counts only while Windows animations are on; a failed query assumes
    // they are.
    return windowsAnimations ? !settings.anim : true;
}

std::vector<std::string> commandLineArgs() {
    std::vector<std::string> out;
    // The C runtime's split of the command line (the same quoting rules), so start-up needs
    // no shell library.
    const int argc = __argc;
    wchar_t** argv = __wargv;
    if (!argv) return out;
    for (int i = 0; i < argc; ++i) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        // n counts the terminator, so the string holds n - 1 bytes; a failed conversion leaves an
        // empty argument.
        std::string arg(n > 0 ? size_t(n - 1) : 0, '\0');
        if (n > 1) WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, arg.data(), n, nullptr, nullptr);
        out.push_back(std::move(arg));
    }
    return out;
}
