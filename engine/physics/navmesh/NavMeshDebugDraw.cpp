/*
 * Turns the begin, vertex and end calls of Detour's debug drawing into coloured vertices and index
 * ranges over them, then draws those ranges with OpenGL. One vertex array is shared by all
 * batches, and each batch remembers the slice it owns, its depth mask and its line width.
 * Collecting touches only memory. Drawing queues a command whose callback later uploads the array
 * if a vertex was added since the last upload, and issues one draw call per drawable batch.
 */
#include "engine/physics/navmesh/NavMeshDebugDraw.h"

#include "engine/base/Director.h"
#include "engine/base/math/Mat4.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/Renderer.h"

#include <cstddef>

namespace veved2d {

NavMeshDebugDraw::NavMeshDebugDraw()
{
    _command.set3D(true);
    _command.setTransparent(true);
    _stateBlock.reset(RenderState::StateBlock::create());
    _stateBlock->setCullFace(true);
    _stateBlock->setCullFaceSide(GL_BACK);
    _stateBlock->setDepthTest(true);
    _stateBlock->setBlend(true);
    _stateBlock->setBlendSrc(GL_SRC_ALPHA);
    _stateBlock->setBlendDst(GL_ONE_MINUS_SRC_ALPHA);
}

NavMeshDebugDraw::~NavMeshDebugDraw()
{
    _stateBlock.reset();
    if (_vbo)
        glDeleteBuffers(1, &_vbo);
}

// Byte i of the colour becomes out[i], scaled by about 1/255: 0x80FF0000 gives 0, 0, 1 and roughly
// 0.502, so out must have room for four floats.
void NavMeshDebugDraw::unpackColour(unsigned int color, float* out)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<float>((color >> (8 * i)) & 0xff) * 0.003921569f;
}

void NavMeshDebugDraw::depthMask(bool state)
{
    // Only begin reads this, so a change made while a batch is open applies from the next batch
    // on.
    _depthMask = state;
}

void NavMeshDebugDraw::texture(bool)
{
}

void NavMeshDebugDraw::begin(duDebugDrawPrimitives prim, float size)
{
    // Batches don't nest: a second begin is ignored and its vertices join the batch already open.
    if (_open)
        return;
    uint32_t primitive = 0;
    if (prim == DU_DRAW_LINES)
        primitive = GL_LINES;
    else if (prim == DU_DRAW_TRIS)
        primitive = GL_TRIANGLES;
    // The range is half open and starts empty; end moves its upper bound to the vertex count of
    // that moment.
    const auto first = static_cast<uint32_t>(_vertices.size());
    _current = Batch{primitive, _depthMask, first, first, size};
    _open = true;
}

void NavMeshDebugDraw::vertex(const float* pos, unsigned int color)
{
    vertex(pos[0], pos[1], pos[2], color);
}

void NavMeshDebugDraw::vertex(float x, float y, float z, unsigned int color)
{
    if (!_open)
        return;
    Vertex v{{x, y, z}, {}};
    unpackColour(color, v.colour);
    _vertices.push_back(v);
    _dirty = true;
}

void NavMeshDebugDraw::vertex(const float*, unsigned int, const float*)
{
}

void NavMeshDebugDraw::vertex(float, float, float, unsigned int, float, float)
{
}

void NavMeshDebugDraw::end()
{
    if (!_open)
        return;
    _current.end = static_cast<uint32_t>(_vertices.size());
    _batches.push_back(_current);
    _open = false;
}

void NavMeshDebugDraw::clear()
{
    // The dirty flag can stay as it is, since without batches nothing is drawn and the next vertex
    // sets it.
    _vertices.clear();
    _batches.clear();
    _open = false;
}

void NavMeshDebugDraw::draw(Renderer* renderer)
{
    if (!renderer)
        return;
    _command.init(0.0f, Mat4::IDENTITY, 8);
    // The callback captures this and reads the batches when the renderer runs it, so the object
    // has to outlive the queued command.
    _command.func = [this]() { onDraw(); };
    renderer->addCommand(&_command);
}

void NavMeshDebugDraw::onDraw()
{
    if (!_program)
        _program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionColor");
    GLProgram* program = _program;
    if (!program)
        return;
    if (!_vbo) {
        // A new buffer has no storage yet, so the upload below must happen even if no vertex was
        // added.
        glGenBuffers(1, &_vbo);
        _dirty = true;
    }
    program->use();
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    // Also unbinds any vertex array, so the pointers below land in GL's own.
    GLStateCache::enableVertexAttribs(1 << GLProgram::VERTEX_ATTRIB_POSITION | 1 << GLProgram::VERTEX_ATTRIB_COLOR);
    if (_dirty) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(Vertex)),
                     _vertices.empty() ? nullptr : _vertices.data(), GL_STATIC_DRAW);
        _dirty = false;
    }
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, colour)));
    Renderer* renderer = Director::getInstance()->getRenderer();
    for (const Batch& batch : _batches) {
        if (batch.primitive == 0)
            continue;
        // The mask differs per batch, so it goes into the state block before bind applies the
        // block.
        _stateBlock->setDepthWrite(batch.depthMask);
        if (batch.primitive == GL_LINES)
            glLineWidth(batch.lineWidth);
        _stateBlock->bind();
        glDrawArrays(batch.primitive, static_cast<GLint>(batch.first), static_cast<GLsizei>(batch.end - batch.first));
        if (renderer) {
            renderer->addDrawnBatches(1);
            renderer->addDrawnVertices(static_cast<ssize_t>(batch.end - batch.first));
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace veved2d
