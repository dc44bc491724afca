/*
 * Maps attribute slots to vertex buffers and sets up GL's attribute pointers from that map before
 * a draw. Each entry pairs a retained buffer with a copy of the stream description, so a buffer
 * lives at least as long as a stream uses it. use() walks the map twice: once to gather the slots
 * to enable, once to bind buffers and set pointers.
 */
#include "engine/renderer/buffers/VertexData.h"

#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/buffers/VertexBuffer.h"

#include <cstdint>

namespace veved2d {

VertexData* VertexData::create()
{
    auto* data = new VertexData();
    data->autorelease();
    return data;
}

VertexData::~VertexData()
{
    _vertexStreams.clear();
}

bool VertexData::setStream(VertexBuffer* buffer, const VertexStreamAttribute& stream)
{
    if (!buffer)
        return false;
    auto found = _vertexStreams.find(stream._semantic);
    if (found != _vertexStreams.end()) {
        found->second._buffer = buffer;
        found->second._stream = stream;
    } else {
        _vertexStreams.emplace(stream._semantic, BufferAttribute{Retained<VertexBuffer>(buffer), stream});
    }
    return true;
}

void VertexData::removeStream(int semantic)
{
    auto found = _vertexStreams.find(semantic);
    if (found == _vertexStreams.end())
        return;
    _vertexStreams.erase(found);
}

const VertexStreamAttribute* VertexData::getStreamAttribute(int semantic) const
{
    auto found = _vertexStreams.find(semantic);
    return found == _vertexStreams.end() ? nullptr : &found->second._stream;
}

// The pointer leads into the map entry and is valid until that stream is removed. Writing
// _semantic through it does not move the entry, which stays under its old key.
VertexStreamAttribute* VertexData::getStreamAttribute(int semantic)
{
    auto found = _vertexStreams.find(semantic);
    return found == _vertexStreams.end() ? nullptr : &found->second._stream;
}

VertexBuffer* VertexData::getStreamBuffer(int semantic) const
{
    auto found = _vertexStreams.find(semantic);
    return found == _vertexStreams.end() ? nullptr : found->second._buffer.get();
}

void VertexData::use()
{
    // One bit per slot: streams with semantics 0 and 2 give 1 | 4 = 5.
    uint32_t flags = 0;
    for (const auto& entry : _vertexStreams) {
        // Slots past the flag word cannot be enabled.
        if (entry.first >= 0 && entry.first < 32)
            flags |= 1u << entry.first;
    }
    GLStateCache::enableVertexAttribs(flags);

    uint32_t lastVBO = 0;
    bool first = true;
    for (const auto& entry : _vertexStreams) {
        const VertexStreamAttribute& attrib = entry.second._stream;
        VertexBuffer* buffer = entry.second._buffer.get();
        // Neighbouring streams from one buffer share a single bind. The first flag forces the
        // initial bind even if the buffer's name is 0, which would equal lastVBO.
        if (first || buffer->getVBO() != lastVBO) {
            glBindBuffer(GL_ARRAY_BUFFER, buffer->getVBO());
            lastVBO = buffer->getVBO();
            first = false;
        }
        // GL records the buffer bound at this moment for the slot, so the bind must come first.
        // The offset is then read as a byte position inside that buffer, and the stride is the
        // whole vertex size.
        glVertexAttribPointer(static_cast<GLuint>(attrib._semantic), attrib._size, static_cast<GLenum>(attrib._type),
                              attrib._normalize ? GL_TRUE : GL_FALSE, buffer->getSizePerVertex(),
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(attrib._offset)));
    }
}

} // namespace veved2d
