#pragma once

// Pose and matrix conversions of the armature runtime, and its point
// helpers. Nothing is kept between calls, so any thread may use them.

#include "engine/base/math/AffineTransform.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Vec2.h"

namespace veved2d {
class Sprite;
}

namespace vevedstudio {

class BaseData;

class TransformHelper {
public:
    static void nodeToMatrix(const BaseData& node, veved2d::Mat4& matrix);
    static void nodeToMatrix(const BaseData& node, veved2d::AffineTransform& transform);
    static void matrixToNode(const veved2d::AffineTransform& transform, BaseData& node);
    static void matrixToNode(const veved2d::Mat4& matrix, BaseData& node);

    // Position, skews and scales of the source added to, or taken from,
    // the target's.
    static void nodeConcat(BaseData& target, const BaseData& source);
    static void nodeSub(BaseData& target, const BaseData& source);

    // The pose re-expressed relative to the parent, or from the parent's
    // space into the one above it.
    static void transformFromParent(BaseData& node, const BaseData& parentNode);
    static void transformToParent(BaseData& node, const BaseData& parentNode);
    static void transformFromParentWithoutScale(BaseData& node, const BaseData& parentNode);
    static void transformToParentWithoutScale(BaseData& node, const BaseData& parentNode);

    static veved2d::Vec2 bezierTo(float t, const veved2d::Vec2& point1, const veved2d::Vec2& point2,
                                  const veved2d::Vec2& point3);
    static veved2d::Vec2 bezierTo(float t, const veved2d::Vec2& point1, const veved2d::Vec2& point2,
                                  const veved2d::Vec2& point3, const veved2d::Vec2& point4);
    static veved2d::Vec2 circleTo(float t, const veved2d::Vec2& center, float radius, float fromRadian,
                                  float radianDif);

    // Whether the point, in world space, lies on the sprite's content
    // rectangle (edges included); outPoint gets it in the sprite's space.
    static bool isSpriteContainPoint(veved2d::Sprite* sprite, const veved2d::Vec2& point,
                                     veved2d::Vec2& outPoint);
    static bool isSpriteContainPoint(veved2d::Sprite* sprite, const veved2d::Vec2& point);
};

} // namespace vevedstudio
