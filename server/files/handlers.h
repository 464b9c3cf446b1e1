// Packet handlers of uploads and downloads.
#pragma once

struct Server;
struct Conn;
struct Pkt;

// upload.cpp
void onUploadBegin(Server& s, Conn& c, const Pkt& p);
void onUploadChunk(Server& s, Conn& c, const Pkt& p);
void onUploadAbort(Server& s, Conn& c, const Pkt& p);
// download.cpp
void onFileGet(Server& s, Conn& c, const Pkt& p);
