// Packet handlers of messages, and the message part's hooks for the rest of the server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Server;
struct Conn;
struct Pkt;
struct GuildView;
struct Db;

// send.cpp
void onMsgSend(Server& s, Conn& c, const Pkt& p);
void onTyping(Server& s, Conn& c, const Pkt& p);
// change.cpp
void onMsgEdit(Server& s, Conn& c, const Pkt& p);
void onMsgDelete(Server& s, Conn& c, const Pkt& p);
void onPin(Server& s, Conn& c, const Pkt& p);
// read.cpp
void onHistory(Server& s, Conn& c, const Pkt& p);
void onPinsGet(Server& s, Conn& c, const Pkt& p);
void onAck(Server& s, Conn& c, const Pkt& p);

// start.cpp: the newest stored id and the send limit, before the first connection.
void startMessages(Server& s);

// notices.cpp: after a server changed (any of members, roles, channels, bans), the kept
// viewers are rebuilt, and when one member joined or left (also by kick or ban) the join or
// leave notice is posted when the server has it switched on. A change that adds or removes
// many members at once (a server made official) posts none.
void messagesAfterGuildChange(Server& s, const GuildView* before, const GuildView* after);

// export_text.cpp: the account's messages for its data export, at most `maxBytes` of text.
std::string exportMessages(Db& db, int64_t uid, size_t maxBytes);
