#pragma once

#include <cstdint>

namespace veved2d {

// min + u * (max - min), u in [0, 1) from one 32-bit draw of getRandomEngine.
float randomRange(float min, float max);

// A whole number from first to last (either order), both included.
uint16_t randomWholeBetween(uint16_t first, uint16_t last);

// rand() / RAND_MAX * 2 - 1, in [-1, 1].
float randomFloatMinus1To1();

} // namespace veved2d
