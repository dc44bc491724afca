#include "engine/scene3d/particles/system/PURandom.h"

#include "engine/base/Random.h"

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

float randomFloatMinus1To1()
{
    return static_cast<float>(static_cast<double>(std::rand()) / static_cast<double>(RAND_MAX)) * 2.0f - 1.0f;
}

} // namespace veved2d
