/*
 * Draws a range of vertex data, through an index buffer if there is one. The retained references
 * keep both alive as long as the primitive, and draw sets up the vertices, issues one call and
 * then unbinds the buffers.
 */
#include "engine/renderer/buffers/Primitive.h"

#include "engine/platform/view/GL.h"
#include "engine/renderer/buffers/IndexBuffer.h"
#include "engine/renderer/buffers/VertexData.h"

#include <cstdint>

namespace veved2d {

Primitive* Primitive::create(VertexData* verts, IndexBuffer* indices, uint32_t type)
{
    auto* primitive = new Primitive();
    if (!primitive->init(verts, indices, type)) {
        delete primitive;
        return nullptr;
    }
    primitive->autorelease();
    return primitive;
}

bool Primitive::init(VertexData* verts, IndexBuffer* indices, uint32_t type)
{
    // Only the vertex data is required; a null index buffer selects the plain array path in draw.
    if (!verts)
        return false;
    _verts = verts;
    _indices = indices;
    _type = type;
    return true;
}

Primitive::~Primitive()
{
    _verts.reset();
    _indices.reset();
}

void Primitive::draw()
{
    if (!_verts)
        return;
    _verts->use();
    if (_indices) {
        const bool wide = _indices->getType() == IndexBuffer::IndexType::INDEX_TYPE_UINT_32;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices->getVBO());
        // GL wants a byte offset into the bound index buffer: start 6 is byte 12 with 16-bit
        // indices and byte 24 with 32-bit ones.
        const auto offset = static_cast<uintptr_t>(_start) * static_cast<uintptr_t>(_indices->getSizePerIndex());
        glDrawElements(_type, _count, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(offset));
    } else {
        // Here start and count are in vertices and need no scaling.
        glDrawArrays(_type, _start, _count);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace veved2d
