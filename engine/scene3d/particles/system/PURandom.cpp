#include "engine/scene3d/particles/system/PURandom.h"

#include "engine/base/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace veved2d {

float randomRange(float min, float max)
{
    const double draw = static_cast<double>(getRandomEngine()()) / 4294967296.0;
    float u = static_cast<float>(draw);
    // The largest draws round up to 1 as floats.
    if (u >= 1.0f)
        u = std::nextafter(1.0f, 0.0f);
    return min + u * (max - min);
}

uint16_t randomWholeBetween(uint16_t first, uint16_t last)
{
    const float low = first < last ? first : last;
    const float high = first < last ? last : first;
    // high + 0.999 rounds up to high + 1 near 65535: clamped before the cast.
    const float drawn = randomRange(low, high + 0.999f);
    return static_cast<uint16_t>(std::max(low, std::min(drawn, high)));
}

float randomFloatMinus1To1()
{
    return static_cast<float>(static_cast<double>(std::rand()) / static_cast<double>(RAND_MAX)) * 2.0f - 1.0f;
}

} // namespace veved2d
