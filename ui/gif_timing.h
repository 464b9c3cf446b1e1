// The timing of animated GIFs: frame delays from the file's delay property and the frame to show
// at a given time.
#pragma once

#include <cstdint>
#include <vector>

// Delays in ms for `frames` frames from the raw delays (hundredths of a second, as stored in the
// file; `raw` may be shorter than the frame count). Missing delays and those under 20 ms become
// 100 ms, as browsers play them.
std::vector<uint32_t> gifDelays(const std::vector<uint32_t>& raw, uint32_t frames);

// The sum of the delays (saturating).
uint32_t gifTotal(const std::vector<uint32_t>& delays);

// The frame shown `t` ms into the loop: the first i with t < delays[i] after subtracting the
// delays before it; the last frame when t runs past the others. t is taken modulo the total.
uint32_t gifFrameAt(const std::vector<uint32_t>& delays, uint64_t t);
