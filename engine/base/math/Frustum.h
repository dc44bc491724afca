#pragma once

#include "engine/base/math/Plane.h"

namespace veved2d {

class AABB;
class Camera;
class OBB;

// Six planes (left, right, bottom, top, near, far) with outward normals,
// taken from a camera's view-projection matrix.
class Frustum {
public:
    Frustum() = default;

    // Builds the planes from the camera's view-projection matrix; false, and
    // nothing changed, without a camera.
    bool initFrustum(const Camera* camera);

    // True when the box lies wholly outside one of the planes tested; always
    // false before the frustum is initialised.
    bool isOutOfFrustum(const AABB& aabb) const;
    bool isOutOfFrustum(const OBB& obb) const;

    // Whether the near and far planes take part in the tests (default true).
    void setClipZ(bool clipZ) { _clipZ = clipZ; }
    bool isClipZ() const { return _clipZ; }

protected:
    Plane _plane[6];
    bool _clipZ = true;
    bool _initialized = false;
};

} // namespace veved2d
