// Start-up steps of the program that talk to Windows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/exe_path.h"


// One instance per session: creates the mutex "Parlenza.SingleInstance". When another
// instance holds it, waits for it to end (then this one carries on) or brings its window to
// the front; false means this process must end with code 0. `mutex` is kept until exit.
bool claimSingleInstance(HANDLE& mutex);

// Per-monitor awareness (v2) where Windows offers it, else system awareness.
void setDpiAwareness();

// Animations are off when Windows turned client-area animations off or the user did.
bool computeReduceMotion();

// The arguments as UTF-8.
std::vector<std::string> commandLineArgs();

// The program's icons at the large and small sizes: resource 1, or a drawn one.
struct AppIcons {
    HICON large = nullptr, small = nullptr;
};
AppIcons loadAppIcons(HINSTANCE instance);
// The drawn icon: an accent rounded square with a white ring, 64 x 64.
HICON drawAppIcon();
