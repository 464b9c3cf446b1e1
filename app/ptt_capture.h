// Assigning the push-to-talk key: after the settings button, the next key or mouse button
// becomes the key; Escape ends the capture and keeps the old one.
#pragma once

enum class CaptureInput { KeyDown, MiddleButton, SideButton1, SideButton2, KeyUp, Character, Other };

constexpr int kVkEscape = 0x1B;

extern bool pttCapture;  // the next key or mouse button becomes the push-to-talk key

// While capturing: true when the input belongs to the capture (nothing else may see it). A key
// or button ends it; all but Escape become `pttkey` (mouse buttons 4, 5, 6) and are saved.
bool takePttCapture(CaptureInput input, int virtualKey);
