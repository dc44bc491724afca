#pragma once

// A node drawn by a Lua function: each draw queues one custom command whose
// callback runs the node's draw handler (handler type 20) inside the
// renderer's pass, with the node's transform as 16 numbers and the flags.

#include "engine/renderer/commands/CustomCommand.h"
#include "engine/scene2d/nodes/Node.h"

#include <cstdint>

class GLNode : public veved2d::Node {
public:
    GLNode();
    ~GLNode() override = default;

    void draw(veved2d::Renderer* renderer, const veved2d::Mat4& transform, std::uint32_t flags) override;
    // Calls the Lua draw handler, if any.
    void runDrawHandler(const veved2d::Mat4& transform, std::uint32_t flags);

private:
    veved2d::CustomCommand drawCommand;
    veved2d::Mat4 _transform;
    std::uint32_t _flags = 0;
};
