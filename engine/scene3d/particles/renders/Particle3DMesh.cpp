/*
 * Holds the GL objects behind a particle mesh and turns CPU-side vertex and index arrays into one
 * queued draw. init picks the program and makes the command, ensureBuffers makes the buffers, and
 * submit uploads the arrays and queues the command; without the first two, submit returns 0 and
 * draws nothing. The buffers keep the size they were made with, and submit cuts the data down to
 * it. There is one command and one pair of buffers, so a second submit before the renderer has
 * drawn would overwrite the first.
 */
#include "engine/scene3d/particles/renders/Particle3DMesh.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/buffers/IndexBuffer.h"
#include "engine/renderer/commands/MeshCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/renderer/buffers/VertexBuffer.h"
#include "engine/scene2d/nodes/Camera.h"

#include <algorithm>
#include <limits>

namespace veved2d {

namespace {

// A 16-bit index reaches 0 to 65,535, which is exactly 65,536 vertices.
constexpr size_t kMaxNarrowVertices = 65536;
constexpr uint32_t kDynamicDraw = 0x88E8; // GL_DYNAMIC_DRAW

} // namespace

// The matrix is column-major, so each axis is a column and the eye is the translation. The axes
// are not normalised: a scaled camera node passes its scale on to whatever is built from them.
Particle3DCameraAxes particle3DCameraAxes(const Mat4& m)
{
    Particle3DCameraAxes axes;
    axes.right = Vec3(m.m[0], m.m[1], m.m[2]);
    axes.up = Vec3(m.m[4], m.m[5], m.m[6]);
    axes.back = Vec3(m.m[8], m.m[9], m.m[10]);
    axes.eye = Vec3(m.m[12], m.m[13], m.m[14]);
    return axes;
}

// On false, *cameraWorld is left as it was, so the caller must check the result before using it.
bool visitingCameraWorld(Mat4* cameraWorld)
{
    const Camera* camera = Camera::getVisitingCamera();
    if (!camera)
        return false;
    *cameraWorld = camera->getNodeToWorldTransform();
    return true;
}

Particle3DMesh::Particle3DMesh() = default;

Particle3DMesh::~Particle3DMesh()
{
    releaseBuffers();
    _programState.reset();
    delete _meshCommand;
}

// Can be called again, as the quad render's reset does: program state, texture and command are
// replaced while the buffers stay. Without a program the state is null and submit refuses to draw.
void Particle3DMesh::init(const std::string& textureFile, RenderState::StateBlock* stateBlock, bool depthTest,
                          bool depthWrite, bool cullFace)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("Shader3DParticleColor");
    // The plain colour program is the fallback, replaced only once a texture has really loaded, so
    // a missing file still gives a drawable mesh.
    _texture = nullptr;
    if (!textureFile.empty()) {
        if (TextureCache* cache = Director::getInstance()->getTextureCache())
            _texture = cache->addImage(textureFile);
        if (_texture)
            program = GLProgramCache::getInstance()->getGLProgram("Shader3DParticleTexture");
    }
    _programState = program ? GLProgramState::create(program) : nullptr;
    if (_programState) {
        // The attributes are interleaved: position at byte 0, texture coordinate at 12, colour at
        // 20, and the next vertex at 36. A change to Particle3DVertex must keep these bindings in
        // step.
        const int32_t stride = static_cast<int32_t>(sizeof(Particle3DVertex));
        _programState->setVertexAttribBufferOffset("a_position", 3, GL_FLOAT, GL_FALSE, stride,
                                                   offsetof(Particle3DVertex, position));
        _programState->setVertexAttribBufferOffset("a_texCoord", 2, GL_FLOAT, GL_FALSE, stride,
                                                   offsetof(Particle3DVertex, uv));
        _programState->setVertexAttribBufferOffset("a_color", 4, GL_FLOAT, GL_FALSE, stride,
                                                   offsetof(Particle3DVertex, color));
    }
    delete _meshCommand;
    _meshCommand = new MeshCommand();
    _meshCommand->setTransparent(true);
    _meshCommand->setSkipBatching(true);
    // The caller's block is changed in place, so whatever depth and culling it held before is
    // overwritten.
    if (stateBlock) {
        stateBlock->setDepthTest(depthTest);
        stateBlock->setDepthWrite(depthWrite);
        stateBlock->setCullFace(cullFace);
        stateBlock->setCullFaceSide(GL_BACK);
    }
}

Texture2D* Particle3DMesh::getTexture() const
{
    return _texture;
}

void Particle3DMesh::setTexture(Texture2D* texture)
{
    _texture = texture;
}

// A buffer that exists is kept whatever its size, so true does not promise room for the counts
// asked for. Callers limit themselves by vertexCapacity and indexCapacity, or call releaseBuffers
// first to get a new size.
bool Particle3DMesh::ensureBuffers(size_t vertexCount, size_t indexCount, const char* owner)
{
    // The buffers take their counts as int. A larger count skips creation and ends in the failure
    // below instead of wrapping to a negative number.
    constexpr size_t kIntMax = static_cast<size_t>(std::numeric_limits<int>::max());
    if (!_vertexBuffer && vertexCount <= kIntMax) {
        _vertexBuffer = VertexBuffer::create(static_cast<int>(sizeof(Particle3DVertex)),
                                                            static_cast<int>(vertexCount), kDynamicDraw);
    }
    if (!_indexBuffer && indexCount <= kIntMax) {
        // The width follows the vertex count, not the index count. For quads, 16,384 particles
        // make 65,536 vertices and stay at 16 bits; one more particle makes 65,540 and needs 32.
        const auto type = vertexCount > kMaxNarrowVertices ? IndexBuffer::IndexType::INDEX_TYPE_UINT_32
                                                           : IndexBuffer::IndexType::INDEX_TYPE_SHORT_16;
        _indexBuffer = IndexBuffer::create(type, static_cast<int>(indexCount), kDynamicDraw);
    }
    if (hasBuffers())
        return true;
    // The flag is not cleared afterwards, so a render that retries each frame logs once per mesh.
    if (!_failureLogged) {
        _failureLogged = true;
        log("%s: no buffers for %zu vertices and %zu indices; nothing is drawn", owner, vertexCount, indexCount);
    }
    return false;
}

void Particle3DMesh::releaseBuffers()
{
    _vertexBuffer.reset();
    _indexBuffer.reset();
}

size_t Particle3DMesh::vertexCapacity() const
{
    return _vertexBuffer ? static_cast<size_t>(_vertexBuffer->getVertexNumber()) : 0;
}

size_t Particle3DMesh::indexCapacity() const
{
    return _indexBuffer ? static_cast<size_t>(_indexBuffer->getIndexNumber()) : 0;
}

bool Particle3DMesh::wideIndices() const
{
    return _indexBuffer && _indexBuffer->getType() == IndexBuffer::IndexType::INDEX_TYPE_UINT_32;
}

size_t Particle3DMesh::submit(Renderer* renderer, const std::vector<Particle3DVertex>& vertices,
                              size_t vertexCount, const std::vector<uint32_t>& indices, size_t indexCount,
                              float globalOrder, RenderState::StateBlock* stateBlock, const BlendFunc& blend,
                              const Mat4& transform, uint32_t flags)
{
    if (!renderer || !hasBuffers() || !_meshCommand || !_programState)
        return 0;
    // Each count is held to what was asked for, what the array contains and what the buffer can
    // take, so neither the read nor the upload runs past its end.
    vertexCount = std::min({vertexCount, vertices.size(), vertexCapacity()});
    indexCount = std::min({indexCount, indices.size(), indexCapacity()});
    if (vertexCount == 0 || indexCount == 0)
        return 0;
    _vertexBuffer->updateVertices(vertices.data(), static_cast<int>(vertexCount), 0);
    if (wideIndices()) {
        _indexBuffer->updateIndices(indices.data(), static_cast<int>(indexCount), 0);
    } else {
        // A member, so its storage is reused from frame to frame. The cast keeps the value because
        // 16-bit buffers are made only for vertex counts whose indices fit.
        _narrow.resize(indexCount);
        for (size_t i = 0; i < indexCount; ++i)
            _narrow[i] = static_cast<uint16_t>(indices[i]);
        _indexBuffer->updateIndices(_narrow.data(), static_cast<int>(indexCount), 0);
    }
    if (stateBlock)
        stateBlock->setBlendFunc(blend);
    // Texture name 0 binds no texture; it is used when none was loaded or the weak reference has
    // gone null.
    _meshCommand->init(globalOrder, _texture ? _texture->getName() : 0, _programState.get(), stateBlock,
                       _vertexBuffer->getVBO(), _indexBuffer->getVBO(), GL_TRIANGLES,
                       wideIndices() ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, static_cast<ssize_t>(indexCount),
                       transform, flags);
    _meshCommand->setTransparent(true);
    _meshCommand->setSkipBatching(true);
    // Constant white, since each particle's colour travels in its vertices through a_color.
    _programState->setUniformVec4("u_color", Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    renderer->addCommand(_meshCommand);
    return indexCount;
}

} // namespace veved2d
