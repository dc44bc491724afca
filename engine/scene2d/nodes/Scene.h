#pragma once

#include "engine/base/Retained.h"
#include "engine/base/WeakRef.h"
#include "engine/scene2d/nodes/Node.h"

#include <string>
#include <vector>

namespace veved2d {

class BaseLight;
class Camera;
class EventCustom;
class EventListenerCustom;
class NavMesh;
class Physics3DWorld;
class PhysicsWorld;
class Renderer;

// The root of a tree that the director runs. It creates its default camera
// and keeps the list of the cameras that see it; each camera joins the list
// when it enters the scene and leaves it when it exits.
class Scene : public Node {
public:
    // Sized to the director's window.
    static Scene* create();
    static Scene* createWithSize(const Size& size);
    // A scene sized to the window with its physics world; null when the
    // world cannot be made.
    static Scene* createWithPhysics();

    // Not initialised: init (or an init variant) before use.
    Scene();

    ~Scene() override;

    // "<Scene | tag = %d>"
    std::string getDescription() const override;

    // Keeps the default camera: it is removed with the others, then added
    // again.
    void removeAllChildren() override;
    void onEnter() override;

    bool init() override;
    bool initWithSize(const Size& size);
    bool initWithPhysics();

    // Renders the scene once per visible camera, in camera order: the
    // camera's view-projection becomes the projection, the tree queues its
    // commands and the renderer draws them. Eye transforms and projections
    // (either may be null) hold one matrix per view and stay applied to the
    // cameras.
    virtual void render(Renderer* renderer, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                        unsigned int multiViewCount);
    virtual void render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection = nullptr);

    // Sorted by render order first when the order changed; cameras of equal
    // order keep the order in which they joined. Not retained.
    const std::vector<Camera*>& getCameras();
    // Null once a script has taken it out of the scene and it went.
    Camera* getDefaultCamera() const;
    // Owned by the scene; null unless the scene was made with physics.
    PhysicsWorld* getPhysicsWorld() const { return _physicsWorld; }
    // Retained; null unless the scene was made with physics.
    Physics3DWorld* getPhysics3DWorld() const { return _physics3DWorld.get(); }
    // The camera of the 3D physics debug lines (retained); without one they
    // are drawn through the last default camera of the frame.
    void setPhysics3DDebugCamera(Camera* camera);
    // The lights in the running scene, in the order they entered. Not
    // retained: each light joins on enter and leaves on exit.
    const std::vector<BaseLight*>& getLights() const { return _lights; }
    void setCameraOrderDirty() { _cameraOrderDirty = true; }

    // Retained. The mesh steps with the scene; it draws its debug geometry
    // while the scene renders for the navigation debug camera (retained).
    void setNavMesh(NavMesh* navMesh);
    NavMesh* getNavMesh() const { return _navMesh.get(); }
    void setNavMeshDebugCamera(Camera* camera);

    // Steps the physics world first, when it steps itself, then the 3D
    // physics world, then the navigation mesh; a scene without them has
    // nothing to step.
    void stepPhysicsAndNavigation(float deltaTime);

    // The default camera follows the director's projection and window size.
    void onProjectionChanged(EventCustom* event);

protected:
    friend class BaseLight;
    friend class Camera;

    // Plain: a camera is listed from setScene(this) until it leaves the
    // scene (onExit, its destructor).
    std::vector<Camera*> _cameras;
    // Weak: a child, which a script may remove like any other.
    WeakRef<Camera> _defaultCamera;
    bool _cameraOrderDirty = true;
    Retained<EventListenerCustom> _projectionListener;
    // Plain: a light is listed from its onEnter to its onExit.
    std::vector<BaseLight*> _lights;
    PhysicsWorld* _physicsWorld = nullptr;
    Retained<NavMesh> _navMesh;
    Retained<Camera> _navMeshDebugCamera;
    Retained<Physics3DWorld> _physics3DWorld;
    Retained<Camera> _physics3dDebugCamera;
};

} // namespace veved2d
