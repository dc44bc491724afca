/*
 * Converts poses, held as position, skews in radians and scales, to 2D matrices and back. The
 * parent conversions go through reexpress, which builds both matrices, combines them and
 * decomposes the result into the node. nodeConcat and nodeSub work on the plain fields instead and
 * involve no matrix. The remaining helpers compute points on curves and test points against
 * sprites.
 */
#include "engine/editor-support/studio/armature/TransformHelper.h"

#include "engine/editor-support/studio/armature/ArmatureDatas.h"
#include "engine/scene2d/sprites/Sprite.h"

#include <cmath>

namespace vevedstudio {

namespace {

constexpr float kHalfPi = 1.5707964f;

struct MatrixEntries {
    float a, b, c, d;
};

// The entries map (x, y) to (a*x + c*y, b*x + d*y). Opposite skews are a pure rotation and need
// one sine and cosine. With unit scales, skewX of half pi and skewY of minus half pi give a = 0, b
// = -1, c = 1 and d = 0, a clockwise quarter turn.
MatrixEntries entriesOf(const BaseData& node)
{
    MatrixEntries e;
    if (node.skewX == -node.skewY) {
        const float sine = std::sin(node.skewX);
        const float cosine = std::cos(node.skewX);
        e.a = static_cast<float>(static_cast<double>(node.scaleX) * cosine);
        e.b = static_cast<float>(static_cast<double>(node.scaleX) * -sine);
        e.c = static_cast<float>(static_cast<double>(node.scaleY) * sine);
        e.d = static_cast<float>(static_cast<double>(node.scaleY) * cosine);
    } else {
        e.a = node.scaleX * std::cos(node.skewY);
        e.b = node.scaleX * std::sin(node.skewY);
        e.c = node.scaleY * std::sin(node.skewX);
        e.d = node.scaleY * std::cos(node.skewX);
    }
    return e;
}

// Each scale is the length of an axis image, so it comes out non-negative and a mirrored axis
// turns up in the skews. A pose with scaleX -1 and no skew returns as scaleX 1 with skewY pi,
// which describes the same matrix. Callers can't expect the original fields back, just an equal
// transform.
void entriesToNode(float a, float b, float c, float d, float tx, float ty, BaseData& node)
{
    // The images of (0, 1) and (1, 0) without the translation.
    node.skewX = -static_cast<float>(std::atan2(static_cast<double>(d), static_cast<double>(c)) - kHalfPi);
    node.skewY = static_cast<float>(std::atan2(static_cast<double>(b), static_cast<double>(a)));
    // The squares are summed in double, where no finite float entry can overflow.
    node.scaleX = static_cast<float>(std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b));
    node.scaleY = static_cast<float>(std::sqrt(static_cast<double>(c) * c + static_cast<double>(d) * d));
    node.x = tx;
    node.y = ty;
}

// Rewrites the node's position, skews and scales in place. With an unrotated, unscaled parent at x
// 10, a node at x 3 becomes x 13 going to the parent's space, or x -7 with the inverse.
void reexpress(BaseData& node, const BaseData& parentNode, bool invertParent, bool keepParentScale)
{
    // The parent is const and its scales may have to be replaced, so the work is done on a copy.
    BaseData parent;
    parent.copy(&parentNode);
    if (!keepParentScale) {
        parent.scaleX = 1.0f;
        parent.scaleY = 1.0f;
    }
    veved2d::AffineTransform own;
    veved2d::AffineTransform other;
    TransformHelper::nodeToMatrix(node, own);
    TransformHelper::nodeToMatrix(parent, other);
    if (invertParent)
        other = veved2d::invertAffineTransform(other);
    TransformHelper::matrixToNode(veved2d::concatAffineTransforms(own, other), node);
}

} // namespace

void TransformHelper::nodeToMatrix(const BaseData& node, veved2d::Mat4& matrix)
{
    // Identity fills the entries that a 2D pose doesn't set, such as the z axis. The matrix is
    // stored by columns, which puts the translation at 12 and 13.
    matrix = veved2d::Mat4::IDENTITY;
    const MatrixEntries e = entriesOf(node);
    matrix.m[0] = e.a;
    matrix.m[1] = e.b;
    matrix.m[4] = e.c;
    matrix.m[5] = e.d;
    matrix.m[12] = node.x;
    matrix.m[13] = node.y;
}

void TransformHelper::nodeToMatrix(const BaseData& node, veved2d::AffineTransform& transform)
{
    const MatrixEntries e = entriesOf(node);
    transform = veved2d::makeAffineTransform(e.a, e.b, e.c, e.d, node.x, node.y);
}

void TransformHelper::matrixToNode(const veved2d::AffineTransform& transform, BaseData& node)
{
    entriesToNode(transform.a, transform.b, transform.c, transform.d, transform.tx, transform.ty, node);
}

void TransformHelper::matrixToNode(const veved2d::Mat4& matrix, BaseData& node)
{
    entriesToNode(matrix.m[0], matrix.m[1], matrix.m[4], matrix.m[5], matrix.m[12], matrix.m[13], node);
}

// Scales are summed and not multiplied, so one side is normally a difference: scale 1 plus a
// difference of 0.5 gives 1.5, while two full poses of scale 1 would give 2.
void TransformHelper::nodeConcat(BaseData& target, const BaseData& source)
{
    target.x += source.x;
    target.y += source.y;
    target.skewX += source.skewX;
    target.skewY += source.skewY;
    target.scaleX += source.scaleX;
    target.scaleY += source.scaleY;
}

void TransformHelper::nodeSub(BaseData& target, const BaseData& source)
{
    target.x -= source.x;
    target.y -= source.y;
    target.skewX -= source.skewX;
    target.skewY -= source.skewY;
    target.scaleX -= source.scaleX;
    target.scaleY -= source.scaleY;
}

// The inverted parent matrix undoes the parent's scale too: under an unrotated parent at x 10 with
// scale 2, a node at x 16 becomes x 3.
void TransformHelper::transformFromParent(BaseData& node, const BaseData& parentNode)
{
    reexpress(node, parentNode, true, true);
}

void TransformHelper::transformToParent(BaseData& node, const BaseData& parentNode)
{
    reexpress(node, parentNode, false, true);
}

// The parent counts as having scale 1, so the same node at x 16 under the parent at x 10 becomes x
// 6 whatever the parent's scale.
void TransformHelper::transformFromParentWithoutScale(BaseData& node, const BaseData& parentNode)
{
    reexpress(node, parentNode, true, false);
}

void TransformHelper::transformToParentWithoutScale(BaseData& node, const BaseData& parentNode)
{
    reexpress(node, parentNode, false, false);
}

// Quadratic curve from point1 at t 0 to point3 at t 1, with point2 pulling it. The weights add up
// to 1; at t 0.5 they are 0.25, 0.5 and 0.25.
veved2d::Vec2 TransformHelper::bezierTo(float t, const veved2d::Vec2& point1, const veved2d::Vec2& point2,
                                        const veved2d::Vec2& point3)
{
    const double u = 1.0 - t;
    auto along = [&](double p1, double p2, double p3) {
        return static_cast<float>(p1 * u * u + 2.0 * t * u * p2 + p3 * t * t);
    };
    return veved2d::Vec2(along(point1.x, point2.x, point3.x), along(point1.y, point2.y, point3.y));
}

// Cubic curve from point1 to point4 with two control points. At t 0.5 the weights are 0.125,
// 0.375, 0.375 and 0.125.
veved2d::Vec2 TransformHelper::bezierTo(float t, const veved2d::Vec2& point1, const veved2d::Vec2& point2,
                                        const veved2d::Vec2& point3, const veved2d::Vec2& point4)
{
    const double u = 1.0 - t;
    auto along = [&](double p1, double p2, double p3, double p4) {
        return static_cast<float>(p1 * std::pow(u, 3) + 3.0 * t * p2 * std::pow(u, 2) +
                                  3.0 * p3 * std::pow(t, 2) * u + p4 * std::pow(t, 3));
    };
    return veved2d::Vec2(along(point1.x, point2.x, point3.x, point4.x),
                         along(point1.y, point2.y, point3.y, point4.y));
}

veved2d::Vec2 TransformHelper::circleTo(float t, const veved2d::Vec2& center, float radius, float fromRadian,
                                        float radianDif)
{
    // radianDif is the sweep and not the end angle. From 0 with a sweep of pi, t 0.5 gives half
    // pi, the point straight above the centre.
    const double angle = static_cast<double>(t) * radianDif + fromRadian;
    return veved2d::Vec2(static_cast<float>(center.x + radius * std::cos(angle)),
                         static_cast<float>(center.y + radius * std::sin(angle)));
}

bool TransformHelper::isSpriteContainPoint(veved2d::Sprite* sprite, const veved2d::Vec2& point,
                                           veved2d::Vec2& outPoint)
{
    // Without a sprite outPoint keeps its old value. Otherwise it is written even when the point
    // turns out to lie outside.
    if (!sprite)
        return false;
    outPoint = sprite->convertToNodeSpace(point);
    const veved2d::Size& size = sprite->getContentSize();
    return outPoint.x >= 0.0f && outPoint.y >= 0.0f && outPoint.x <= size.width && outPoint.y <= size.height;
}

bool TransformHelper::isSpriteContainPoint(veved2d::Sprite* sprite, const veved2d::Vec2& point)
{
    veved2d::Vec2 discarded;
    return isSpriteContainPoint(sprite, point, discarded);
}

} // namespace vevedstudio
