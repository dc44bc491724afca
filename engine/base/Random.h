#pragma once

#include <random>

namespace veved2d {

// The process-wide Mersenne-Twister engine, seeded once from the platform's
// random device on first use. Tests may reseed it.
std::mt19937& getRandomEngine();

} // namespace veved2d
