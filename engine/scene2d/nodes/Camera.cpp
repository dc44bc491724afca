/*
 * Turns a node into a point of view: its place in the world gives the view matrix, an init call
 * gives the projection, and their product maps between world and window points. The view, the
 * product and the frustum are caches rebuilt on demand behind dirty flags, which is why const
 * getters write to them. A camera sits in at most one scene's list and tells that scene when its
 * sort key changes. Drawing is bracketed by apply and restore, which share one saved viewport per
 * camera, so the calls must come in pairs.
 */
#include "engine/scene2d/nodes/Camera.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Director.h"
#include "engine/base/math/AABB.h"
#include "engine/base/math/Vec4.h"
#include "engine/platform/view/GL.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene3d/environment/CameraBackgroundBrush.h"

#include <algorithm>
#include <cstring>

namespace veved2d {

Camera* Camera::_visitingCamera = nullptr;
experimental::Viewport Camera::_defaultViewport;

Camera::Camera() = default;

Camera::~Camera()
{
    // The scene's list does not retain its cameras.
    setScene(nullptr);
    _frameBuffer.reset();
    _brush.reset();
}

void Camera::setBackgroundBrush(CameraBackgroundBrush* brush)
{
    _brush = brush;
}

bool Camera::isBrushValid() const
{
    return _brush && _brush->isValid();
}

void Camera::clearBackground()
{
    if (_brush)
        _brush->drawBackground(this);
}

Camera* Camera::create()
{
    auto* camera = new Camera();
    camera->initDefault();
    // The depth field starts at -1 and the other two factories leave it there, so on the same
    // frame buffer their cameras get a lower render order than this one.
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

bool Camera::initDefault()
{
    Director* director = Director::getInstance();
    const Size size = director->getWinSize();
    switch (director->getProjection()) {
    case Director::Projection::_2D:
        initOrthographic(size.width, size.height, -1024, 1024);
        setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
        setRotation3D(Vec3(0.0f, 0.0f, 0.0f));
        break;
    case Director::Projection::_3D: {
        const float zeye = director->getZEye();
        initPerspective(60, size.width / size.height, 10, zeye + size.height / 2.0f);
        // The position must be set first, because lookAt works out the rotation from it.
        setPosition3D(Vec3(size.width / 2.0f, size.height / 2.0f, zeye));
        lookAt(Vec3(size.width / 2.0f, size.height / 2.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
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
    // The comparison in getViewMatrix only notices a moved node, so a new projection has to raise
    // both flags itself.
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
    // The volume starts at 0 instead of being centred: without rotation, the camera's position is
    // the lower left corner of the view, and a zoom of 800 x 600 shows 800 units to the right and
    // 600 up.
    Mat4::createOrthographicOffCenter(0, _zoom[0], 0, _zoom[1], _nearPlane, _farPlane, &_projection);
    _viewProjectionDirty = true;
    _frustumDirty = true;
    _type = Type::ORTHOGRAPHIC;
    return true;
}

const Mat4& Camera::getViewMatrix() const
{
    const Mat4 world = getNodeToWorldTransform();
    // Comparing the whole world matrix catches a moved parent as well as a moved camera, with no
    // setter having to report it. The product and the frustum both depend on the view, so both
    // flags are raised here.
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
    // Called for its side effect: it may refresh _view and raise the flag tested next. Without it
    // a moved camera would keep its old product.
    getViewMatrix();
    if (_viewProjectionDirty) {
        _viewProjectionDirty = false;
        Mat4::multiply(_projection, _view, &_viewProjection);
    }
    return _viewProjection;
}

void Camera::lookAt(const Vec3& target, const Vec3& up)
{
    // The rows of the look-at view are the camera's axes; as columns they
    // turn the camera.
    Mat4 view;
    Mat4::createLookAt(getPosition3D(), target, up, &view);
    Mat4 rotation;
    // Only the 3 x 3 part is copied, transposed, which inverts a pure rotation: view.m[1] lands in
    // rotation.m[4]. The view's translation stays out because the node keeps its own position.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            rotation.m[column * 4 + row] = view.m[row * 4 + column];
    }

    Quaternion quaternion;
    Quaternion::createFromRotationMatrix(rotation, &quaternion);
    quaternion.normalize();
    setRotationQuat(quaternion);
}

Vec2 Camera::project(const Vec3& src) const
{
    const Size& viewport = Director::getInstance()->getWinSize();
    Vec4 clip;
    getViewProjectionMatrix().transformVector(Vec4(src.x, src.y, src.z, 1.0f), &clip);
    // The divide by w gives -1 to 1 across the view. With an 800 x 600 window, 0.5 on both axes
    // becomes x = 600 and y = 150; projectGL, which does not flip y, gives 450.
    return Vec2((clip.x / clip.w + 1.0f) * 0.5f * viewport.width,
        (1.0f - (clip.y / clip.w + 1.0f) * 0.5f) * viewport.height);
}

Vec2 Camera::projectGL(const Vec3& src) const
{
    const Size& viewport = Director::getInstance()->getWinSize();
    Vec4 clip;
    getViewProjectionMatrix().transformVector(Vec4(src.x, src.y, src.z, 1.0f), &clip);
    return Vec2((clip.x / clip.w + 1.0f) * 0.5f * viewport.width, (clip.y / clip.w + 1.0f) * 0.5f * viewport.height);
}

namespace camera_detail {

// Takes x and y as fractions of the viewport, so 0.75 becomes 0.5 in clip space, and sends the
// point back through the inverse matrix. The inverse is computed on each call.
Vec3 unprojectNormalized(const Mat4& viewProjection, float nx, float ny, float nz)
{
    Vec4 screen(nx * 2.0f - 1.0f, ny * 2.0f - 1.0f, nz * 2.0f - 1.0f, 1.0f);
    viewProjection.getInversed().transformVector(&screen);
    if (screen.w != 0.0f) {
        screen.x /= screen.w;
        screen.y /= screen.w;
        screen.z /= screen.w;
    }
    return Vec3(screen.x, screen.y, screen.z);
}

} // namespace camera_detail

Vec3 Camera::unproject(const Vec3& src) const
{
    Vec3 dst;
    unproject(Director::getInstance()->getWinSize(), &src, &dst);
    return dst;
}

// Flips y to match project: at a height of 600, y = 150 becomes the fraction 0.75. An early return
// leaves dst as it was.
void Camera::unproject(const Size& viewport, const Vec3* src, Vec3* dst) const
{
    if (!src || !dst || viewport.width == 0 || viewport.height == 0)
        return;
    *dst = camera_detail::unprojectNormalized(getViewProjectionMatrix(), src->x / viewport.width,
        (viewport.height - src->y) / viewport.height, src->z);
}

Vec3 Camera::unprojectGL(const Vec3& src) const
{
    const Size& viewport = Director::getInstance()->getWinSize();
    return camera_detail::unprojectNormalized(
        getViewProjectionMatrix(), src.x / viewport.width, src.y / viewport.height, src.z);
}

float Camera::getDepthInView(const Mat4& transform) const
{
    // The view matrix is the inverse of the camera's node-to-world matrix.
    const float* v = getViewMatrix().m;
    // Elements 12 to 14 are the transform's translation; only the view's z row is applied to it.
    // The eye looks down negative z, hence the minus: an unrotated camera at z = 10 gives an
    // object at the origin a depth of 10.
    const float* t = transform.m;
    return -(v[2] * t[12] + v[6] * t[13] + v[10] * t[14] + v[14]);
}

void Camera::setAdditionalProjection(const Mat4& matrix)
{
    // Repeated calls accumulate, and the matrix acts after the projection already there. A later
    // initPerspective or initOrthographic discards it.
    _projection = matrix * _projection;
    _viewProjectionDirty = true;
    _frustumDirty = true;
    getViewProjectionMatrix();
}

// The box must not be null. The frustum is built on the first test after the flag is raised and
// shared by later tests.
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

// A depth spans -128 to 127, so it can't carry a camera past a neighbouring frame buffer id: id 1
// ends at 383 and id 2 starts at 384. Without a frame buffer, depth 0 gives 32512.
int Camera::getRenderOrder() const
{
    const int frameBufferId = _frameBuffer ? _frameBuffer->getFID() : 127;
    return frameBufferId * 256 + _depth;
}

void Camera::setFrameBufferObject(experimental::FrameBuffer* frameBuffer)
{
    _frameBuffer = frameBuffer;
    // The frame buffer's id is part of the render order, so the scene has to sort again.
    if (_scene)
        _scene->setCameraOrderDirty();
}

void Camera::setScene(Scene* scene)
{
    if (_scene == scene)
        return;

    // Leaving comes before joining, so the camera is never in two lists. Erasing keeps the others
    // in order, so the old scene needs no new sort.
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

void Camera::apply()
{
    // A snapshot of the node's flag, which isViewProjectionUpdated reports until the next apply or
    // visit.
    _viewProjectionUpdated = _transformUpdated;
    applyFrameBufferObject();
    applyViewport();
}

void Camera::applyFrameBufferObject()
{
    if (_frameBuffer)
        _frameBuffer->applyFBO();
}

void Camera::applyViewport()
{
    // Must be read before glViewport below replaces it. There is one slot, so a second apply
    // before restore would overwrite the viewport to go back to.
    glGetIntegerv(GL_VIEWPORT, _oldViewport);
    // viewport fractions a script may set: clamped, NaN as 0
    constexpr GLint hi = 2147483520, lo = -hi; // the largest float below 2^31
    if (_frameBuffer) {
        // The camera's viewport is scaled by the buffer: a width of 0.5 on a 1024 pixel buffer
        // gives 512. The default viewport in the other branch is passed on unscaled.
        const float width = static_cast<float>(_frameBuffer->getWidth());
        const float height = static_cast<float>(_frameBuffer->getHeight());
        glViewport(checked::clamp<GLint>(width * _viewport._left, lo, hi).value_or(0),
                   checked::clamp<GLint>(height * _viewport._bottom, lo, hi).value_or(0),
                   checked::clamp<GLint>(width * _viewport._width, lo, hi).value_or(0),
                   checked::clamp<GLint>(height * _viewport._height, lo, hi).value_or(0));
    } else {
        glViewport(checked::clamp<GLint>(_defaultViewport._left, lo, hi).value_or(0),
                   checked::clamp<GLint>(_defaultViewport._bottom, lo, hi).value_or(0),
                   checked::clamp<GLint>(_defaultViewport._width, lo, hi).value_or(0),
                   checked::clamp<GLint>(_defaultViewport._height, lo, hi).value_or(0));
    }
}

void Camera::restore()
{
    restoreFrameBufferObject();
    restoreViewport();
}

void Camera::restoreFrameBufferObject()
{
    if (_frameBuffer)
        _frameBuffer->restoreFBO();
}

void Camera::restoreViewport()
{
    glViewport(_oldViewport[0], _oldViewport[1], _oldViewport[2], _oldViewport[3]);
}

Camera* Camera::getDefaultCamera()
{
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene ? scene->getDefaultCamera() : nullptr;
}

void Camera::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    // Taken before the base class runs, so it records the flag as it stood when the visit began.
    _viewProjectionUpdated = _transformUpdated;
    Node::visit(renderer, parentTransform, parentFlags);
}

bool isScreenPointInRect(const Vec2& point, const Camera* camera, const Mat4& worldToNode, const Rect& rect,
    Vec3* hitPoint)
{
    if (!camera || rect.size.width <= 0 || rect.size.height <= 0)
        return false;

    // Two depths at one window point give two points on the same line. Both are moved into node
    // space, where the rectangle is axis-aligned and lies at z = 0.
    Vec3 nearPoint = camera->unprojectGL(Vec3(point.x, point.y, -1.0f));
    Vec3 farPoint = camera->unprojectGL(Vec3(point.x, point.y, 1.0f));
    worldToNode.transformPoint(&nearPoint);
    worldToNode.transformPoint(&farPoint);

    const Vec3 direction = farPoint - nearPoint;
    const Vec3 a(rect.origin.x, rect.origin.y, 0.0f);
    Vec3 normal;
    // The cross product points along z with the rectangle's area as its length, so along is zero
    // when the line runs parallel to the rectangle's plane.
    Vec3::cross(Vec3(rect.size.width, 0.0f, 0.0f), Vec3(0.0f, rect.size.height, 0.0f), &normal);
    const float along = normal.dot(direction);
    if (along == 0.0f)
        return false;

    // With a 2 x 3 rectangle, near z = 10 and far z = -30, along is -240 and t is -60 / -240 =
    // 0.25, which puts the hit at z = 0. t is not limited to 0 to 1, so the whole line counts.
    const float t = (normal.dot(a) - normal.dot(nearPoint)) / along;
    const Vec3 hit = nearPoint + direction * t;
    // Written even when the hit falls outside the rectangle; the early returns leave it untouched.
    if (hitPoint)
        *hitPoint = hit;
    return rect.containsPoint(Vec2(hit.x, hit.y));
}

void Camera::onEnter()
{
    // A scene chosen through setScene before entering is kept; otherwise the camera joins the
    // scene it is found under, if there is one.
    if (!_scene) {
        Scene* scene = getScene();
        if (scene)
            setScene(scene);
    }
    Node::onEnter();
}

void Camera::onExit()
{
    // Also drops a scene that was set by hand, so on the next enter the camera joins the scene of
    // its tree unless setScene is called again first.
    setScene(nullptr);
    Node::onExit();
}

} // namespace veved2d
