/*
 * Turns each line the physics library reports into two coloured vertices in a growing array, and
 * draws that array through a renderer command. drawLine fills the array and marks it dirty, draw
 * only queues the command, and onDraw does the GL work when the command runs. The array is not
 * emptied after a draw: lines pile up until clear is called.
 */
#include "engine/physics/physics3d/Physics3DDebugDrawer.h"

#include "engine/physics/physics3d/Physics3D.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/scene3d/RawGL.h"

#include <cstddef>
#include <algorithm>

namespace veved2d {

// Three position floats and four colour floats make 7 * 4 = 28 bytes, so padding or an extra
// member stops the build.
static_assert(sizeof(Physics3DDebugDrawer::V3F_V4F) == 28, "debug line vertices are 28 bytes");

Physics3DDebugDrawer::Physics3DDebugDrawer()
{
    initGL();
}

Physics3DDebugDrawer::~Physics3DDebugDrawer()
{
    delete[] _buffer;
    _buffer = nullptr;
    if (_vao) {
        glDeleteVertexArrays(1, &_vao);
        GLStateCache::bindVAO(0);
    }
    _vao = 0;
    if (_vbo)
        glDeleteBuffers(1, &_vbo);
    _vbo = 0;
}

void Physics3DDebugDrawer::pointAttributes()
{
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V3F_V4F), reinterpret_cast<void*>(offsetof(V3F_V4F, vertex)));
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(V3F_V4F), reinterpret_cast<void*>(offsetof(V3F_V4F, color)));
}

void Physics3DDebugDrawer::initGL()
{
    ensureCapacity(512);
    // Without a GL context the lines are collected and never drawn.
    if (!glGenBuffers)
        return;
    _program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionColor");
    const bool useVAO = raw_gl::vaoSupported();
    if (useVAO) {
        glGenVertexArrays(1, &_vao);
        GLStateCache::bindVAO(_vao);
    }
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V3F_V4F) * _bufferCapacity), _buffer,
                 GL_STREAM_DRAW);
    // Without a vertex array the draw turns the arrays on through the cache.
    if (useVAO) {
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        // The bound vertex array records these pointers together with the buffer bound now, so
        // onDraw only has to bind the array again.
        pointAttributes();
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (useVAO)
        GLStateCache::bindVAO(0);
}

void Physics3DDebugDrawer::ensureCapacity(int count)
{
    if (_bufferCapacity >= _bufferCount + count)
        return;
    // At least doubles: a full 512 becomes 1024 when two more are needed. From zero it takes the
    // count asked for, so the first call gives 512.
    const int capacity = _bufferCapacity + (_bufferCapacity < count ? count : _bufferCapacity);
    auto* buffer = new V3F_V4F[static_cast<size_t>(capacity)]();
    if (_buffer)
        std::copy(_buffer, _buffer + _bufferCount, buffer);
    delete[] _buffer;
    _buffer = buffer;
    _bufferCapacity = capacity;
}

void Physics3DDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color)
{
    ensureCapacity(2);
    const Vec4 rgba(color.x(), color.y(), color.z(), 1.0f);
    _buffer[_bufferCount++] = {fromBulletVector(from), rgba};
    _buffer[_bufferCount++] = {fromBulletVector(to), rgba};
    _dirty = true;
}

void Physics3DDebugDrawer::drawContactPoint(const btVector3& PointOnB, const btVector3& normalOnB, btScalar distance,
                                            int, const btVector3& color)
{
    // The line runs along the normal for the contact distance: point (0,0,0), normal (0,1,0) and
    // distance 0.5 end at (0,0.5,0). A negative distance points it the other way.
    drawLine(PointOnB, PointOnB + normalOnB * distance, color);
}

void Physics3DDebugDrawer::reportErrorWarning(const char*) {}

void Physics3DDebugDrawer::draw3dText(const btVector3&, const char*) {}

void Physics3DDebugDrawer::draw(Renderer* renderer)
{
    _renderer = renderer;
    const Mat4 identity;
    _customCommand.init(0, identity, 0);
    // The command is a member and the lambda holds this, so the drawer must outlive the renderer's
    // use of the command.
    _customCommand.func = [this, identity] { onDraw(identity, 0); };
    renderer->addCommand(&_customCommand);
}

void Physics3DDebugDrawer::onDraw(const Mat4& transform, uint32_t)
{
    if (!_vbo)
        return;
    if (GLProgram* program = _program) {
        program->use();
        program->setUniformsForBuiltins(transform);
    }
    raw_gl::depthTest(true);
    GLStateCache::blendFunc(_blendFunc.src, _blendFunc.dst);
    if (_dirty) {
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        // Uploads the whole capacity, not just the used part. The buffer keeps its name when it
        // grows, so the recorded vertex array stays valid.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V3F_V4F) * _bufferCapacity), _buffer,
                     GL_STREAM_DRAW);
        _dirty = false;
    }
    if (_vao) {
        GLStateCache::bindVAO(_vao);
    } else {
        // 3 has bits 0 and 1 set, the two locations pointAttributes fills.
        GLStateCache::enableVertexAttribs(3);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        pointAttributes();
    }
    glDrawArrays(GL_LINES, 0, _bufferCount);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (_vao)
        GLStateCache::bindVAO(0);
    if (_renderer) {
        _renderer->addDrawnBatches(1);
        _renderer->addDrawnVertices(_bufferCount);
    }
    raw_gl::depthTest(false);
}

} // namespace veved2d
