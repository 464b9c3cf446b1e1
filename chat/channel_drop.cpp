/*
 * Computes a server's channel order after a drag: dropChannel finds the row the drop lands before,
 * then either moves a plain channel there under the category above it, or moves a whole category
 * together with its channels. The result lists every channel with its parent category id, 0 for
 * none.
 */
#include "chat/channel_drop.h"

#include <algorithm>

#include "state/client_state.h"
#include "state/navigation.h"

namespace {

bool isCategoryOf(int64_t id, int64_t guildId) {
    const Channel* c = findChannel(id);
    return c && c->guild == guildId && c->type == ChannelCategory;
}

// The channel's parent when it names a category of the server, else 0.
int64_t parentOf(int64_t id, int64_t guildId) {
    const Channel* c = findChannel(id);
    return c && isCategoryOf(c->parent, guildId) ? c->parent : 0;
}

// Rows that are not the server's (left from another paint) are passed over.
int64_t targetOf(const std::vector<DropTarget>& targets, int y, int64_t dragged, const std::vector<int64_t>& ids) {
    // The first row whose vertical middle lies below y wins; for a row from 100 to 120 the middle
    // is 110, so y = 105 lands before it. 0 means below every row.
    for (const DropTarget& t : targets)
        if (t.channelId != dragged && (double(t.top) + t.bottom) / 2 > y &&
            std::find(ids.begin(), ids.end(), t.channelId) != ids.end())
            return t.channelId;
    return 0;
}

ChannelOrder dropPlainChannel(std::vector<int64_t> ids, int64_t guildId, int64_t target, int64_t dragged) {
    // The target is looked up after the erase, so its position already leaves out the dragged
    // channel; a target missing from ids leaves `at` at the end.
    ids.erase(std::find(ids.begin(), ids.end(), dragged));
    auto at = std::find(ids.begin(), ids.end(), target);
    int64_t parent = 0;
    // Walks upward from the drop point: the nearest category row, or the nearest channel filed in
    // a category, gives the parent; channels outside categories are passed over.
    for (auto it = at; it != ids.begin();) {
        --it;
        if (isCategoryOf(*it, guildId)) {
            parent = *it;
            break;
        }
        if (int64_t p = parentOf(*it, guildId)) {
            parent = p;
            break;
        }
    }
    ids.insert(at, dragged);
    ChannelOrder order;
    for (int64_t id : ids) order.emplace_back(id, id == dragged ? parent : parentOf(id, guildId));
    return order;
}

ChannelOrder dropCategory(const std::vector<int64_t>& ids, int64_t guildId, int64_t target, int64_t dragged) {
    std::vector<int64_t> categories;
    for (int64_t id : ids)
        if (isCategoryOf(id, guildId) && id != dragged) categories.push_back(id);
    // A target of 0 (below every row) puts the category last.
    auto at = categories.end();
    if (isCategoryOf(target, guildId)) {
        at = std::find(categories.begin(), categories.end(), target);
    } else if (target != 0) {
        const int64_t x = parentOf(target, guildId);
        if (x == 0) {
            at = categories.begin();  // among the channels outside categories: first
        } else {
            // Before the category after X; X may be the dragged category itself, which keeps
            // its place.
            auto xAt = std::find(ids.begin(), ids.end(), x);
            at = categories.end();
            for (auto it = xAt + 1; it != ids.end(); ++it)
                if (isCategoryOf(*it, guildId) && *it != dragged) {
                    at = std::find(categories.begin(), categories.end(), *it);
                    break;
                }
        }
    }
    categories.insert(at, dragged);

    ChannelOrder order;
    // Channels outside categories come first, then each category in its new place followed by its
    // channels in their old relative order.
    for (int64_t id : ids)
        if (!isCategoryOf(id, guildId) && parentOf(id, guildId) == 0) order.emplace_back(id, 0);
    for (int64_t cat : categories) {
        order.emplace_back(cat, parentOf(cat, guildId));
        for (int64_t id : ids)
            if (!isCategoryOf(id, guildId) && parentOf(id, guildId) == cat) order.emplace_back(id, cat);
    }
    return order;
}

}  // namespace

std::optional<ChannelOrder> dropChannel(int64_t guildId, const std::vector<DropTarget>& targets, int y,
                                        int64_t dragged) {
    const std::vector<int64_t> ids = orderedChannels(guildId);
    // Guild 0, or a channel not among this server's, yields no change.
    if (guildId == 0 || std::find(ids.begin(), ids.end(), dragged) == ids.end()) return std::nullopt;
    const int64_t target = targetOf(targets, y, dragged, ids);
    if (isCategoryOf(dragged, guildId)) return dropCategory(ids, guildId, target, dragged);
    return dropPlainChannel(ids, guildId, target, dragged);
}
