/*
 * Creates a GL buffer object for a fixed number of equally sized vertices and lets callers rewrite
 * ranges of it. Size checks, creation, writes and deletion go through the glbuffer helpers, with
 * the stored vertex size and count passed along on each update.
 */
#include "engine/renderer/buffers/VertexBuffer.h"

#include "engine/base/Log.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/buffers/GLBufferObject.h"

namespace veved2d {

VertexBuffer* VertexBuffer::create(int sizePerVertex, int vertexNumber, uint32_t usage)
{
    auto* buffer = new VertexBuffer();
    // Still outside the autorelease pool here, so a refused object is deleted directly; its _vbo
    // is still 0.
    if (!buffer->init(sizePerVertex, vertexNumber, usage)) {
        delete buffer;
        return nullptr;
    }
    buffer->autorelease();
    return buffer;
}

bool VertexBuffer::init(int sizePerVertex, int vertexNumber, uint32_t usage)
{
    const int64_t bytes = glbuffer::checkedByteSize(sizePerVertex, vertexNumber);
    if (bytes < 0) {
        log("VertexBuffer::create: refused %d vertices of %d bytes", vertexNumber, sizePerVertex);
        return false;
    }
    _sizePerVertex = sizePerVertex;
    _vertexNumber = vertexNumber;
    _usage = usage;
    _vbo = glbuffer::create(GL_ARRAY_BUFFER, bytes, usage);
    return true;
}

VertexBuffer::~VertexBuffer()
{
    glbuffer::destroy(_vbo);
}

bool VertexBuffer::updateVertices(const void* verts, int count, int begin)
{
    return glbuffer::update(GL_ARRAY_BUFFER, _vbo, _sizePerVertex, _vertexNumber, verts, count, begin);
}

} // namespace veved2d
