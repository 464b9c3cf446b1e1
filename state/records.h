// Entity records: "k" names the kind ("u", "g", "c", "r", "m", "f", "v"), the other keys the
// fields. Each record is a complete snapshot of one entity.
#pragma once

#include "net/pkt.h"

// Creates the entity when new, then overwrites every field of its kind (absent keys read as
// empty or 0). Unknown kinds, and records without their id, are ignored.
void applyRecord(const Pkt::Record& r);

// One record of a "remove" packet.
void removeRecord(const Pkt::Record& r);

// A "guild" packet: record 0 names the server, the rest are all of its entities.
void replaceGuild(const Pkt& p);
