// Channel drops against the real server: the order the sidebar computes is the order (and the
// parents) the server then sends back.
#include "chat/channel_drop.h"
#include "state/navigation.h"
#include "tests/native/client_fixture.h"

namespace {

int64_t channelNamed(int64_t guildId, const std::string& name) {
    for (const auto& [cid, c] : clientState.channels)
        if (c.guild == guildId && c.name == name) return cid;
    return 0;
}

// The sidebar's rows for the server as it stands: 40 px each from the top.
std::vector<DropTarget> rowsOf(int64_t guildId) {
    std::vector<DropTarget> rows;
    int top = 0;
    for (int64_t id : orderedChannels(guildId)) {
        rows.push_back({id, top + 6, top + 40});
        top += 40;
    }
    return rows;
}

bool stateMatches(int64_t guildId, const ChannelOrder& order) {
    std::vector<int64_t> ids;
    for (const auto& [id, parent] : order) {
        const Channel* c = findChannel(id);
        if (!c || c->parent != parent) return false;
        ids.push_back(id);
    }
    return orderedChannels(guildId) == ids;
}

}  // namespace

TEST_F(ClientTest, ChannelDropsReorderTheServer) {
    signUpThroughForms(*this, "dropper");
    guildCreate("Dock");
    ASSERT_TRUE(pump([] { return clientState.currentGuild != 0; }));
    const int64_t g = clientState.currentGuild;
    for (const auto& [text, type] : {std::pair{"bay", ChannelCategory}, {"yard", ChannelCategory}, {"pier", ChannelText}}) {
        const std::string name = text;
        channelCreate(g, name, type, 0);
        ASSERT_TRUE(pump([&] { return channelNamed(g, name) != 0; })) << name;
    }
    const int64_t pier = channelNamed(g, "pier");
    // Both categories are empty, so they are the last two rows.
    const int64_t lastCategory = orderedChannels(g).back();
    const int64_t firstCategory = lastCategory == channelNamed(g, "bay") ? channelNamed(g, "yard") : channelNamed(g, "bay");

    // The loose channel below the last row: into the last category.
    auto order = dropChannel(g, rowsOf(g), 1 << 20, pier);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->back(), std::make_pair(pier, lastCategory));
    channelOrder(g, *order);
    ASSERT_TRUE(pump([&] { return stateMatches(g, *order); })) << channelOrderPkt(g, *order).get("order");

    // That category onto the other one: it goes first, its channel along.
    int firstRow = 0;
    for (const DropTarget& t : rowsOf(g))
        if (t.channelId == firstCategory) firstRow = t.top;
    order = dropChannel(g, rowsOf(g), firstRow, lastCategory);
    ASSERT_TRUE(order);
    channelOrder(g, *order);
    ASSERT_TRUE(pump([&] { return stateMatches(g, *order); })) << channelOrderPkt(g, *order).get("order");
    const auto ids = orderedChannels(g);
    const auto at = std::find(ids.begin(), ids.end(), lastCategory);
    ASSERT_TRUE(at != ids.end() && at + 2 < ids.end());
    EXPECT_EQ(at[1], pier);
    EXPECT_EQ(at[2], firstCategory);
}
