/*
 * Keeps each slot's text in a fixed array indexed by slot number and bumps one serial on every
 * write, so edit windows can tell when to reload.
 */
#include "base/slot_text.h"

#include <array>

#include "base/text.h"

namespace {

std::array<std::string, kSlotCount> gText;
unsigned gSerial = 0;
const std::string kEmpty;

}  // namespace

// Out-of-range slots read as a shared empty string.
const std::string& slotText(int slot) { return slot >= 0 && slot < kSlotCount ? gText[size_t(slot)] : kEmpty; }

void setSlotText(int slot, std::string_view text) {
    if (slot < 0 || slot >= kSlotCount) return;
    gText[size_t(slot)] = std::string(text);
    // Bumps even when the new text equals the old.
    ++gSerial;
}

void clearSlot(int slot) { setSlotText(slot, {}); }

std::string slotTrimmed(int slot) {
    return std::string(trimSpace(slotText(slot)));
}

unsigned slotTextSerial() { return gSerial; }
