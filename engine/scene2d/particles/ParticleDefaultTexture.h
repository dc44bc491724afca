#pragma once

// The built-in effects' default texture: a 32 x 32 white RGBA PNG with a
// soft round alpha spot, generated at build time by tools/particle-texture.

namespace veved2d {
namespace particle_texture {

extern const unsigned char firePngData[];
extern const unsigned int firePngSize;

// The texture cache key of the default texture.
constexpr const char* kFirePngKey = "/__firePngData";

} // namespace particle_texture
} // namespace veved2d
