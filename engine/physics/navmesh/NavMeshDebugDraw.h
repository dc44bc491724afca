#pragma once

#include "engine/base/Retained.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/Vec3.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/materials/RenderState.h"

#include <DebugDraw.h>

#include <cstdint>
#include <vector>

namespace veved2d {

class GLProgram;
class Renderer;

// Collects the lines and triangles of Detour's drawing helpers into batches
// and draws them all from one vertex buffer through one 3D custom command.
// The buffer and the program are taken at the first draw, so nothing here
// needs a GL context before then.
class NavMeshDebugDraw : public duDebugDraw {
public:
    struct Vertex {
        float position[3];
        float colour[4];
    };
    struct Batch {
        uint32_t primitive;  // GL code; 0 for points and quads, never drawn
        bool depthMask;
        uint32_t first;
        uint32_t end;
        float lineWidth;
    };

    NavMeshDebugDraw();
    ~NavMeshDebugDraw() override;

    void depthMask(bool state) override;
    void texture(bool state) override;
    void begin(duDebugDrawPrimitives prim, float size = 1.0f) override;
    void vertex(const float* pos, unsigned int color) override;
    void vertex(float x, float y, float z, unsigned int color) override;
    void vertex(const float* pos, unsigned int color, const float* uv) override;
    void vertex(float x, float y, float z, unsigned int color, float u, float v) override;
    void end() override;

    void clear();
    // Queues the command that draws every batch.
    void draw(Renderer* renderer);

    const std::vector<Vertex>& getVertices() const { return _vertices; }
    const std::vector<Batch>& getBatches() const { return _batches; }
    bool hasOpenBatch() const { return _open; }
    CustomCommand& getCommand() { return _command; }

    // A 32-bit RGBA colour (red in the lowest byte) as floats 0 to 1.
    static void unpackColour(unsigned int color, float* out);

private:
    void onDraw();

    std::vector<Vertex> _vertices;
    std::vector<Batch> _batches;
    Batch _current{};
    bool _open = false;
    // Weak: the program cache holds it and may drop it; taken again then.
    WeakRef<GLProgram> _program;
    CustomCommand _command;
    Retained<RenderState::StateBlock> _stateBlock;
    bool _depthMask = true;
    uint32_t _vbo = 0;
    bool _dirty = true;
};

} // namespace veved2d
