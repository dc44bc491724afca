#pragma once

#include <cstdint>

namespace veved2d {

// The GL state that the engine last set, so that repeated settings issue
// no GL call. Main thread only.
namespace GLStateCache {

// Resets the director's matrix stacks and forgets every cached state.
void invalidateStateCache();

// The next draw uploads the projection matrix again.
void markProjectionMatrixDirty();

// Sets the blend factors when they differ from the cached pair.
void blendFunc(uint32_t sfactor, uint32_t dfactor);

} // namespace GLStateCache

} // namespace veved2d
