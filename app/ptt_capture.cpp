/*
 * Runs the push-to-talk key capture: while pttCapture is set, the next key or mouse button ends it
 * and, unless it is Escape, is saved as settings.pttkey.
 */
#include "app/ptt_capture.h"

#include "base/settings.h"

bool pttCapture = false;

bool takePttCapture(CaptureInput input, int virtualKey) {
    if (!pttCapture) return false;
    int key = -1;
    switch (input) {
    // Escape maps to 0, which skips saving.
    case CaptureInput::KeyDown: key = virtualKey == kVkEscape ? 0 : virtualKey; break;
    case CaptureInput::MiddleButton: key = 4; break;
    case CaptureInput::SideButton1: key = 5; break;
    case CaptureInput::SideButton2: key = 6; break;
    case CaptureInput::KeyUp:
    case CaptureInput::Character: return true;  // the rest of a key press stays with the capture
    case CaptureInput::Other: return false;
    }
    if (key > 0) {
        settings.pttkey = key;
        saveSettings();
    }
    pttCapture = false;
    return true;
}
