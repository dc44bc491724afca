/*
 * Gives the drawing calls of DrawPrimitives a second set of names as free functions. A call passes
 * straight through with its arguments in the same order; nothing is checked, converted or stored
 * here, so argument rules, drawing state and call order are those of DrawPrimitives.
 */
#include "engine/base/legacy/DeprecatedDraw.h"

#include "engine/scene2d/drawing/DrawPrimitives.h"

namespace veved2d {

void ccDrawInit()
{
    DrawPrimitives::init();
}

void ccDrawFree()
{
    DrawPrimitives::free();
}

void ccDrawPoint(const Vec2& point)
{
    DrawPrimitives::drawPoint(point);
}

void ccDrawPoints(const Vec2* points, unsigned int numberOfPoints)
{
    // The count is not compared with the array, so the caller must supply at least that many
    // points.
    DrawPrimitives::drawPoints(points, numberOfPoints);
}

void ccDrawLine(const Vec2& origin, const Vec2& destination)
{
    DrawPrimitives::drawLine(origin, destination);
}

void ccDrawRect(const Vec2& origin, const Vec2& destination)
{
    DrawPrimitives::drawRect(origin, destination);
}

void ccDrawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    DrawPrimitives::drawSolidRect(origin, destination, color);
}

void ccDrawPoly(const Vec2* points, unsigned int numberOfPoints, bool closePolygon)
{
    DrawPrimitives::drawPoly(points, numberOfPoints, closePolygon);
}

void ccDrawSolidPoly(const Vec2* points, unsigned int numberOfPoints, const Color4F& color)
{
    DrawPrimitives::drawSolidPoly(points, numberOfPoints, color);
}

void ccDrawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                  float scaleX, float scaleY)
{
    // The scaled and unscaled forms stay separate calls, so the scale used without scaleX and
    // scaleY is decided by DrawPrimitives.
    DrawPrimitives::drawCircle(center, radius, angle, segments, drawLineToCenter, scaleX, scaleY);
}

void ccDrawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter)
{
    DrawPrimitives::drawCircle(center, radius, angle, segments, drawLineToCenter);
}

void ccDrawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                       float scaleY)
{
    DrawPrimitives::drawSolidCircle(center, radius, angle, segments, scaleX, scaleY);
}

void ccDrawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments)
{
    // As with ccDrawCircle, no scale is filled in here.
    DrawPrimitives::drawSolidCircle(center, radius, angle, segments);
}

void ccDrawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments)
{
    DrawPrimitives::drawQuadBezier(origin, control, destination, segments);
}

void ccDrawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                       unsigned int segments)
{
    DrawPrimitives::drawCubicBezier(origin, control1, control2, destination, segments);
}

void ccDrawCatmullRom(PointArray* points, unsigned int segments)
{
    // The pointer is handed on as it is; this function neither keeps nor releases the array.
    DrawPrimitives::drawCatmullRom(points, segments);
}

void ccDrawCardinalSpline(PointArray* config, float tension, unsigned int segments)
{
    DrawPrimitives::drawCardinalSpline(config, tension, segments);
}

void ccDrawColor4B(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    // Bytes are passed as bytes; scaling to the float range is not done here.
    DrawPrimitives::drawColor4B(r, g, b, a);
}

void ccDrawColor4F(float r, float g, float b, float a)
{
    DrawPrimitives::drawColor4F(r, g, b, a);
}

void ccPointSize(float pointSize)
{
    DrawPrimitives::setPointSize(pointSize);
}

} // namespace veved2d
