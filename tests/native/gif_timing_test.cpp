// Frame delays and the frame shown at a time for animated GIFs.
#include <gtest/gtest.h>

#include "ui/gif_timing.h"

namespace {

using Delays = std::vector<uint32_t>;

TEST(GifTiming, DelaysFromTheFile) {
    const struct { Delays raw; uint32_t frames; Delays ms; } cases[] = {
        {{0, 0}, 2, {100, 100}},        // no delay: 100 ms
        {{10, 50}, 2, {100, 500}},      // hundredths of a second
        {{1, 2, 3}, 3, {100, 20, 30}},  // under 20 ms: 100 ms
        {{7}, 3, {70, 100, 100}},       // missing delays
        {{5, 5, 5}, 2, {50, 50}},       // extra ones are ignored
        {{0xFFFFFFFF}, 1, {0xFFFFFFFF / 2}},
    };
    for (const auto& c : cases) EXPECT_EQ(gifDelays(c.raw, c.frames), c.ms);
    EXPECT_EQ(gifTotal({100, 500}), 600u);
    EXPECT_EQ(gifTotal({0xFFFFFFFF, 0xFFFFFFFF}), 0xFFFFFFFFu);
}

TEST(GifTiming, FrameForTime) {
    const Delays d{100, 500};
    const struct { uint64_t t; uint32_t frame; } cases[] = {
        {0, 0}, {99, 0}, {100, 1}, {599, 1}, {600, 0}, {650, 0}, {700, 1}, {600ull * 1000000 + 150, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(gifFrameAt(d, c.t), c.frame) << c.t;
    EXPECT_EQ(gifFrameAt({100, 100, 100}, 250), 2u);
    EXPECT_EQ(gifFrameAt({}, 5), 0u);
    EXPECT_EQ(gifFrameAt({0, 0}, 5), 0u);
}

}  // namespace
