#pragma once

#include "engine/base/Retained.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"
#include "engine/base/math/Vec4.h"
#include "engine/renderer/materials/RenderState.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace veved2d {

class Camera;
class GLProgramState;
class IndexBuffer;
class MeshCommand;
class Renderer;
class Texture2D;
class VertexBuffer;

// The vertex of every particle mesh: position, texture coordinate, colour.
struct Particle3DVertex {
    Vec3 position;
    Vec2 uv;
    Vec4 color;
};
static_assert(sizeof(Particle3DVertex) == 36, "the particle vertex is 36 packed bytes");

// Right, up and back axes of the visiting camera's node-to-world matrix.
struct Particle3DCameraAxes {
    Vec3 right;
    Vec3 up;
    Vec3 back;
    Vec3 eye;
};
Particle3DCameraAxes particle3DCameraAxes(const Mat4& cameraWorld);
// False without a visiting camera.
bool visitingCameraWorld(Mat4* cameraWorld);

// The GL side of a particle mesh: program state, texture, one dynamic
// vertex and index buffer and the one mesh command that draws them.
class Particle3DMesh {
public:
    // Out of line: what it holds is complete only there.
    Particle3DMesh();
    ~Particle3DMesh();
    Particle3DMesh(const Particle3DMesh&) = delete;
    Particle3DMesh& operator=(const Particle3DMesh&) = delete;

    // Program (textured when the file loads), attribute bindings and a new
    // mesh command; the state block takes the depth flags and back culling.
    void init(const std::string& textureFile, RenderState::StateBlock* stateBlock, bool depthTest,
              bool depthWrite, bool cullFace = true);

    // Makes whichever buffer is missing; indices are 32-bit past 65,536
    // vertices. False, logged once, when one cannot be made.
    bool ensureBuffers(size_t vertexCount, size_t indexCount, const char* owner);
    bool hasBuffers() const { return _vertexBuffer && _indexBuffer.get(); }
    bool hasAnyBuffer() const { return _vertexBuffer || _indexBuffer.get(); }
    void releaseBuffers();
    size_t vertexCapacity() const;
    size_t indexCapacity() const;
    bool wideIndices() const;

    // Uploads what fits the buffers and queues the command; returns the
    // index count submitted (0: nothing queued).
    size_t submit(Renderer* renderer, const std::vector<Particle3DVertex>& vertices, size_t vertexCount,
                  const std::vector<uint32_t>& indices, size_t indexCount, float globalOrder,
                  RenderState::StateBlock* stateBlock, const BlendFunc& blend, const Mat4& transform,
                  uint32_t flags);

    // Null once the texture cache has let go of it.
    Texture2D* getTexture() const;
    void setTexture(Texture2D* texture);
    GLProgramState* getProgramState() const { return _programState.get(); }
    MeshCommand* getMeshCommand() const { return _meshCommand; }
    VertexBuffer* getVertexBuffer() const { return _vertexBuffer.get(); }
    IndexBuffer* getIndexBuffer() const { return _indexBuffer.get(); }

private:
    // Weak: the texture cache owns it.
    WeakRef<Texture2D> _texture;
    Retained<GLProgramState> _programState;
    MeshCommand* _meshCommand = nullptr;
    Retained<VertexBuffer> _vertexBuffer;
    Retained<IndexBuffer> _indexBuffer;
    std::vector<uint16_t> _narrow;
    bool _failureLogged = false;
};

} // namespace veved2d
