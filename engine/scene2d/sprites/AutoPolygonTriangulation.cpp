// The triangulation step of AutoPolygon, alone in this file (and outside
// the unity batch) so that the triangulation library's headers are read
// by nothing else.

#include "engine/scene2d/sprites/AutoPolygon.h"

#include "engine/base/Log.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <unordered_map>

namespace veved2d {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;

// How many constrained edges separate a face from the unbounded one:
// odd means inside the outline.
struct FaceNesting {
    int level = -1;
};

using VertexBase = CGAL::Triangulation_vertex_base_2<Kernel>;
using FaceBase =
    CGAL::Constrained_triangulation_face_base_2<Kernel, CGAL::Triangulation_face_base_with_info_2<FaceNesting, Kernel>>;
using DataStructure = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
// Crossing constraints (an outline that touches itself) are split at their
// crossing instead of refused.
using OutlineTriangulation =
    CGAL::Constrained_Delaunay_triangulation_2<Kernel, DataStructure, CGAL::Exact_predicates_tag>;
using FaceHandle = OutlineTriangulation::Face_handle;

// Gives every face reachable from start without crossing a constraint the
// level; the constrained edges met on the way are queued for the next one.
void floodNesting(const OutlineTriangulation& cdt, FaceHandle start, int level,
                  std::deque<OutlineTriangulation::Edge>& border)
{
    std::deque<FaceHandle> queue{start};
    while (!queue.empty()) {
        FaceHandle face = queue.front();
        queue.pop_front();
        if (face->info().level != -1)
            continue;
        face->info().level = level;
        for (int i = 0; i < 3; ++i) {
            FaceHandle next = face->neighbor(i);
            if (next->info().level != -1)
                continue;
            if (cdt.is_constrained(OutlineTriangulation::Edge(face, i)))
                border.emplace_back(face, i);
            else
                queue.push_back(next);
        }
    }
}

void markNesting(const OutlineTriangulation& cdt)
{
    std::deque<OutlineTriangulation::Edge> border;
    floodNesting(cdt, cdt.infinite_face(), 0, border);
    while (!border.empty()) {
        const OutlineTriangulation::Edge edge = border.front();
        border.pop_front();
        FaceHandle across = edge.first->neighbor(edge.second);
        if (across->info().level == -1)
            floodNesting(cdt, across, edge.first->info().level + 1, border);
    }
}

// Exact float position as a key; -0 and +0 are the same position.
uint64_t positionKey(float x, float y)
{
    x += 0.0f;
    y += 0.0f;
    uint32_t bx;
    uint32_t by;
    std::memcpy(&bx, &x, sizeof bx);
    std::memcpy(&by, &y, sizeof by);
    return (static_cast<uint64_t>(bx) << 32) | by;
}

} // namespace

TrianglesCommand::Triangles AutoPolygon::triangulateOutline(const std::vector<Vec2>& points)
{
    TrianglesCommand::Triangles triangles;
    if (points.size() < 3) {
        log("AUTOPOLYGON: cannot triangulate %s with less than 3 points", _filename.c_str());
        return triangles;
    }
    std::vector<PosColorTexVertex> verts;
    std::vector<unsigned short> indices;
    try {
        // Crossings are computed inexactly; they stay inside the outline's
        // bounds.
        const auto [left, right] = std::minmax_element(
            points.begin(), points.end(), [](const Vec2& a, const Vec2& b) { return a.x < b.x; });
        const auto [low, high] = std::minmax_element(
            points.begin(), points.end(), [](const Vec2& a, const Vec2& b) { return a.y < b.y; });
        OutlineTriangulation cdt;
        std::vector<OutlineTriangulation::Vertex_handle> corners;
        corners.reserve(points.size());
        for (const Vec2& p : points)
            corners.push_back(cdt.insert(Kernel::Point_2(p.x, p.y)));
        for (size_t i = 0; i < corners.size(); ++i) {
            const auto& from = corners[i];
            const auto& to = corners[(i + 1) % corners.size()];
            if (from != to)
                cdt.insert_constraint(from, to);
        }
        // Collinear corners make no face.
        if (cdt.dimension() != 2) {
            log("AUTOPOLYGON: the outline of %s encloses no triangle", _filename.c_str());
            return triangles;
        }
        markNesting(cdt);

        // Corners are shared by exact position; the map only speeds up the
        // search.
        std::unordered_map<uint64_t, unsigned short> known;
        for (auto face = cdt.finite_faces_begin(); face != cdt.finite_faces_end(); ++face) {
            if (face->info().level % 2 != 1)
                continue;
            for (int corner = 0; corner < 3; ++corner) {
                const Kernel::Point_2& p = face->vertex(corner)->point();
                const float x = std::clamp(static_cast<float>(p.x()), left->x, right->x);
                const float y = std::clamp(static_cast<float>(p.y()), low->y, high->y);
                const uint64_t key = positionKey(x, y);
                auto found = known.find(key);
                if (found != known.end()) {
                    indices.push_back(found->second);
                    continue;
                }
                if (verts.size() > std::numeric_limits<unsigned short>::max()) {
                    log("AUTOPOLYGON: the mesh of %s needs more than %d vertices", _filename.c_str(),
                        std::numeric_limits<unsigned short>::max() + 1);
                    return triangles;
                }
                PosColorTexVertex vertex;
                vertex.vertices = Vec3(x, y, 0.0f);
                vertex.colors = Color4B(255, 255, 255, 255);
                const auto index = static_cast<unsigned short>(verts.size());
                verts.push_back(vertex);
                known.emplace(key, index);
                indices.push_back(index);
            }
        }
    } catch (const std::exception& e) {
        log("AUTOPOLYGON: cannot triangulate %s: %s", _filename.c_str(), e.what());
        return triangles;
    }
    if (indices.empty()) {
        log("AUTOPOLYGON: the outline of %s encloses no triangle", _filename.c_str());
        return triangles;
    }
    triangles.verts = new PosColorTexVertex[verts.size()];
    std::copy(verts.begin(), verts.end(), triangles.verts);
    triangles.indices = new unsigned short[indices.size()];
    std::copy(indices.begin(), indices.end(), triangles.indices);
    triangles.vertCount = static_cast<int>(verts.size());
    triangles.indexCount = static_cast<int>(indices.size());
    return triangles;
}

} // namespace veved2d
