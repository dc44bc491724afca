#pragma once

#include "engine/base/Retained.h"
#include "engine/base/math/Frustum.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/scene2d/nodes/Node.h"

#include <cstdint>

namespace veved2d {

namespace binder {
template <class>
struct Construct;
}

class AABB;
class CameraBackgroundBrush;
class EventDispatcher;
class Scene;

// The node through which a scene is seen. It holds its projection and view
// matrices and the frustum built from them, a flag that node camera masks
// are matched against, and a depth that orders the cameras of a scene.
class Camera : public Node {
public:
    enum class Type { PERSPECTIVE = 1, ORTHOGRAPHIC = 2 };

    // The flag of a scene's default camera.
    static constexpr unsigned int DEFAULT_FLAG = 1;

    // A camera for the director's projection, depth 0.
    static Camera* create();
    static Camera* createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    static Camera* createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);

    bool initDefault();
    bool initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    bool initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);

    const Mat4& getProjectionMatrix() const { return _projection; }
    // The inverse of the node-to-world matrix, recomputed when the camera
    // moved.
    const Mat4& getViewMatrix() const;
    const Mat4& getViewProjectionMatrix() const;

    // A world point in window coordinates, origin at the top left.
    Vec2 project(const Vec3& src) const;
    // A world point in window coordinates, origin at the bottom left.
    Vec2 projectGL(const Vec3& src) const;
    // A window point (origin at the top left) with a depth of -1 (near) to
    // 1 (far) back to the world.
    Vec3 unproject(const Vec3& src) const;
    // The same against a viewport of the given size; null pointers do nothing.
    void unproject(const Size& viewport, const Vec3* src, Vec3* dst) const;
    // The same with the origin at the bottom left.
    Vec3 unprojectGL(const Vec3& src) const;

    // Turns the camera about its own position to face the target.
    virtual void lookAt(const Vec3& target, const Vec3& up = Vec3(0.0f, 1.0f, 0.0f));

    // How far in front of the eye the transform puts its origin.
    float getDepthInView(const Mat4& transform) const;

    // projection = matrix x projection
    void setAdditionalProjection(const Mat4& matrix);

    // True unless the box lies outside the camera's frustum.
    bool isVisibleInFrustum(const AABB* aabb) const;

    Type getType() const { return _type; }
    float getNearPlane() const { return _nearPlane; }
    float getFarPlane() const { return _farPlane; }

    void setCameraFlag(unsigned int flag) { _cameraFlag = flag; }
    unsigned int getCameraFlag() const { return _cameraFlag; }

    // Orders the cameras of a scene; a change makes the scene sort them
    // again.
    void setDepth(std::int8_t depth);
    std::int8_t getDepth() const { return _depth; }
    // (frame buffer id, 127 without one) x 256 + depth.
    int getRenderOrder() const;

    // Leaves the current scene's camera list and joins the new one's.
    void setScene(Scene* scene);

    // Fractions of the frame buffer's size; used only with a frame buffer.
    void setViewport(const experimental::Viewport& viewport) { _viewport = viewport; }
    // Retained; null draws into whatever frame buffer is bound. A change
    // makes the scene sort its cameras again.
    void setFrameBufferObject(experimental::FrameBuffer* frameBuffer);
    experimental::FrameBuffer* getFrameBufferObject() const { return _frameBuffer.get(); }

    // Retains the new brush, then releases the old; null for none.
    void setBackgroundBrush(CameraBackgroundBrush* brush);
    CameraBackgroundBrush* getBackgroundBrush() const { return _brush.get(); }
    // A brush is set and says it is valid.
    bool isBrushValid() const;
    // The brush draws the background through this camera, valid or not.
    void clearBackground();
    // The camera moved since the frame being rendered began.
    bool isViewProjectionUpdated() const { return _viewProjectionUpdated; }

    // Before a scene is drawn through the camera: binds the frame buffer
    // and takes the viewport.
    void apply();
    void applyFrameBufferObject();
    void applyViewport();
    // After: the previous frame buffer binding and viewport again.
    void restore();
    void restoreFrameBufferObject();
    void restoreViewport();

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;

    // The running scene's default camera; null without a running scene.
    static Camera* getDefaultCamera();

    // The camera a scene is being rendered or an event offered through;
    // null otherwise.
    static const Camera* getVisitingCamera() { return _visitingCamera; }
    static const experimental::Viewport& getDefaultViewport() { return _defaultViewport; }
    static void setDefaultViewport(const experimental::Viewport& viewport) { _defaultViewport = viewport; }

protected:
    template <class>
    friend struct binder::Construct;
    friend class EventDispatcher;
    friend class Scene;

    Camera();
    ~Camera() override;

    static Camera* _visitingCamera;
    static experimental::Viewport _defaultViewport;

    // Plain: set by setScene, which the scene's list follows; cleared when
    // the camera leaves (onExit, destructor) and by the scene's destructor.
    Scene* _scene = nullptr;
    Mat4 _projection;
    mutable Mat4 _view;
    // The node-to-world matrix the view was last computed from.
    mutable Mat4 _viewInv;
    mutable Mat4 _viewProjection;
    Type _type = Type::ORTHOGRAPHIC;
    float _fieldOfView = 0.f;
    float _zoom[2] = {0.f, 0.f};
    float _aspectRatio = 0.f;
    float _nearPlane = 0.f;
    float _farPlane = 0.f;
    Vec3 _up;
    mutable bool _viewProjectionDirty = true;
    bool _viewProjectionUpdated = false;
    unsigned int _cameraFlag = DEFAULT_FLAG;
    mutable Frustum _frustum;
    mutable bool _frustumDirty = true;
    std::int8_t _depth = -1;
    experimental::Viewport _viewport;
    Retained<experimental::FrameBuffer> _frameBuffer;
    // Retained.
    Retained<CameraBackgroundBrush> _brush;
    int _oldViewport[4] = {0, 0, 0, 0};
};

// Whether the ray through the window point (origin at the bottom left) hits
// the rectangle, given in the space of the world-to-node matrix, at z = 0;
// the hit point goes to the optional out point.
bool isScreenPointInRect(const Vec2& point, const Camera* camera, const Mat4& worldToNode, const Rect& rect,
    Vec3* hitPoint);

} // namespace veved2d
