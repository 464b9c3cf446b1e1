/*
 * Holds one string per text slot in a file-local array, plus a serial that every setSlotText
 * bumps. clearSlot also bumps it, and so does a write of unchanged text. Callers compare serials
 * to notice any edit. Out-of-range slots read as one shared empty string and ignore writes.
 */
#include "ui/slot_text.h"

#include <array>

namespace {

std::array<std::string, kSlotCount> gText;
unsigned gSerial = 0;
const std::string kEmpty;

}  // namespace

const std::string& slotText(int slot) { return slot >= 0 && slot < kSlotCount ? gText[size_t(slot)] : kEmpty; }

void setSlotText(int slot, std::string_view text) {
    if (slot < 0 || slot >= kSlotCount) return;
    gText[size_t(slot)] = std::string(text);
    ++gSerial;
}

void clearSlot(int slot) { setSlotText(slot, {}); }

std::string slotTrimmed(int slot) {
    std::string_view s = slotText(slot);
    // Only ASCII space, tab, CR and LF count as blanks.
    auto isWs = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && isWs(s.front())) s.remove_prefix(1);
    while (!s.empty() && isWs(s.back())) s.remove_suffix(1);
    return std::string(s);
}

unsigned slotTextSerial() { return gSerial; }
