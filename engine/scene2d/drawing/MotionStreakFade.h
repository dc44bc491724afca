#pragma once

// The fading step of the motion streaks, 2D and 3D.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace veved2d {
namespace motionstreak {

// The alpha byte of a point's remaining life (1 when it was recorded).
inline std::uint8_t fadeAlpha(float life)
{
    return static_cast<std::uint8_t>(std::min(1.0f, life) * 255.0f);
}

// Ages the count recorded points by delta x fadeDelta, drops those whose
// life is over and moves the living ones down in order. A fade of 0 over a
// frame of no time ages nothing. moveDown(to, from) moves the point's own
// data (its life is moved here); shade(to, alpha) sets its vertex alphas.
// Returns the new count.
template <class MoveDown, class Shade>
std::uint32_t fadeAndCompact(float* lives, std::uint32_t count, float delta, float fadeDelta, MoveDown&& moveDown,
                             Shade&& shade)
{
    float age = delta * fadeDelta;
    if (std::isnan(age))
        age = 0.0f;
    std::uint32_t removed = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        lives[i] -= age;
        // A life that is no number is over too.
        if (!(lives[i] > 0.0f)) {
            ++removed;
            continue;
        }
        const std::uint32_t to = i - removed;
        if (removed > 0) {
            lives[to] = lives[i];
            moveDown(to, i);
        }
        shade(to, fadeAlpha(lives[to]));
    }
    return count - removed;
}

} // namespace motionstreak
} // namespace veved2d
