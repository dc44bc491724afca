#pragma once

// Helpers of the 3D nodes that draw with raw GL: state changes mirrored in
// the default state block (so later render states see what GL holds), and
// their buffer and draw steps.

#include "engine/base/settings/Configuration.h"
#include "engine/base/Director.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/materials/RenderState.h"
#include "engine/renderer/Renderer.h"

#include <cstddef>
#include <functional>

namespace veved2d {
namespace raw_gl {

inline void depthTest(bool enabled)
{
    if (enabled)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    if (auto* defaults = RenderState::StateBlock::_defaultState)
        defaults->setDepthTest(enabled);
}

inline void depthWrite(bool enabled)
{
    glDepthMask(enabled ? GL_TRUE : GL_FALSE);
    if (auto* defaults = RenderState::StateBlock::_defaultState)
        defaults->setDepthWrite(enabled);
}

inline void depthFunc(GLenum func)
{
    glDepthFunc(func);
    if (auto* defaults = RenderState::StateBlock::_defaultState)
        defaults->setDepthFunc(func);
}

inline void cullBackFaces()
{
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    if (auto* defaults = RenderState::StateBlock::_defaultState) {
        defaults->setCullFace(true);
        defaults->setCullFaceSide(GL_BACK);
    }
}

// Through the cache too, so that the next blended draw enables it again.
inline void blendOff()
{
    GLStateCache::blendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_BLEND);
    if (auto* defaults = RenderState::StateBlock::_defaultState)
        defaults->setBlend(false);
}

inline bool vaoSupported()
{
    return Configuration::getInstance()->supportsVertexArrayObject();
}

// Deletes what exists; the vertex array is unbound afterwards.
inline void deleteBuffers(uint32_t& vao, uint32_t& vertexBuffer, uint32_t& indexBuffer)
{
    if (vertexBuffer)
        glDeleteBuffers(1, &vertexBuffer);
    if (indexBuffer)
        glDeleteBuffers(1, &indexBuffer);
    vertexBuffer = 0;
    indexBuffer = 0;
    if (vaoSupported() && vao) {
        glDeleteVertexArrays(1, &vao);
        GLStateCache::bindVAO(0);
    }
    vao = 0;
}

// Static vertex and index buffers, and a vertex array when supported whose
// attributes setUpVAO points; both buffer targets are 0 afterwards.
inline void makeBuffers(uint32_t& vao, uint32_t& vertexBuffer, uint32_t& indexBuffer, const void* vertices,
                        size_t vertexBytes, const void* indices, size_t indexBytes,
                        const std::function<void()>& setUpVAO)
{
    const bool useVAO = vaoSupported();
    vao = 0;
    if (useVAO) {
        glGenVertexArrays(1, &vao);
        GLStateCache::bindVAO(vao);
    }
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices, GL_STATIC_DRAW);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), indices, GL_STATIC_DRAW);
    if (useVAO) {
        setUpVAO();
        GLStateCache::bindVAO(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Draws the indexed triangles through the vertex array, or else through the
// buffers with only the flagged attribute arrays on (pointed by
// pointAttributes); unbinds, then counts one draw call and the vertices.
inline void drawTriangles(uint32_t vao, uint32_t vertexBuffer, uint32_t indexBuffer, uint32_t attribFlags,
                          const std::function<void()>& pointAttributes, GLsizei indexCount, GLenum indexType,
                          ssize_t vertexCount)
{
    if (vao) {
        GLStateCache::bindVAO(vao);
    } else {
        GLStateCache::enableVertexAttribs(attribFlags);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        pointAttributes();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    }
    glDrawElements(GL_TRIANGLES, indexCount, indexType, nullptr);
    if (vao) {
        GLStateCache::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(vertexCount);
    }
}

// Attribute 0 as three floats, stride 12 (the sky-box programs).
inline void pointPositions()
{
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
}

} // namespace raw_gl
} // namespace veved2d
