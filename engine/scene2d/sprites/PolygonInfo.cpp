/*
 * Holds a triangle mesh whose arrays are either owned or borrowed, with isVertsOwner deciding
 * whether they are freed. The setters release what was owned, clear the flag and store the
 * caller's pointers, so those arrays must outlive their use here. Copying goes the other way: even
 * a copy of a borrowed mesh gets arrays of its own. Quad meshes share one static index table.
 */
#include "engine/scene2d/sprites/PolygonInfo.h"

#include "engine/base/Log.h"
#include "engine/renderer/RenderTypes.h"

#include <algorithm>

namespace veved2d {

namespace polygoninfo_detail {

// Six indices per quad for nine quads: 4k, 4k+1, 4k+2, 4k+3, 4k+2, 4k+1.
struct QuadIndexTable {
    unsigned short indices[PolygonInfo::MAX_QUADS * 6];
    QuadIndexTable() { fillQuadIndices(indices, PolygonInfo::MAX_QUADS); }
};

// Built on the first call and shared by all quad meshes, so it must be neither changed nor deleted
// through the returned pointer.
unsigned short* quadIndices()
{
    static QuadIndexTable table;
    return table.indices;
}

} // namespace polygoninfo_detail

PolygonInfo::PolygonInfo() = default;

PolygonInfo::PolygonInfo(const PolygonInfo& other)
{
    copyFrom(other);
}

PolygonInfo& PolygonInfo::operator=(const PolygonInfo& other)
{
    // Without this test, self-assignment would free the arrays it is about to copy.
    if (this != &other) {
        releaseVertsAndIndices();
        copyFrom(other);
    }
    return *this;
}

PolygonInfo::~PolygonInfo()
{
    releaseVertsAndIndices();
}

// Overwrites the pointers without freeing them, so an owner has to release its arrays first.
void PolygonInfo::copyFrom(const PolygonInfo& other)
{
    filename = other.filename;
    rect = other.rect;
    isVertsOwner = true;
    const int vertCount = std::max(0, other.triangles.vertCount);
    const int indexCount = std::max(0, other.triangles.indexCount);
    triangles.vertCount = other.triangles.vertCount;
    triangles.indexCount = other.triangles.indexCount;
    triangles.verts = new PosColorTexVertex[vertCount];
    triangles.indices = new unsigned short[indexCount];
    // Counts survive a release, so a positive count does not prove that the array exists.
    if (other.triangles.verts)
        std::copy(other.triangles.verts, other.triangles.verts + vertCount, triangles.verts);
    if (other.triangles.indices)
        std::copy(other.triangles.indices, other.triangles.indices + indexCount, triangles.indices);
}

void PolygonInfo::setQuad(PosColorTexQuad* quad)
{
    releaseVertsAndIndices();
    isVertsOwner = false;
    triangles.verts = reinterpret_cast<PosColorTexVertex*>(quad);
    triangles.indices = polygoninfo_detail::quadIndices();
    triangles.vertCount = 4;
    triangles.indexCount = 6;
}

void PolygonInfo::setQuads(PosColorTexQuad* quads, int numberOfQuads)
{
    // Checked before the release, so a refused call leaves the current mesh as it was.
    if (numberOfQuads < 1 || numberOfQuads > MAX_QUADS) {
        log("PolygonInfo::setQuads: %d quads requested, the index table holds 1 to %d", numberOfQuads,
            MAX_QUADS);
        return;
    }
    releaseVertsAndIndices();
    isVertsOwner = false;
    triangles.verts = reinterpret_cast<PosColorTexVertex*>(quads);
    triangles.indices = polygoninfo_detail::quadIndices();
    triangles.vertCount = 4 * numberOfQuads;
    triangles.indexCount = 6 * numberOfQuads;
}

void PolygonInfo::setTriangles(const TrianglesCommand::Triangles& other)
{
    releaseVertsAndIndices();
    isVertsOwner = false;
    triangles = other;
}

void PolygonInfo::releaseVertsAndIndices()
{
    // The pointers are set to null, so a second release does nothing. Borrowed pointers are left
    // as they are.
    if (isVertsOwner) {
        delete[] triangles.verts;
        triangles.verts = nullptr;
        delete[] triangles.indices;
        triangles.indices = nullptr;
    }
}

unsigned int PolygonInfo::getVertCount() const
{
    return static_cast<unsigned int>(triangles.vertCount);
}

unsigned int PolygonInfo::getTrianglesCount() const
{
    return static_cast<unsigned int>(triangles.indexCount) / 3u;
}

float PolygonInfo::getArea() const
{
    float area = 0.0f;
    if (triangles.indexCount <= 0 || !triangles.verts || !triangles.indices)
        return area;
    // An incomplete last triple is skipped: 7 indices give the triangles at 0 and 3.
    for (int i = 0; i + 2 < triangles.indexCount; i += 3) {
        const Vec3& a = triangles.verts[triangles.indices[i]].vertices;
        const Vec3& b = triangles.verts[triangles.indices[i + 1]].vertices;
        const Vec3& c = triangles.verts[triangles.indices[i + 2]].vertices;
        // For (0, 0), (4, 0), (0, 3) this adds 4 * 3 / 2 = 6; the reverse order adds -6, so mixed
        // windings cancel out.
        area += (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y)) / 2.0f;
    }
    return area;
}

} // namespace veved2d
