// The message model against the real server: what the client keeps of the server's own message
// records, live and paged back, through replies, an edit and a deletion.
#include "chat/chat_hooks.h"
#include "chat/composer_state.h"
#include "chat/msg_store.h"
#include "requests/requests.h"
#include "tests/native/client_fixture.h"

namespace {

std::vector<int64_t> storedIds(int64_t cid) {
    std::vector<int64_t> ids;
    if (const MsgStore* s = findMsgStore(cid))
        for (const Msg& m : s->messages) ids.push_back(m.id);
    return ids;
}

size_t storedCount(int64_t cid) { return storedIds(cid).size(); }

}  // namespace

TEST_F(ClientTest, MessagesRoundTripThroughTheServer) {
    clearMsgStores();
    composerState = {};
    installMessageHooks();
    chatHooks.windowFocused = [] { return true; };
    signUpThroughForms(*this, "writer");
    guildCreate("Desk");
    ASSERT_TRUE(pump([] { return clientState.currentGuild != 0; }));
    int64_t cid = 0;
    for (const auto& [id, c] : clientState.channels)
        if (c.guild == clientState.currentGuild && c.type == ChannelText) cid = id;
    ASSERT_NE(cid, 0);
    clientState.currentChannel = cid;

    chatHooks.requestHistory(cid);  // what opening the channel asks
    ASSERT_TRUE(pump([&] { return findMsgStore(cid) && findMsgStore(cid)->loaded; }));
    EXPECT_FALSE(findMsgStore(cid)->more);

    msgSend(cid, "**first** ||hidden||", 0);
    ASSERT_TRUE(pump([&] { return storedCount(cid) == 1; }));
    const int64_t first = findMsgStore(cid)->messages[0].id;
    msgSend(cid, "second", first);
    ASSERT_TRUE(pump([&] { return storedCount(cid) == 2; }));
    {
        const std::vector<Msg>& v = findMsgStore(cid)->messages;
        EXPECT_EQ(v[1].author, clientState.me.uid);
        EXPECT_EQ(v[1].reply, first);
        EXPECT_EQ(v[1].replyAuthor, clientState.me.uid);
        EXPECT_EQ(v[1].replyPreview, u"first [spoiler]");
        EXPECT_GT(v[1].ts, 1600000000000);  // milliseconds
        EXPECT_TRUE(startsGroup(v, 1));      // a reply
    }

    msgEdit(first, "first, edited");
    ASSERT_TRUE(pump([&] { return findMessage(first) && findMessage(first)->edited; }));
    EXPECT_EQ(findMessage(first)->content, "first, edited");

    composerState.replyTarget = first;
    msgDelete(first);
    ASSERT_TRUE(pump([&] { return findMessage(first) == nullptr; }));
    const Msg& reply = findMsgStore(cid)->messages.back();
    EXPECT_TRUE(reply.replyDeleted);
    EXPECT_EQ(reply.replyAuthor, 0);
    EXPECT_EQ(composerState.replyTarget, 0);

    // Forgotten and paged in again: the same messages, the deleted original still marked.
    const std::vector<int64_t> live = storedIds(cid);
    clearMsgStores();
    ASSERT_TRUE(requestHistory(cid, 0));
    ASSERT_TRUE(pump([&] { return findMsgStore(cid)->loaded; }));
    EXPECT_EQ(storedIds(cid), live);
    EXPECT_TRUE(findMsgStore(cid)->messages.back().replyDeleted);
    EXPECT_EQ(clientState.channels[cid].ack, live.back());  // the focused current channel is read

    clearMsgStores();
    chatHooks = {};
    composerState = {};
}
