/*
 * Draws a node tree once for each visible camera and steps the physics and navigation worlds
 * attached to it. The constructor adds the default camera and listens for projection changes; an
 * init variant then sets the size and, if asked, makes the worlds. In a frame, render takes the
 * sorted cameras, loads each one's view-projection, visits the tree to queue commands and has the
 * renderer draw them before the next camera starts. Camera::_visitingCamera is shared by the whole
 * program: it names the camera of the current pass and is null once render ends.
 */
#include "engine/scene2d/nodes/Scene.h"

#include "engine/base/Director.h"
#include "engine/base/KeepAlive.h"
#include "engine/base/Log.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/base/Vector.h"
#include "engine/physics/navmesh/NavMesh.h"
#include "engine/physics/physics2d/PhysicsWorld.h"
#include "engine/physics/physics3d/Physics3DWorld.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/nodes/Camera.h"

#include <algorithm>
#include <cstdio>

namespace veved2d {

Scene* Scene::create()
{
    auto* scene = new Scene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

Scene* Scene::createWithSize(const Size& size)
{
    auto* scene = new Scene();
    if (scene->initWithSize(size)) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

Scene* Scene::createWithPhysics()
{
    auto* scene = new Scene();
    if (scene->initWithPhysics()) {
        scene->autorelease();
        return scene;
    }
    // This also undoes a half-made scene: if the 2D world exists but the 3D one failed, the
    // destructor deletes the first.
    delete scene;
    return nullptr;
}

Scene::Scene()
{
    // The position then refers to the scene's lower left corner, while the anchor set next still
    // centres scaling and rotation.
    setIgnoreAnchorPointForPosition(true);
    Node::setAnchorPoint(Vec2(0.5f, 0.5f));
    _cameraOrderDirty = true;
    _defaultCamera = Camera::create();
    // The child list is what keeps the camera alive, since _defaultCamera is only a weak
    // reference.
    addChild(_defaultCamera);
    if (_eventDispatcher) {
        // The callback holds a plain pointer to this scene, so the destructor has to remove the
        // listener.
        _projectionListener = _eventDispatcher->addCustomEventListener(
            Director::EVENT_PROJECTION_CHANGED, [this](EventCustom* event) { onProjectionChanged(event); });
    }
    Camera::_visitingCamera = nullptr;
}

Scene::~Scene()
{
    // The debug cameras are released while _cameras is still intact, so one destroyed here can
    // take itself off the list. Cameras among the children go later, in Node's destructor, when
    // the list no longer exists.
    _navMesh.reset();
    _navMeshDebugCamera.reset();
    _physics3DWorld.reset();
    _physics3dDebugCamera.reset();
    // Cameras that outlive the scene must not reach back into it.
    for (Camera* camera : _cameras)
        camera->_scene = nullptr;
    _cameras.clear();
    delete _physicsWorld;
    _physicsWorld = nullptr;
    if (_projectionListener) {
        if (_eventDispatcher)
            _eventDispatcher->removeEventListener(_projectionListener.get());
        _projectionListener = nullptr;
    }
}

Camera* Scene::getDefaultCamera() const
{
    return _defaultCamera;
}

std::string Scene::getDescription() const
{
    // The longest result, with tag -2147483648, is 27 characters and the closing zero, well within
    // 64.
    char text[64];
    std::snprintf(text, sizeof(text), "<Scene | tag = %d>", _tag);
    return text;
}

bool Scene::init()
{
    setContentSize(_director->getWinSize());
    return true;
}

bool Scene::initWithSize(const Size& size)
{
    setContentSize(size);
    return true;
}

bool Scene::initWithPhysics()
{
    if (!_director)
        return false;
    // Worlds that already exist are kept, so a repeated call makes only what is still lacking.
    if (!_physicsWorld)
        _physicsWorld = PhysicsWorld::createForScene(*this);
    if (!_physicsWorld)
        return false;
    setContentSize(_director->getWinSize());
    if (!_physics3DWorld) {
        Physics3DWorldDescription description;
        description.isDebugDrawEnabled = false;
        description.gravity = Vec3(0.0f, -9.8f, 0.0f);
        _physics3DWorld = Physics3DWorld::create(&description);
        if (!_physics3DWorld)
            return false;
    }
    return true;
}

void Scene::setPhysics3DDebugCamera(Camera* camera)
{
    // Unlike the navigation debug camera, this one need not be in the scene's camera list: render
    // uses it directly after the camera passes.
    _physics3dDebugCamera = camera;
}

void Scene::onEnter()
{
    Node::onEnter();
}

void Scene::removeAllChildren()
{
    Camera* camera = _defaultCamera;
    // Removal drops the child list's hold, which may be the last one; without this retain the
    // camera could be destroyed before it is added back.
    if (camera)
        camera->retain();
    Node::removeAllChildren();
    if (camera) {
        addChild(camera);
        camera->release();
    }
}

void Scene::onProjectionChanged(EventCustom*)
{
    if (_defaultCamera)
        _defaultCamera->initDefault();
}

// Sorts the live list in place, and only when flagged: cameras A, B, C with orders 0, 1, 0 become
// A, C, B. A camera joining or leaving changes the same vector, so don't iterate over the result
// while handlers can run.
const std::vector<Camera*>& Scene::getCameras()
{
    if (_cameraOrderDirty) {
        std::stable_sort(_cameras.begin(), _cameras.end(), [](const Camera* a, const Camera* b) {
            return a->getRenderOrder() < b->getRenderOrder();
        });
        _cameraOrderDirty = false;
    }
    return _cameras;
}

void Scene::render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection)
{
    // A single view. The transform is never null in this form, so each camera drawn gets an
    // additional transform.
    render(renderer, &eyeTransform, eyeProjection, 1);
}

void Scene::render(Renderer* renderer, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                   unsigned int multiViewCount)
{
    if (!renderer) {
        log("Scene::render: the renderer should not be null");
        return;
    }
    const Mat4 transform = getNodeToParentTransform();

    // Cameras may join, leave or go away while the tree is visited: walk a
    // retaining copy and skip those that left.
    Vector<Camera*> cameras;
    for (Camera* camera : getCameras())
        cameras.pushBack(camera);
    Camera* lastDefault = nullptr;
    for (Camera* camera : cameras) {
        if (camera->_scene != this || !camera->isVisible())
            continue;
        Camera::_visitingCamera = camera;
        // The list above retains this camera until the function returns, so the plain pointer
        // stays valid for the debug pass.
        if (camera->getCameraFlag() == 1)
            lastDefault = camera;

        for (unsigned int i = 0; i < multiViewCount; ++i) {
            // With E for the eye's projection and P for the camera's, this is E x inverse(P), so
            // that multiplying it by P gives E.
            if (eyeProjections)
                camera->setAdditionalProjection(eyeProjections[i] * camera->getProjectionMatrix().getInversed());
            // Inverted because a view moves the world opposite to the eye: an eye at (3, 0, 0)
            // becomes a shift by (-3, 0, 0).
            if (eyeTransforms)
                camera->setAdditionalTransform(eyeTransforms[i].getInversed());
            // View i has its own projection stack, popped after the pass. The matrix is read only
            // after both additions, so that it includes them.
            _director->pushProjectionMatrix(i);
            _director->loadProjectionMatrix(camera->getViewProjectionMatrix(), i);
        }

        camera->apply();
        camera->clearBackground();
        visit(renderer, transform, 0);
        // Has to come before renderer->render, which draws this camera's queued commands while its
        // state is still applied.
        if (_navMesh && camera == _navMeshDebugCamera.get())
            _navMesh->debugDraw(renderer);
        renderer->render();
        camera->restore();

        for (unsigned int i = 0; i < multiViewCount; ++i)
            _director->popProjectionMatrix(i);
    }

    // The 3D physics debug lines, through their own camera or the last
    // default one; with neither nothing is drawn.
    if (_physics3DWorld && _physics3DWorld->isDebugDrawEnabled()) {
        Camera* camera = _physics3dDebugCamera ? _physics3dDebugCamera.get() : lastDefault;
        if (camera) {
            // The member may be the only hold on this camera, and setting another debug camera
            // would drop it in the middle of the pass.
            camera->retain();
            Camera::_visitingCamera = camera;
            for (unsigned int i = 0; i < multiViewCount; ++i) {
                if (eyeProjections)
                    camera->setAdditionalProjection(eyeProjections[i] * camera->getProjectionMatrix().getInversed());
                if (eyeTransforms)
                    camera->setAdditionalTransform(eyeTransforms[i].getInversed());
                _director->pushProjectionMatrix(i);
                _director->loadProjectionMatrix(camera->getViewProjectionMatrix(), i);
            }
            camera->apply();
            camera->clearBackground();
            _physics3DWorld->debugDraw(renderer);
            renderer->render();
            camera->restore();
            for (unsigned int i = 0; i < multiViewCount; ++i)
                _director->popProjectionMatrix(i);
            camera->release();
        }
    }

    Camera::_visitingCamera = nullptr;
}

void Scene::stepPhysicsAndNavigation(float deltaTime)
{
    // A handler may release this scene, and with it its worlds.
    KeepAlive keep(this);
    // A 2D world with automatic stepping off is left for its user to step.
    if (_physicsWorld && _physicsWorld->isAutoStep())
        _physicsWorld->update(deltaTime, false);
    // Each world is read from its member only when its turn comes, since a handler in an earlier
    // step may have replaced or cleared it.
    if (Physics3DWorld* world = _physics3DWorld.get()) {
        KeepAlive keepWorld(world);
        world->stepSimulate(deltaTime);
    }
    if (NavMesh* navMesh = _navMesh.get()) {
        KeepAlive keepMesh(navMesh);
        navMesh->update(deltaTime);
    }
}

void Scene::setNavMesh(NavMesh* navMesh)
{
    // Null ends both the stepping and the debug drawing, which test this member.
    _navMesh = navMesh;
}

void Scene::setNavMeshDebugCamera(Camera* camera)
{
    // The mesh is drawn only when render reaches this camera, so it has to be visible and listed
    // in this scene.
    _navMeshDebugCamera = camera;
}

} // namespace veved2d
