#pragma once

#include "engine/scene2d/Node.h"

#include <string>
#include <vector>

namespace veved2d {

class Camera;
class Renderer;

// The root of a tree that the director runs. It creates its default camera
// and keeps the list of the cameras that see it; each camera joins the list
// when it enters the scene and leaves it when it exits.
class Scene : public Node {
public:
    static Scene* create();

    ~Scene() override;

    // "<Scene | tag = %d>"
    std::string getDescription() const override;

    bool init() override;

    // Sorted by render order first when the order changed; cameras of equal
    // order keep the order in which they joined. Not retained.
    const std::vector<Camera*>& getCameras();
    Camera* getDefaultCamera() const { return _defaultCamera; }
    void setCameraOrderDirty() { _cameraOrderDirty = true; }

    // Renders the scene once per visible camera, in camera order: the
    // camera's view-projection becomes the projection, the tree queues its
    // commands and the renderer draws them.
    virtual void render(Renderer* renderer, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                        unsigned int multiViewCount);
    virtual void render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection = nullptr);

    // Advances the scene's physics worlds and navigation mesh.
    void stepPhysicsAndNavigation(float deltaTime);

protected:
    friend class Camera;

    Scene();

    std::vector<Camera*> _cameras;
    Camera* _defaultCamera = nullptr;
    bool _cameraOrderDirty = true;
};

} // namespace veved2d
