/*
 * Callers all draw from one function-local static, advancing a shared sequence.
 */
#include "engine/base/Random.h"

namespace veved2d {

std::mt19937& getRandomEngine()
{
    static std::mt19937 engine(std::random_device{}());
    return engine;
}

} // namespace veved2d
