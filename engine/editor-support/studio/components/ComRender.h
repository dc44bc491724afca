#pragma once

// A game object's visible node (sprite, tile map, particles, armature or a
// GUI widget tree), added to the owner when the component arrives unless it
// has a parent already.

#include "engine/base/Retained.h"
#include "engine/scene2d/nodes/Component.h"

#include <string>

namespace veved2d {
class Node;
}

namespace vevedstudio {

class ComRender : public veved2d::Component {
public:
    static const char* const COMPONENT_NAME;

    static ComRender* create();
    static ComRender* create(veved2d::Node* node, const char* comName);
    static veved2d::Ref* createInstance();

    ComRender();
    ComRender(veved2d::Node* node, const char* comName);
    ~ComRender() override;

    bool serialize(void* r) override;
    void onEnter() override;
    void onExit() override;
    void onAdd() override;
    void onRemove() override;

    virtual veved2d::Node* getNode() { return _render.get(); }
    virtual void setNode(veved2d::Node* node);

private:
    void attachToOwner();
    // The armature of an armature file, playing the record's action.
    veved2d::Node* createArmature(const std::string& filePath, const char* actionName);

    veved2d::Retained<veved2d::Node> _render;
};

} // namespace vevedstudio
