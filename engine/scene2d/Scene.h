#pragma once

#include "engine/scene2d/Node.h"

#include <string>
#include <vector>

namespace veved2d {

class Camera;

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

protected:
    friend class Camera;

    Scene();

    std::vector<Camera*> _cameras;
    Camera* _defaultCamera = nullptr;
    bool _cameraOrderDirty = true;
};

} // namespace veved2d
