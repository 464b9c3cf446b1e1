// Texts of the numbered edit slots (UTF-8). The native edit windows mirror these; logic such
// as the sign-in flow reads and clears them here without touching any window.
#pragma once

#include <string>
#include <string_view>

#include "base/slot_list.h"

// The slots by name; kSlotCount is their number.
enum Slot : int {
#define PZ_SLOT_NAME(name, ...) name,
    PZ_SLOT_LIST(PZ_SLOT_NAME)
#undef PZ_SLOT_NAME
    kSlotCount
};

const std::string& slotText(int slot);
void setSlotText(int slot, std::string_view text);
void clearSlot(int slot);

// Slot text trimmed of spaces, tabs, CR and LF.
std::string slotTrimmed(int slot);

// Increments whenever a slot's text is changed here, so edit windows know to reload.
unsigned slotTextSerial();
