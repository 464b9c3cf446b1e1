// Streaming reader of the WebSocket frames a client sends. Payloads are unmasked and handed
// on as they arrive, so a large frame never sits whole in memory: what is held at any time is
// one frame header and at most one control payload (125 bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Close codes sent when the reader gives up.
constexpr uint16_t kWsCloseNormal = 1000;
constexpr uint16_t kWsCloseProtocol = 1002;
constexpr uint16_t kWsCloseTooBig = 1009;

struct WsReader {
    // Current frame.
    unsigned char head[14] = {};
    size_t have = 0;        // header bytes seen
    bool inPayload = false;
    int opcode = 0;
    uint64_t left = 0;      // payload bytes still to come
    uint64_t done = 0;      // payload bytes already read (the mask position)

    // After Control: the opcode (8, 9 or 10) and payload of a complete control frame.
    int controlOpcode = 0;
    std::string control;

    // After Bad.
    std::string error;
    uint16_t closeCode = kWsCloseProtocol;
};

enum class WsStep { NeedMore, Control, Bad };

// Reads frames from `in`, advancing it. Payload bytes of data frames (opcodes 0, 1 and 2) are
// appended to `data` unmasked; frames with other unknown opcodes are skipped. Stops after a
// complete control frame (Control), on a frame breaking the rules (Bad: unmasked, reserved
// bits set, a control frame fragmented or above 125 bytes, a payload above 64 MiB), or when
// `in` is used up (NeedMore). After Bad nothing more may be read.
WsStep wsRead(WsReader& r, std::string_view& in, std::string& data);
