#pragma once

#include "engine/base/math/Mat4.h"

#include <cstdint>

namespace veved2d {

// A record that a node fills in its draw and hands to the renderer, which
// sorts it by global order (and depth in the transparent 3D bucket) and
// executes it later in the frame. Owned by the node that queues it.
class RenderCommand {
public:
    enum class Type : int {
        UNKNOWN_COMMAND = 0,
        CUSTOM_COMMAND = 2,
        BATCH_COMMAND = 3,
        GROUP_COMMAND = 4,
        MESH_COMMAND = 5,
        PRIMITIVE_COMMAND = 6,
        TRIANGLES_COMMAND = 7,
    };

    // The visit flag that asks for 3D rendering.
    static constexpr uint32_t FLAGS_RENDER_AS_3D = 8;

    virtual ~RenderCommand();

    // Sets the global order; with the 3D flag bit the command becomes 3D
    // and, while a camera is visited, takes its depth in that camera's
    // view. Without the bit it is 2D with depth 0.
    void init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags);

    Type getType() const { return _type; }
    float getGlobalOrder() const { return _globalOrder; }
    bool isTransparent() const { return _isTransparent; }
    void setTransparent(bool isTransparent) { _isTransparent = isTransparent; }
    bool isSkipBatching() const { return _skipBatching; }
    void setSkipBatching(bool value) { _skipBatching = value; }
    bool is3D() const { return _is3D; }
    void set3D(bool value) { _is3D = value; }
    float getDepth() const { return _depth; }

    // "Command Depth: %f\n" with the global order, on standard output.
    void printID();

protected:
    RenderCommand() = default;

    Type _type = Type::UNKNOWN_COMMAND;
    float _globalOrder = 0.0f;
    bool _isTransparent = true;
    bool _skipBatching = false;
    bool _is3D = false;
    float _depth = 0.0f;
};

} // namespace veved2d
