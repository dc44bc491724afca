/*
 * Wraps a GL index buffer in a reference-counted object whose element size follows from its index
 * type. Creation checks the byte size before any GL call, and updates pass through the shared
 * buffer helpers, which do the range checks.
 */
#include "engine/renderer/buffers/IndexBuffer.h"

#include "engine/base/Log.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/buffers/GLBufferObject.h"

namespace veved2d {

IndexBuffer* IndexBuffer::create(IndexType type, int number, uint32_t usage)
{
    auto* buffer = new IndexBuffer();
    if (!buffer->init(type, number, usage)) {
        // Not yet autoreleased, so a refused buffer can be deleted directly; its name is still 0
        // and the destructor deletes nothing in GL.
        delete buffer;
        return nullptr;
    }
    buffer->autorelease();
    return buffer;
}

bool IndexBuffer::init(IndexType type, int number, uint32_t usage)
{
    // Must be set before the size check, because getSizePerIndex reads it.
    _type = type;
    const int64_t bytes = glbuffer::checkedByteSize(getSizePerIndex(), number);
    if (bytes < 0) {
        log("IndexBuffer::create: refused %d indices", number);
        return false;
    }
    _indexNumber = number;
    _usage = usage;
    _vbo = glbuffer::create(GL_ELEMENT_ARRAY_BUFFER, bytes, usage);
    return true;
}

IndexBuffer::~IndexBuffer()
{
    glbuffer::destroy(_vbo);
}

bool IndexBuffer::updateIndices(const void* indices, int count, int begin)
{
    return glbuffer::update(GL_ELEMENT_ARRAY_BUFFER, _vbo, getSizePerIndex(), _indexNumber, indices, count, begin);
}

} // namespace veved2d
