/*
 * Builds the root of a node tree and draws that tree once per visible camera. The camera list is
 * sorted lazily: a dirty flag is raised elsewhere and cleared by the getCameras call at the start
 * of render. While a camera draws, the static Camera::_visitingCamera points at it so that nodes
 * can test their mask against it.
 */
#include "engine/scene2d/Scene.h"

#include "engine/base/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/Camera.h"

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

Scene::Scene()
{
    _cameraOrderDirty = true;
    _defaultCamera = Camera::create();
    addChild(_defaultCamera);
    Camera::_visitingCamera = nullptr;
}

Scene::~Scene() = default;

std::string Scene::getDescription() const
{
    char text[64];
    std::snprintf(text, sizeof(text), "<Scene | tag = %d>", _tag);
    return text;
}

bool Scene::init()
{
    return true;
}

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
    render(renderer, &eyeTransform, eyeProjection, 1);
}

void Scene::render(Renderer* renderer, const Mat4* /*eyeTransforms*/, const Mat4* eyeProjections,
                   unsigned int multiViewCount)
{
    Director* director = Director::getInstance();
    const Mat4& transform = Mat4::IDENTITY;

    // The list may change while the tree is visited: walk a copy.
    const std::vector<Camera*> cameras = getCameras();
    for (Camera* camera : cameras) {
        if (!camera->isVisible())
            continue;
        Camera::_visitingCamera = camera;

        for (unsigned int i = 0; i < multiViewCount; ++i) {
            // With eye projection E and camera projection P this passes E * inverse(P), which
            // gives E again once multiplied by P. It must precede the load below, which reads the
            // camera's view-projection.
            if (eyeProjections)
                camera->setAdditionalProjection(eyeProjections[i] * camera->getProjectionMatrix().getInversed());
            director->pushProjectionMatrix(i);
            director->loadProjectionMatrix(Camera::_visitingCamera->getViewProjectionMatrix(), i);
        }

        visit(renderer, transform, 0);
        // Draws what visit queued while this camera's projection is still on the stack; the pops
        // below then restore the previous one for each view.
        renderer->render();

        for (unsigned int i = 0; i < multiViewCount; ++i)
            director->popProjectionMatrix(i);
    }

    Camera::_visitingCamera = nullptr;
}

void Scene::stepPhysicsAndNavigation(float)
{
}

} // namespace veved2d
