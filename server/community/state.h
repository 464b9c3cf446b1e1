// What the community part keeps between packets.
#pragma once

#include <cstdint>
#include <vector>

struct Community {
    // Users whose set of connections changed; their presence is sent out after the current
    // packet or on the next tick, never from inside a fan-out.
    std::vector<int64_t> presenceDirty;
};
