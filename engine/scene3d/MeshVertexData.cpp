/*
 * Couples a vertex buffer, held by one reference until destruction, with its own copy of the
 * attribute layout.
 */
#include "engine/scene3d/MeshVertexData.h"

#include "engine/renderer/VertexBuffer.h"

namespace veved2d {

MeshVertexData* MeshVertexData::create(VertexBuffer* vertexBuffer, const std::vector<MeshVertexAttrib>& attribs)
{
    if (!vertexBuffer)
        return nullptr;
    auto* data = new MeshVertexData();
    vertexBuffer->retain();
    data->_vertexBuffer = vertexBuffer;
    data->_attribs = attribs;
    // The caller must retain the result to keep it.
    data->autorelease();
    return data;
}

MeshVertexData::~MeshVertexData()
{
    releaseAndClear(_vertexBuffer);
}

} // namespace veved2d
