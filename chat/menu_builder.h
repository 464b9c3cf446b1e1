// Appends menu rows; shared by the menu builders of this folder.
#pragma once

#include <string>
#include <vector>

#include "chat/nav_menus.h"

// Rows collect in call order. add returns a reference to the new row for setting more fields, and
// it stays valid only until the next append.
struct MenuBuilder {
    std::vector<NavMenuItem> items;
    NavMenuItem& add(std::string label, NavAction action, bool danger = false) {
        NavMenuItem item;
        item.label = std::move(label);
        item.action = action;
        item.danger = danger;
        return items.emplace_back(std::move(item));
    }
    // Separator and header rows carry no action.
    void separator() { items.emplace_back().separator = true; }
    void header(std::string label) {
        NavMenuItem& item = items.emplace_back();
        item.label = std::move(label);
        item.header = true;
    }
};
