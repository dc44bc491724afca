/*
 * Draws an indexed mesh from GL buffers, alone through execute() or inside a batch through
 * preBatchDraw(), batchDraw() and postBatchDraw(), in that order. A material brings its own
 * passes, so the opening and closing steps skip it; otherwise a program state, texture and state
 * block supply the set-up. On the program state path a batch can use a vertex array object, built
 * on first need and kept until init() sees other inputs or the command dies.
 */
#include "engine/renderer/commands/MeshCommand.h"

#include "engine/base/settings/Configuration.h"
#include "engine/base/Director.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/materials/Material.h"
#include "engine/renderer/materials/Pass.h"
#include "engine/renderer/materials/Technique.h"
#include "engine/renderer/Renderer.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstring>

namespace veved2d {

MeshCommand::MeshCommand()
{
    _type = RenderCommand::Type::MESH_COMMAND;
}

MeshCommand::~MeshCommand()
{
    releaseVAO();
}

void MeshCommand::init(float globalZOrder, Material* material, uint32_t vertexBuffer, uint32_t indexBuffer,
                       uint32_t primitive, uint32_t indexFormat, ssize_t indexCount, const Mat4& mv, uint32_t flags)
{
    // The shared init clears _material, so the material is stored after it. Passing a null program
    // state also drops a vertex array left from an earlier use with one.
    init(globalZOrder, 0, nullptr, nullptr, vertexBuffer, indexBuffer, primitive, indexFormat, indexCount, mv, flags);
    _material = material;
}

void MeshCommand::init(float globalZOrder, uint32_t textureID, GLProgramState* glProgramState,
                       RenderState::StateBlock* stateBlock, uint32_t vertexBuffer, uint32_t indexBuffer,
                       uint32_t primitive, uint32_t indexFormat, ssize_t indexCount, const Mat4& mv, uint32_t flags)
{
    RenderCommand::init(globalZOrder, mv, flags);

    // A vertex array object built for other buffers or another program
    // state would draw the old set-up.
    if (vertexBuffer != _vertexBuffer || indexBuffer != _indexBuffer || glProgramState != _glProgramState)
        releaseVAO();

    _material = nullptr;
    _textureID = textureID;
    _glProgramState = glProgramState;
    _stateBlock = stateBlock;
    _vertexBuffer = vertexBuffer;
    _indexBuffer = indexBuffer;
    _primitive = primitive;
    _indexFormat = indexFormat;
    _indexCount = indexCount;
    _mv = mv;
    _is3D = true;
}

void MeshCommand::genMaterialID(uint32_t texID, void* glProgramState, uint32_t vertexBuffer, uint32_t indexBuffer,
                                BlendFunc blend)
{
    // The program state's full pointer value takes words 1 and 2 (word 2
    // stays 0 on 32-bit builds).
    uint32_t words[7] = {texID, 0, 0, vertexBuffer, indexBuffer, blend.src, blend.dst};
    static_assert(sizeof(void*) <= 2 * sizeof(uint32_t), "pointer wider than two words");
    std::memcpy(&words[1], &glProgramState, sizeof(void*));
    // Hashes all 28 bytes with a fixed seed, so equal inputs give equal ids. Different inputs can
    // in principle collide, as the id is only 32 bits wide.
    _materialID = XXH32(words, sizeof(words), 0);
}

void MeshCommand::drawOnce()
{
    // Without buffers GL would read client memory at the offsets.
    if (!_vertexBuffer || !_indexBuffer)
        return;
    // With an element buffer bound, the null pointer means offset 0 in that buffer, so drawing
    // starts at the first index.
    glDrawElements(_primitive, static_cast<GLsizei>(_indexCount), _indexFormat, nullptr);
    if (auto* renderer = Director::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(_indexCount);
    }
}

void MeshCommand::applyRenderState()
{
    GLStateCache::bindTexture2D(_textureID);
    if (_stateBlock)
        _stateBlock->bind();
}

void MeshCommand::drawMaterialPasses()
{
    Technique* technique = _material->getTechnique();
    if (!technique)
        return;
    // Records whether this loop bound the buffers itself, so that they are unbound at the end only
    // in that case.
    bool boundBuffers = false;
    for (Pass* pass : technique->getPasses()) {
        // A pass without a program state to use is skipped.
        if (pass->bind(_mv, true)) {
            // Without an attribute binding nothing else binds the buffers
            // (in a batch, or after a pass whose binding unbound them).
            if (!pass->getVertexAttributeBinding()) {
                glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
                boundBuffers = true;
            }
            drawOnce();
        }
        // Runs for a skipped pass too, whatever bind() returned.
        pass->unbind();
    }
    if (boundBuffers) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

void MeshCommand::execute()
{
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);

    if (_material) {
        drawMaterialPasses();
    } else if (_glProgramState) {
        // Unlike the batch path, nothing has set up the attributes beforehand, so the program
        // state is applied as a whole here. The array buffer bound above is what its attribute
        // pointers can refer to.
        _glProgramState->apply(_mv);
        applyRenderState();
        drawOnce();
    }

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void MeshCommand::preBatchDraw()
{
    // Without buffers nothing is drawn (drawOnce), so no attribute is set up
    // either: pointers into no buffer are an error inside a vertex array.
    if (_material || !_glProgramState || !_vertexBuffer || !_indexBuffer)
        return;
    if (Configuration::getInstance()->supportsVertexArrayObject() && !_vao)
        buildVAO();
    if (_vao) {
        GLStateCache::bindVAO(_vao);
    } else {
        // Attribute pointers capture the array buffer bound when they are set, so it is bound
        // before applyAttributes(). The element buffer is only read at the draw and can follow.
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        _glProgramState->applyAttributes();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    }
}

void MeshCommand::batchDraw()
{
    if (_material) {
        drawMaterialPasses();
        return;
    }
    if (!_glProgramState)
        return;
    // The attributes were set by preBatchDraw() and hold for the whole batch; only program,
    // uniforms and render state are renewed for each draw.
    _glProgramState->applyGLProgram(_mv);
    // The user uniforms too, or values never applied would not reach GL.
    _glProgramState->applyUniforms();
    applyRenderState();
    drawOnce();
}

void MeshCommand::postBatchDraw()
{
    // The same test as in preBatchDraw(), so only a set-up that was opened is undone. An init()
    // between the two calls could change the outcome.
    if (_material || !_glProgramState || !_vertexBuffer || !_indexBuffer)
        return;
    if (_vao) {
        // The element buffer binding belongs to the vertex array, so unbinding the array is
        // enough; binding 0 to the element target first would erase it from the array.
        GLStateCache::bindVAO(0);
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    RenderState::StateBlock::restore(0);
}

void MeshCommand::buildVAO()
{
    releaseVAO();
    glGenVertexArrays(1, &_vao);
    GLStateCache::bindVAO(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    const uint32_t flags = _glProgramState->getVertexAttribsFlags();
    // The enabled slots are stored in the bound vertex array, so they are switched on here
    // directly. Flags of 5, for example, enable slots 0 and 2.
    for (GLuint slot = 0; slot < 32; ++slot) {
        if (flags & (1u << slot))
            glEnableVertexAttribArray(slot);
    }
    _glProgramState->applyAttributes(false);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    // Must come before the element buffer is unbound: with the array still bound, that unbind
    // would be recorded in it and later draws would find no indices.
    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshCommand::releaseVAO()
{
    if (!_vao)
        return;
    glDeleteVertexArrays(1, &_vao);
    _vao = 0;
    // GL itself falls back to array 0 when the bound one is deleted; going through GLStateCache
    // lets the cache know as well.
    GLStateCache::bindVAO(0);
}

} // namespace veved2d
