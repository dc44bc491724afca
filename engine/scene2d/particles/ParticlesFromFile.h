#pragma once

#include "engine/base/Log.h"

namespace veved2d {

// A particle count read from a file goes to an allocation of that many
// quads: counts above this are cut to it, with a log line.
constexpr int kMostParticlesFromFile = 10000;

inline int particlesFromFile(int count, const char* who)
{
    if (count <= kMostParticlesFromFile)
        return count;
    log("%s: %d particles asked, %d given", who, count, kMostParticlesFromFile);
    return kMostParticlesFromFile;
}

} // namespace veved2d
