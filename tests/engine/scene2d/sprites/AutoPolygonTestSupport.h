#pragma once

// Images for the polygon-tracing tests: masks of opaque red pixels on
// transparent ones, saved as RGBA PNGs, and checks on a traced mesh.

#include "engine/platform/ImageTestSupport.h"
#include "engine/scene2d/sprites/PolygonInfo.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>

namespace autopolygontest {

using Mask = std::function<bool(int column, int row)>;

inline imagetest::Bytes maskPixels(int width, int height, const Mask& opaque)
{
    imagetest::Bytes rgba(static_cast<size_t>(width) * height * 4, 0);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            if (!opaque(column, row))
                continue;
            unsigned char* p = &rgba[(static_cast<size_t>(row) * width + column) * 4];
            p[0] = 255;
            p[3] = 255;
        }
    }
    return rgba;
}

inline std::string writeMaskPNG(const testsupport::TempDir& dir, const std::string& name, int width, int height,
                                const Mask& opaque)
{
    const imagetest::Bytes png = imagetest::encodeRGBAPNG(width, height, maskPixels(width, height, opaque));
    return dir.write(name, std::string(png.begin(), png.end()));
}

inline Mask disc(float cx, float cy, float radius)
{
    return [=](int c, int r) { return std::hypot(c + 0.5f - cx, r + 0.5f - cy) <= radius; };
}

inline Mask ring(float cx, float cy, float inner, float outer)
{
    return [=](int c, int r) {
        const float d = std::hypot(c + 0.5f - cx, r + 0.5f - cy);
        return d <= outer && d >= inner;
    };
}

// Columns and rows x0..x1, y0..y1 (inclusive).
inline Mask box(int x0, int y0, int x1, int y1)
{
    return [=](int c, int r) { return c >= x0 && c <= x1 && r >= y0 && r <= y1; };
}

inline Mask either(Mask a, Mask b)
{
    return [=](int c, int r) { return a(c, r) || b(c, r); };
}

// Whether p lies in a triangle of the mesh (edges included, with a little
// slack for the float corners).
inline bool meshCovers(const veved2d::PolygonInfo& info, float x, float y)
{
    const auto& t = info.triangles;
    for (int i = 0; i + 2 < t.indexCount; i += 3) {
        const veved2d::Vec3& a = t.verts[t.indices[i]].vertices;
        const veved2d::Vec3& b = t.verts[t.indices[i + 1]].vertices;
        const veved2d::Vec3& c = t.verts[t.indices[i + 2]].vertices;
        const float d1 = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        const float d2 = (c.x - b.x) * (y - b.y) - (c.y - b.y) * (x - b.x);
        const float d3 = (a.x - c.x) * (y - c.y) - (a.y - c.y) * (x - c.x);
        const float slack = 1e-3f;
        const bool negative = d1 < -slack || d2 < -slack || d3 < -slack;
        const bool positive = d1 > slack || d2 > slack || d3 > slack;
        if (!(negative && positive))
            return true;
    }
    return false;
}

// Indices name vertices, corners are shared (no two vertices at one
// position) and every vertex is used.
inline void expectWellFormedMesh(const veved2d::PolygonInfo& info)
{
    const auto& t = info.triangles;
    ASSERT_GT(t.vertCount, 0);
    ASSERT_NE(t.verts, nullptr);
    ASSERT_NE(t.indices, nullptr);
    EXPECT_EQ(t.indexCount % 3, 0);
    std::set<int> used;
    for (int i = 0; i < t.indexCount; ++i) {
        ASSERT_LT(t.indices[i], t.vertCount) << "index " << i;
        used.insert(t.indices[i]);
    }
    EXPECT_EQ(static_cast<int>(used.size()), t.vertCount);
    std::set<std::pair<float, float>> positions;
    for (int i = 0; i < t.vertCount; ++i)
        positions.emplace(t.verts[i].vertices.x, t.verts[i].vertices.y);
    EXPECT_EQ(static_cast<int>(positions.size()), t.vertCount) << "a position is held by two vertices";
}

} // namespace autopolygontest
