/*
 * Turns the alpha channel of an image into a triangle mesh with texture coordinates. The
 * constructor loads the pixels once; a failed load leaves _data null, which buildPolygonInfo
 * checks before any work. It then cuts the asked rect to whole pixels and passes one point list
 * through tracing, simplifying, growing and triangulating, in that order. Tracing reads pixels
 * with y down but emits points relative to the rect with y up, divided by _scaleFactor. The
 * texture coordinate step undoes both, so it must be given the same rect.
 */
#include "engine/scene2d/sprites/AutoPolygon.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/textures/Texture2D.h"

#include <clipper.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace veved2d {

namespace autopolygon_detail {

// The first node that is not a hole, in the tree's own order.
const ClipperLib::PolyNode* firstOuterNode(const ClipperLib::PolyTree& tree)
{
    // GetFirst gives null for an empty tree, and so does this function. Further outer polygons are
    // ignored: a result that falls into several pieces keeps only the first.
    const ClipperLib::PolyNode* node = tree.GetFirst();
    while (node && node->IsHole())
        node = node->GetNext();
    return node;
}

} // namespace autopolygon_detail

AutoPolygon::AutoPolygon(const std::string& filename)
    : _filename(filename)
{
    _scaleFactor = Director::getInstance()->getContentScaleFactor();
    _image.adopt(new Image());
    if (!_image->initWithImageFile(filename)) {
        log("AUTOPOLYGON: cannot load the image %s", filename.c_str());
        return;
    }
    if (_image->getRenderFormat() != Texture2D::PixelFormat::RGBA8888) {
        log("AUTOPOLYGON: %s is not an RGBA8888 image", filename.c_str());
        return;
    }
    const long long width = _image->getWidth();
    const long long height = _image->getHeight();
    // Worked out in long long because a large image overflows 32 bits: 40000 x 40000 x 4 is
    // 6400000000 bytes.
    const long long needed = width * height * 4;
    if (width <= 0 || height <= 0 || !_image->getData() || _image->getDataLen() < needed) {
        log("AUTOPOLYGON: %s has %lld bytes of pixels, %lld x %lld needs %lld", filename.c_str(),
            static_cast<long long>(_image->getDataLen()), width, height, needed);
        return;
    }
    _width = static_cast<unsigned int>(width);
    _height = static_cast<unsigned int>(height);
    // Set last, once the checks have passed, so a non-null _data also means that _width and
    // _height fit the buffer. The pointer is borrowed from _image, which must stay alive as long
    // as it is used.
    _data = _image->getData();
}

// Defined here, where Image is a complete type; the header only forward-declares it.
AutoPolygon::~AutoPolygon()
{
}

PolygonInfo AutoPolygon::generatePolygon(const std::string& filename, const Rect& rect, float epsilon,
                                         float threshold)
{
    AutoPolygon autoPolygon(filename);
    return autoPolygon.buildPolygonInfo(rect, epsilon, threshold);
}

PolygonInfo AutoPolygon::buildPolygonInfo(const Rect& rect, float epsilon, float threshold)
{
    PolygonInfo info;
    if (!_data)
        return info;
    // A NaN would pass through the std::clamp calls of the later steps unchanged and reach the
    // casts to integers.
    if (!std::isfinite(epsilon) || !std::isfinite(threshold)) {
        log("AUTOPOLYGON: epsilon %f and threshold %f for %s must be numbers", epsilon, threshold,
            _filename.c_str());
        return info;
    }
    const Rect asked = pixelRect(rect);
    const float right = asked.origin.x + asked.size.width;
    const float top = asked.origin.y + asked.size.height;
    // Cut to the image, widened to whole pixels.
    const float x0 = std::max(0.0f, std::floor(asked.origin.x));
    const float y0 = std::max(0.0f, std::floor(asked.origin.y));
    const float x1 = std::min(static_cast<float>(_width), std::ceil(right));
    const float y1 = std::min(static_cast<float>(_height), std::ceil(top));
    // The isfinite tests are what catch a NaN rect: std::max(0.0f, NaN) gives 0 and
    // std::min(width, NaN) gives the width, so a NaN would otherwise pass as the full range.
    if (!std::isfinite(right) || !std::isfinite(top) || !(x1 > x0) || !(y1 > y0)) {
        log("AUTOPOLYGON: the rect (%f, %f, %f, %f) lies outside the %u x %u pixels of %s", asked.origin.x,
            asked.origin.y, asked.size.width, asked.size.height, _width, _height, _filename.c_str());
        return info;
    }
    // A pixel range from 10.3 to 15.5 becomes 10 to 16, so the width is 6; a left edge of -4
    // becomes 0.
    const Rect realRect(x0, y0, x1 - x0, y1 - y0);

    std::vector<Vec2> points = traceOutline(realRect, threshold);
    if (points.empty())
        return info;
    // Simplifying can leave dropped outline points up to epsilon outside the new edges. Growing by
    // the same epsilon afterwards makes room for them, which is why the order matters.
    points = simplifyOutline(points, realRect, epsilon);
    points = growOutline(points, realRect, epsilon);
    // Assigned directly rather than through setTriangles, which would clear the ownership flag: a
    // new PolygonInfo owns its arrays and frees them with delete[]. If triangulation fails, the
    // info still gets its rect and file name below.
    info.triangles = triangulateOutline(points);
    fillTexCoordsFromRect(realRect, info.triangles.verts, info.triangles.vertCount);
    info.setRect(realRect);
    info.setFilename(_filename);
    return info;
}

Rect AutoPolygon::pixelRect(const Rect& rect) const
{
    if (rect.equals(Rect::ZERO))
        return Rect(0.0f, 0.0f, static_cast<float>(_width), static_cast<float>(_height));
    return Rect(rect.origin.x * _scaleFactor, rect.origin.y * _scaleFactor, rect.size.width * _scaleFactor,
                rect.size.height * _scaleFactor);
}

bool AutoPolygon::isOpaque(unsigned int x, unsigned int y, float threshold) const
{
    // Byte 3 of each RGBA pixel is alpha, compared on the 0 to 255 scale and not as a fraction:
    // with the default threshold of 0.05, an alpha of 1 already counts. Nothing is range-checked
    // here, so callers pass only pixels inside the image.
    const size_t at = (static_cast<size_t>(y) * _width + x) * 4 + 3;
    return static_cast<float>(_data[at]) > threshold;
}

std::vector<Vec2> AutoPolygon::traceOutline(const Rect& rect, float threshold)
{
    if (!_data)
        return {};
    const Vec2 first = findFirstOpaquePixel(rect, threshold);
    // A found column is at most right - 1, so an x equal to the right edge can only mean that
    // nothing was found. For x 10 and width 6 that is 16 against at most 15.
    if (first.x >= rect.origin.x + rect.size.width) {
        log("AUTOPOLYGON: %s has no pixel above the threshold %f", _filename.c_str(), threshold);
        return {};
    }
    return walkContour(rect, first, threshold);
}

// The row + 1 makes the result a starting corner for walkContour: the found pixel is then the
// top-right one of the four around that corner, and the top-left one is not solid, as it would
// have been found first.
Vec2 AutoPolygon::findFirstOpaquePixel(const Rect& rect, float threshold)
{
    const auto x0 = static_cast<unsigned int>(rect.origin.x);
    const auto y0 = static_cast<unsigned int>(rect.origin.y);
    const auto x1 = static_cast<unsigned int>(rect.origin.x + rect.size.width);
    const auto y1 = static_cast<unsigned int>(rect.origin.y + rect.size.height);
    if (_data) {
        for (unsigned int row = y0; row < y1; ++row)
            for (unsigned int column = x0; column < x1; ++column)
                if (isOpaque(column, row, threshold))
                    return Vec2(static_cast<float>(column), static_cast<float>(row + 1));
    }
    return Vec2(static_cast<float>(x1), static_cast<float>(y1));
}

unsigned int AutoPolygon::squareValue(unsigned int x, unsigned int y, const Rect& rect, float threshold)
{
    if (!_data)
        return 0;
    // Only pixels of the rect shrunk by 2 are looked at, its edges included.
    const double left = rect.origin.x;
    const double bottom = rect.origin.y;
    const double right = left + rect.size.width - 2.0;
    const double top = bottom + rect.size.height - 2.0;
    auto solid = [&](unsigned int px, unsigned int py) {
        return px >= left && px <= right && py >= bottom && py <= top && isOpaque(px, py, threshold);
    };
    unsigned int value = 0;
    // At x = 0 or y = 0 the subtraction wraps to 4294967295, which fails the upper bound in solid,
    // so pixels beyond the image are empty and never read.
    if (solid(x - 1, y - 1))
        value += 1;
    if (solid(x, y - 1))
        value += 2;
    if (solid(x - 1, y))
        value += 4;
    if (solid(x, y))
        value += 8;
    return value;
}

// Moves along pixel corners, one per step, keeping solid pixels on the left of the direction of
// travel. For a lone pixel (3, 3) the start is (3, 4): case 2 goes right to (4, 4), case 1 up to
// (4, 3), case 4 left to (3, 3) and case 8 down to the start. With a 10 x 10 rect at the origin
// and scale 1 this gives (4, 6), (4, 7), (3, 7), (3, 6).
std::vector<Vec2> AutoPolygon::walkContour(const Rect& rect, const Vec2& start, float threshold)
{
    std::vector<Vec2> contour;
    std::vector<size_t> case9;
    std::vector<size_t> case6;
    const auto startX = static_cast<unsigned int>(start.x);
    const auto startY = static_cast<unsigned int>(start.y);
    unsigned int x = startX;
    unsigned int y = startY;
    int previousX = 0;
    int previousY = 0;
    // Four directions for each corner of the pixel grid, so a walk that never gets back to its
    // start still ends.
    const unsigned long long limit = 4ull * (static_cast<unsigned long long>(rect.size.width) + 1)
                                     * (static_cast<unsigned long long>(rect.size.height) + 1);
    unsigned long long steps = 0;
    // A saddle is passed once each way: the first visit is remembered.
    auto saddle = [](std::vector<size_t>& seen, size_t at) {
        auto found = std::find(seen.begin(), seen.end(), at);
        if (found != seen.end()) {
            seen.erase(found);
            return true;
        }
        seen.push_back(at);
        return false;
    };
    do {
        if (steps++ == limit) {
            log("AUTOPOLYGON: the outline of %s did not close after %llu steps", _filename.c_str(), limit);
            break;
        }
        int stepX = previousX;
        int stepY = previousY;
        // Unique per corner where it is used, since a saddle has a solid pixel in column x and x
        // is therefore below _width.
        const size_t at = x + static_cast<size_t>(y) * _width;
        switch (squareValue(x, y, rect, threshold)) {
        case 1:
        case 5:
        case 13:
            stepX = 0;
            stepY = -1;
            break;
        case 8:
        case 10:
        case 11:
            stepX = 0;
            stepY = 1;
            break;
        case 4:
        case 12:
        case 14:
            stepX = -1;
            stepY = 0;
            break;
        case 2:
        case 3:
        case 7:
            stepX = 1;
            stepY = 0;
            break;
        // Only the top-left and bottom-right pixels are solid, so the outline passes here twice:
        // first up along one pixel, later down along the other. Case 6 is the mirrored pair, first
        // right and then left.
        case 9:
            stepX = 0;
            stepY = saddle(case9, at) ? 1 : -1;
            break;
        case 6:
            stepX = saddle(case6, at) ? -1 : 1;
            stepY = 0;
            break;
        default: // 0 and 15 keep going
            break;
        }
        // Adding -1 as an unsigned value relies on wraparound: 5 + 4294967295 is 4.
        x += static_cast<unsigned int>(stepX);
        y += static_cast<unsigned int>(stepY);
        const Vec2 point(static_cast<float>((static_cast<double>(x) - rect.origin.x) / _scaleFactor),
                         static_cast<float>((rect.size.height - static_cast<double>(y) + rect.origin.y) / _scaleFactor));
        // Collinear runs collapse to their end point.
        if (stepX == previousX && stepY == previousY && !contour.empty())
            contour.back() = point;
        else
            contour.push_back(point);
        previousX = stepX;
        previousY = stepY;
    } while (x != startX || y != startY);
    return contour;
}

std::vector<Vec2> AutoPolygon::simplifyOutline(const std::vector<Vec2>& points, const Rect& rect, float epsilon)
{
    const size_t size = points.size();
    if (size < 3) {
        log("AUTOPOLYGON: cannot reduce points for %s that has less than 3 points in input, e: %f",
            _filename.c_str(), epsilon);
        return {};
    }
    if (size < 9) {
        log("AUTOPOLYGON: cannot reduce points for %s e: %f", _filename.c_str(), epsilon);
        return points;
    }
    // The tolerance is held to half the rect's shorter side in points: 100 x 40 pixels at scale 2
    // allow at most 10. The bounds swap for a negative limit because std::clamp needs them in
    // order.
    const float maxEp = std::min(rect.size.width, rect.size.height) / _scaleFactor / 2.0f;
    const float ep = maxEp < 0.0f ? std::clamp(epsilon, maxEp, 0.0f) : std::clamp(epsilon, 0.0f, maxEp);
    std::vector<Vec2> result = douglasPeucker(points, ep);
    if (result.size() >= 2) {
        const Vec2& first = result.front();
        const Vec2& last = result.back();
        // The reduction treats the outline as an open line and so keeps both ends, though they are
        // neighbours on the closed shape. A last point slightly above the first is merged into it;
        // its y must be read before pop_back.
        if (last.y > first.y && last.distance(first) < ep / 2.0f) {
            result.front().y = last.y;
            result.pop_back();
        }
    }
    return result;
}

std::vector<Vec2> AutoPolygon::douglasPeucker(const std::vector<Vec2>& points, float epsilon)
{
    if (points.size() < 3)
        return points;
    // The recursive split, run with a stack of ranges: a range keeps its
    // end points and, when it is too far from their line, its farthest
    // interior point, whose two halves are then reduced the same way.
    std::vector<char> kept(points.size(), 0);
    kept.front() = 1;
    kept.back() = 1;
    std::vector<std::pair<size_t, size_t>> ranges{{0, points.size() - 1}};
    while (!ranges.empty()) {
        const auto [first, last] = ranges.back();
        ranges.pop_back();
        if (last - first < 2)
            continue;
        float farthest = 0.0f;
        size_t index = first;
        for (size_t i = first + 1; i < last; ++i) {
            const float distance = distanceToLine(points[i], points[first], points[last]);
            if (distance > farthest) {
                farthest = distance;
                index = i;
            }
        }
        // With epsilon at least 0 this test passes only if index has moved off first, so both
        // halves are shorter and the loop ends. Marking points by index keeps the outline's order,
        // whichever range is handled first.
        if (farthest > epsilon) {
            kept[index] = 1;
            ranges.emplace_back(index, last);
            ranges.emplace_back(first, index);
        }
    }
    std::vector<Vec2> result;
    for (size_t i = 0; i < points.size(); ++i)
        if (kept[i])
            result.push_back(points[i]);
    return result;
}

float AutoPolygon::distanceToLine(const Vec2& point, const Vec2& start, const Vec2& end)
{
    if (start.x == end.x)
        return std::fabs(point.x - end.x);
    if (start.y == end.y)
        return std::fabs(point.y - end.y);
    // Vertical lines have returned above, so there is no division by zero. For the line (0, 0) to
    // (8, 6) and the point (0, 5), the slope is 0.75 and the distance 5 / 1.25 = 4.
    const float slope = (end.y - start.y) / (end.x - start.x);
    const float intercept = start.y - slope * start.x;
    return std::fabs(slope * point.x - point.y + intercept) / std::sqrt(slope * slope + 1.0f);
}

std::vector<Vec2> AutoPolygon::growOutline(const std::vector<Vec2>& points, const Rect& rect, float epsilon)
{
    if (points.size() < 3) {
        log("AUTOPOLYGON: cannot expand points for %s with less than 3 points, e: %f", _filename.c_str(), epsilon);
        return {};
    }
    using ClipperLib::cInt;
    // Clipper works on integers, so coordinates are held in tenths of a point and cut toward zero:
    // 12.34 becomes 123.
    ClipperLib::Path outline;
    outline.reserve(points.size());
    for (const Vec2& p : points)
        outline.emplace_back(static_cast<cInt>(p.x * 10), static_cast<cInt>(p.y * 10));
    // A margin wider than the rect's diagonal gives the clamped rect
    // whatever it is, so larger ones are cut before they overflow.
    const double reach = (static_cast<double>(rect.size.width) + rect.size.height) / _scaleFactor * 10.0 + 10.0;
    const double delta = std::clamp(static_cast<double>(epsilon) * 10.0, -reach, reach);
    const cInt clampWidth = static_cast<cInt>(rect.size.width / _scaleFactor * 10);
    const cInt clampHeight = static_cast<cInt>(rect.size.height / _scaleFactor * 10);
    const ClipperLib::Path clampRect{{0, 0}, {clampWidth, 0}, {clampWidth, clampHeight}, {0, clampHeight}};

    ClipperLib::PolyTree grown;
    ClipperLib::PolyTree clamped;
    const ClipperLib::PolyNode* outer = nullptr;
    try {
        // The miter limit of 2 stops sharp corners from growing into long spikes. The arc
        // tolerance matters only for round joins, which are not used here.
        ClipperLib::ClipperOffset offset(2.0, 0.25);
        offset.AddPath(outline, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        offset.Execute(grown, delta);
        outer = autopolygon_detail::firstOuterNode(grown);
        if (!outer) {
            log("AUTOPOLYGON: Clipper failed to expand the points");
            return points;
        }
        ClipperLib::Clipper clipper(ClipperLib::ioStrictlySimple);
        clipper.AddPath(outer->Contour, ClipperLib::ptSubject, true);
        clipper.AddPath(clampRect, ClipperLib::ptClip, true);
        clipper.Execute(ClipperLib::ctIntersection, clamped, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    } catch (const ClipperLib::clipperException& e) {
        log("AUTOPOLYGON: Clipper failed on the points of %s: %s", _filename.c_str(), e.what());
        // A null outer means the growing step threw, and the ungrown outline is still usable; a
        // failure while clamping gives an empty result.
        return outer ? std::vector<Vec2>() : points;
    }
    outer = autopolygon_detail::firstOuterNode(clamped);
    if (!outer) {
        log("AUTOPOLYGON: Clipper failed to clamp the points of %s to its rect", _filename.c_str());
        return {};
    }
    std::vector<Vec2> result;
    result.reserve(outer->Contour.size());
    for (const ClipperLib::IntPoint& p : outer->Contour)
        result.emplace_back(static_cast<float>(p.X / 10.0), static_cast<float>(p.Y / 10.0));
    return result;
}

void AutoPolygon::fillTexCoordsFromRect(const Rect& rect, PosColorTexVertex* verts, int count)
{
    if (!verts || !_data)
        return;
    const float width = static_cast<float>(_width);
    const float height = static_cast<float>(_height);
    for (int i = 0; i < count; ++i) {
        PosColorTexVertex& vertex = verts[i];
        // With scale 2, a rect at (10, 20) of 100 x 50 in a 200 x 100 image, the vertex (5, 5)
        // gets u = (10 + 10) / 200 = 0.1 and v = (70 - 10) / 100 = 0.6.
        vertex.texCoords.u = (_scaleFactor * vertex.vertices.x + rect.origin.x) / width;
        vertex.texCoords.v = (rect.origin.y + rect.size.height - _scaleFactor * vertex.vertices.y) / height;
    }
}

} // namespace veved2d
