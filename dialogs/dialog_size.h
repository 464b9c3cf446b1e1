// The size of each dialog in the dialog slot and its place in the window, with the short rise
// a dialog makes while it opens. No Windows here: the frame measures what it needs first.
#pragma once

#include <cstdint>

#include "ui/rect.h"

// What besides the kind and the window decides a dialog's size. Lengths are pixels.
struct DialogExtras {
    bool error = false;             // an error line is shown
    bool creatingCategory = false;  // create-channel dialog making a category
    // The confirmation: its description wrapped at the dialog width - 48, a message preview,
    // the password field and the two-factor field.
    int textHeight = 0;
    bool preview = false, password = false, twoFactor = false;
    int contentHeight = 0;          // a full profile's measured content, 0 until measured
};

struct DialogSize {
    int width = 0, height = 0;
};

// Width of a dialog of this kind in a client W pixels wide (the confirmation needs it before
// its description can be measured).
int dialogWidth(int kind, int W);
// Width and height for a client of W x H pixels.
DialogSize dialogSize(int kind, int W, int H, const DialogExtras& extras);

// How far the opening rise has come, 0..1 (eased): 320 ms from the open tick; at once under
// reduced motion. A tick in the future counts as long past.
float dialogRise(uint32_t now, uint32_t openTick, bool reduceMotion);
// The dialog's rectangle: centred across, centred down but at least 16 from the top, and
// 14 lower at the start of the rise.
Rect placeDialog(const Rect& client, DialogSize size, float rise);
