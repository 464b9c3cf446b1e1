// PNG pictures decoded without the system's codecs (the robot-check picture on the sign-in
// screen would otherwise load the whole imaging stack for one small image).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

struct DecodedPixels {
    int width = 0, height = 0;
    std::vector<uint32_t> bgra;  // 0xAARRGGBB per pixel, straight alpha, rows top down
};

// False when the bytes are not a PNG the image gate accepts, or do not decode.
bool decodePng(std::string_view bytes, DecodedPixels& out);
