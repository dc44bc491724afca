#pragma once

// Groups the draw commands of its armature children: each run of
// consecutive armature children is drawn inside one render group.

#include "engine/scene2d/nodes/Node.h"

#include <memory>
#include <vector>

namespace veved2d {
class GroupCommand;
}

namespace vevedstudio {

class BatchNode : public veved2d::Node {
public:
    static BatchNode* create();

    BatchNode() = default;
    ~BatchNode() override;

    bool init() override;

    void addChild(veved2d::Node* child) override;
    void addChild(veved2d::Node* child, int localZOrder) override;
    void addChild(veved2d::Node* child, int localZOrder, int tag) override;
    void addChild(veved2d::Node* child, int localZOrder, const std::string& name) override;
    void removeChild(veved2d::Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void visit(veved2d::Renderer* renderer, const veved2d::Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(veved2d::Renderer* renderer, const veved2d::Mat4& transform, std::uint32_t flags) override;

protected:
    void adopt(veved2d::Node* child);

    // One command per run of armatures drawn in a frame (a command queued
    // twice would draw its queue twice); the first made with the first
    // armature child.
    std::vector<std::unique_ptr<veved2d::GroupCommand>> _groupCommands;
};

} // namespace vevedstudio
