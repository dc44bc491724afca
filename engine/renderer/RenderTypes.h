#pragma once

#include "engine/base/math/Color.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"

#include <cstdint>

namespace veved2d {

// A pair of GL blend factors; GL_ONE / GL_ZERO means blending off.
struct BlendFunc {
    uint32_t src;
    uint32_t dst;

    bool operator==(const BlendFunc& other) const { return src == other.src && dst == other.dst; }
    bool operator!=(const BlendFunc& other) const { return !(*this == other); }
    bool operator<(const BlendFunc& other) const
    {
        return src < other.src || (src == other.src && dst < other.dst);
    }
};

// A texture coordinate.
struct Tex2F {
    float u = 0.0f;
    float v = 0.0f;
};

// The 24-byte 2D vertex: position at 0, colour at 12, texture coordinate
// at 16. Default-constructed with every field zero.
struct PosColorTexVertex {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};
static_assert(sizeof(PosColorTexVertex) == 24, "PosColorTexVertex must stay 24 bytes");

// The 20-byte 2D vertex: position x, y at 0, colour at 8, texture
// coordinate at 12.
struct Pos2ColorTexVertex {
    Vec2 vertices;
    Color4B colors;
    Tex2F texCoords;
};
static_assert(sizeof(Pos2ColorTexVertex) == 20, "Pos2ColorTexVertex must stay 20 bytes");

// Four vertices: top-left, bottom-left, top-right, bottom-right.
struct PosColorTexQuad {
    PosColorTexVertex tl;
    PosColorTexVertex bl;
    PosColorTexVertex tr;
    PosColorTexVertex br;
};

// 16-bit indices reach 65,536 vertices: the quads of one index range. Past
// it fillQuadIndices starts over, so longer runs draw range by range with
// the vertex pointers moved to each range's first quad.
constexpr long QUADS_PER_INDEX_RANGE = 65536 / 4;

// Two triangles per quad of four vertices: 4k, 4k+1, 4k+2, 4k+3, 4k+2, 4k+1,
// for quads 0 to quadCount - 1 (indices wrap past 16 bits as they must).
inline void fillQuadIndices(unsigned short* out, long quadCount)
{
    for (long k = 0; k < quadCount; ++k) {
        const auto base = static_cast<unsigned short>(4 * k);
        unsigned short* at = out + 6 * k;
        at[0] = base;
        at[1] = static_cast<unsigned short>(base + 1);
        at[2] = static_cast<unsigned short>(base + 2);
        at[3] = static_cast<unsigned short>(base + 3);
        at[4] = static_cast<unsigned short>(base + 2);
        at[5] = static_cast<unsigned short>(base + 1);
    }
}

} // namespace veved2d
