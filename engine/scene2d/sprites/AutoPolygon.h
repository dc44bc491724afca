#pragma once

#include "engine/base/Retained.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Vec2.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/renderer/commands/TrianglesCommand.h"
#include "engine/scene2d/sprites/PolygonInfo.h"

#include <string>
#include <vector>

namespace veved2d {

class Image;

// Traces the opaque pixels of an image into a tight triangle mesh: marching
// squares, Ramer-Douglas-Peucker, an outward margin clamped to the image
// rectangle, a constrained Delaunay triangulation and texture coordinates.
// Every failure is a log line and an empty (or degraded) result.
class AutoPolygon {
public:
    // Loads the image; one that does not load, is not RGBA8888 or holds
    // fewer than width x height x 4 bytes is logged here and gives empty
    // results.
    explicit AutoPolygon(const std::string& filename);
    ~AutoPolygon();
    AutoPolygon(const AutoPolygon&) = delete;
    AutoPolygon& operator=(const AutoPolygon&) = delete;

    // The mesh of the file's opaque pixels inside rect (points; the zero
    // rect is the whole image). The result owns its arrays.
    static PolygonInfo generatePolygon(const std::string& filename, const Rect& rect = Rect::ZERO,
                                       float epsilon = 2.0f, float threshold = 0.05f);

    PolygonInfo buildPolygonInfo(const Rect& rect = Rect::ZERO, float epsilon = 2.0f, float threshold = 0.05f);

    // The rect in pixels: the zero rect gives the whole image.
    Rect pixelRect(const Rect& rect) const;

    // The steps below take a working rect in pixels that lies inside the
    // image with whole-pixel edges (buildPolygonInfo cuts it so).

    // The outline in points, y up, relative to the rect; empty when no
    // pixel is above the threshold.
    std::vector<Vec2> traceOutline(const Rect& rect, float threshold);
    // The first pixel above the threshold in row order, as (column, row + 1);
    // (rect right, rect bottom) when there is none.
    Vec2 findFirstOpaquePixel(const Rect& rect, float threshold);
    // The marching-squares case (0 to 15) of the cell whose bottom-right
    // pixel is (x, y).
    unsigned int squareValue(unsigned int x, unsigned int y, const Rect& rect, float threshold);
    // Walks the boundary from start until it is back there, or stops with
    // a log line after 4 x (w + 1) x (h + 1) steps.
    std::vector<Vec2> walkContour(const Rect& rect, const Vec2& start, float threshold);

    std::vector<Vec2> simplifyOutline(const std::vector<Vec2>& points, const Rect& rect, float epsilon);
    std::vector<Vec2> douglasPeucker(const std::vector<Vec2>& points, float epsilon);
    float distanceToLine(const Vec2& point, const Vec2& start, const Vec2& end);

    // Grows the outline by epsilon and clamps it to the rect.
    std::vector<Vec2> growOutline(const std::vector<Vec2>& points, const Rect& rect, float epsilon);

    // Triangles inside the closed outline, vertices shared by exact
    // position; the arrays are allocated with new[] and handed to the
    // caller. Empty when the outline has fewer than 3 points or cannot be
    // triangulated.
    TrianglesCommand::Triangles triangulateOutline(const std::vector<Vec2>& points);

    void fillTexCoordsFromRect(const Rect& rect, PosColorTexVertex* verts, int count);

    bool isLoaded() const { return _data != nullptr; }

private:
    bool isOpaque(unsigned int x, unsigned int y, float threshold) const;

    Retained<Image> _image;
    unsigned char* _data = nullptr;
    std::string _filename;
    unsigned int _width = 0;
    unsigned int _height = 0;
    float _scaleFactor = 1.0f;
};

} // namespace veved2d
