#pragma once

#include "engine/base/Ref.h"
#include "engine/base/math/Frustum.h"
#include "engine/base/math/Mat4.h"

namespace veved2d {

class AABB;

// The camera through which a scene is seen. So far it holds its projection
// and view matrices and the frustum built from them; its node side comes
// with the scene graph.
class Camera : public Ref {
public:
    enum class Type { PERSPECTIVE = 1, ORTHOGRAPHIC = 2 };

    static Camera* createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    static Camera* createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);

    bool initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    bool initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);

    const Mat4& getProjectionMatrix() const { return _projection; }
    const Mat4& getViewMatrix() const { return _view; }
    const Mat4& getViewProjectionMatrix() const;

    // projection = matrix x projection
    void setAdditionalProjection(const Mat4& matrix);

    // True unless the box lies outside the camera's frustum.
    bool isVisibleInFrustum(const AABB* aabb) const;

    Type getType() const { return _type; }

protected:
    Camera();

    Mat4 _projection;
    mutable Mat4 _view;
    mutable Mat4 _viewProjection;
    Type _type = Type::ORTHOGRAPHIC;
    float _fieldOfView = 0.f;
    float _zoom[2] = {0.f, 0.f};
    float _aspectRatio = 0.f;
    float _nearPlane = 0.f;
    float _farPlane = 0.f;
    mutable bool _viewProjectionDirty = true;
    mutable Frustum _frustum;
    mutable bool _frustumDirty = true;
};

} // namespace veved2d
