// Every packet from the server, except voice audio and screen frames, arrives here on the
// user-interface thread, in order. Unknown types are dropped.
#pragma once

#include <optional>

#include "net/pkt.h"

void dispatchPacket(const Pkt& p);

// Handlers with more than a few lines, in their own files.
void handleReady(const Pkt& p);
void handleOk(const Pkt& p);
void handleError(const Pkt& p);
// "file_data", "file_err", "upload_ready" and "upload_done".
void handleFileData(const Pkt& p);
void handleFileErr(const Pkt& p);
void handleUploadReady(const Pkt& p);
void handleUploadDone(const Pkt& p);
// "msg", "msg_update", "msg_del", "history", "pins" and "invite_info".
void handleMessageEvent(const Pkt& p);

// The "presence" a "ready" sends to put the status back to "dnd" while in Game Mode.
std::optional<Pkt> gameModePresence();
