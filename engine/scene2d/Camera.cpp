/*
 * Keeps a camera's projection, view, view-projection and frustum consistent, rebuilding the last
 * three on demand. The init functions store a projection and raise two dirty flags; getViewMatrix
 * raises the same flags when it finds that the node's world transform has changed. Projecting
 * points and measuring depth go through those cached matrices. A camera joins its scene's camera
 * list on entering the tree and leaves it on exit, and the scene is told when a depth change or a
 * new camera affects the order.
 */
#include "engine/scene2d/Camera.h"

#include "engine/base/Director.h"
#include "engine/base/math/AABB.h"
#include "engine/base/math/Vec4.h"
#include "engine/scene2d/Scene.h"

#include <algorithm>
#include <cstring>

namespace veved2d {

Camera* Camera::_visitingCamera = nullptr;
experimental::Viewport Camera::_defaultViewport;

Camera::Camera() = default;

Camera::~Camera() = default;

Camera* Camera::create()
{
    auto* camera = new Camera();
    camera->initDefault();
    camera->setDepth(0);
    camera->autorelease();
    return camera;
}

Camera* Camera::createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane)
{
    auto* camera = new Camera();
    camera->initPerspective(fieldOfView, aspectRatio, nearPlane, farPlane);
    camera->autorelease();
    return camera;
}

Camera* Camera::createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane)
{
    auto* camera = new Camera();
    camera->initOrthographic(zoomX, zoomY, nearPlane, farPlane);
    camera->autorelease();
    return camera;
}

// Follows the director's projection mode. In 2D the view volume is exactly the window size, so one
// world unit spans one window unit. In 3D the far plane lies half a window height beyond the eye
// distance: eye 500 and height 640 give 820. Other modes leave the projection untouched.
bool Camera::initDefault()
{
    Director* director = Director::getInstance();
    const Size size = director->getWinSize();
    switch (director->getProjection()) {
    case Director::Projection::_2D:
        initOrthographic(size.width, size.height, -1024, 1024);
        break;
    case Director::Projection::_3D: {
        const float zeye = director->getZEye();
        initPerspective(60, size.width / size.height, 10, zeye + size.height / 2.0f);
        break;
    }
    default:
        break;
    }
    return true;
}

bool Camera::initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane)
{
    _fieldOfView = fieldOfView;
    _aspectRatio = aspectRatio;
    _nearPlane = nearPlane;
    _farPlane = farPlane;
    Mat4::createPerspective(_fieldOfView, _aspectRatio, _nearPlane, _farPlane, &_projection);
    _viewProjectionDirty = true;
    _frustumDirty = true;
    _type = Type::PERSPECTIVE;
    return true;
}

bool Camera::initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane)
{
    _zoom[0] = zoomX;
    _zoom[1] = zoomY;
    _nearPlane = nearPlane;
    _farPlane = farPlane;
    Mat4::createOrthographicOffCenter(0, _zoom[0], 0, _zoom[1], _nearPlane, _farPlane, &_projection);
    _viewProjectionDirty = true;
    _frustumDirty = true;
    _type = Type::ORTHOGRAPHIC;
    return true;
}

const Mat4& Camera::getViewMatrix() const
{
    const Mat4 world = getNodeToWorldTransform();
    // The world transform is compared byte for byte with the one last inverted, so the inversion
    // runs only after a change. Both flags must rise here, since nothing else in this class
    // notices that the node has moved.
    if (std::memcmp(world.m, _viewInv.m, sizeof(world.m)) != 0) {
        _viewProjectionDirty = true;
        _frustumDirty = true;
        _viewInv = world;
        _view = world.getInversed();
    }
    return _view;
}

const Mat4& Camera::getViewProjectionMatrix() const
{
    // Must run before the flag is tested, because it raises the flag when the camera has moved.
    getViewMatrix();
    if (_viewProjectionDirty) {
        _viewProjectionDirty = false;
        Mat4::multiply(_projection, _view, &_viewProjection);
    }
    return _viewProjection;
}

Vec2 Camera::projectGL(const Vec3& src) const
{
    const Size& viewport = Director::getInstance()->getWinSize();
    Vec4 clip;
    getViewProjectionMatrix().transformVector(Vec4(src.x, src.y, src.z, 1.0f), &clip);
    // Dividing by w gives -1 to 1 across the view, which is then scaled to the window: x = 0.5 in
    // an 800-wide window gives (0.5 + 1) * 0.5 * 800 = 600.
    return Vec2((clip.x / clip.w + 1.0f) * 0.5f * viewport.width, (clip.y / clip.w + 1.0f) * 0.5f * viewport.height);
}

float Camera::getDepthInView(const Mat4& transform) const
{
    // The view matrix is the inverse of the camera's node-to-world matrix.
    const float* v = getViewMatrix().m;
    const float* t = transform.m;
    // The z row of the view matrix applied to the transform's translation, negated so that points
    // in front are positive. With an unrotated camera at z = 100, v[10] is 1 and v[14] is -100, so
    // a node at the origin has depth 100.
    return -(v[2] * t[12] + v[6] * t[13] + v[10] * t[14] + v[14]);
}

void Camera::setAdditionalProjection(const Mat4& matrix)
{
    // Repeated calls accumulate; a later init call replaces the whole projection and drops them.
    _projection = matrix * _projection;
    _viewProjectionDirty = true;
    _frustumDirty = true;
    getViewProjectionMatrix();
}

bool Camera::isVisibleInFrustum(const AABB* aabb) const
{
    if (_frustumDirty) {
        _frustum.initFrustum(this);
        _frustumDirty = false;
    }
    return !_frustum.isOutOfFrustum(*aabb);
}

void Camera::setDepth(std::int8_t depth)
{
    if (_depth == depth)
        return;
    _depth = depth;
    if (_scene)
        _scene->setCameraOrderDirty();
}

int Camera::getRenderOrder() const
{
    // The depth shifts a fixed base, so a depth of -1 gives 32511 and a depth of 1 gives 32513.
    return 127 * 256 + _depth;
}

// Leaves the old scene's list before joining the new one, so the camera is listed in one scene at
// most. Null only detaches.
void Camera::setScene(Scene* scene)
{
    if (_scene == scene)
        return;

    if (_scene) {
        std::vector<Camera*>& cameras = _scene->_cameras;
        auto found = std::find(cameras.begin(), cameras.end(), this);
        if (found != cameras.end())
            cameras.erase(found);
        _scene = nullptr;
    }

    if (scene) {
        _scene = scene;
        std::vector<Camera*>& cameras = _scene->_cameras;
        if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) {
            cameras.push_back(this);
            _scene->setCameraOrderDirty();
        }
    }
}

void Camera::onEnter()
{
    // A scene that was already set is kept. getScene gives null when the tree's root is not a
    // scene, and the camera then stays unlisted.
    if (!_scene) {
        Scene* scene = getScene();
        if (scene)
            setScene(scene);
    }
    Node::onEnter();
}

void Camera::onExit()
{
    setScene(nullptr);
    Node::onExit();
}

} // namespace veved2d
