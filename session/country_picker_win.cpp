// The country list of the phone number: every row of the country table with its flag and
// dialling code, searchable, opened on the chosen row.
#include <cstdio>
#include <string>
#include <vector>

#include "session/auth_screen.h"
#include "session/auth_state.h"
#include "session/country_table.h"
#include "ui/edit_slots.h"
#include "ui/units.h"
#include "ui/widgets.h"

void countryPicker(const Rect& anchor) {
    std::vector<DdItem> items;
    items.reserve(kCountryCount);
    for (int row = 0; row < kCountryCount; ++row) {
        DdItem item;
        item.label = countryTable[row].name;
        char code[16];
        std::snprintf(code, sizeof code, "+%d", countryTable[row].dial);
        item.detail = code;
        item.flag = row;
        item.action = [row] {
            phoneCountry = row;
            focusSlot(SlotRegPhone);
        };
        items.push_back(std::move(item));
    }
    openDropdown(std::move(items), anchor, px(320), true, countryRowOrFirst(phoneCountry));
}
