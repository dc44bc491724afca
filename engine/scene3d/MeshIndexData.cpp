/*
 * Pairs an index buffer with the vertex data it indexes, keeping one reference on each from
 * creation until the destructor drops both.
 */
#include "engine/scene3d/MeshIndexData.h"

#include "engine/renderer/IndexBuffer.h"
#include "engine/scene3d/MeshVertexData.h"

namespace veved2d {

MeshIndexData* MeshIndexData::create(IndexBuffer* indexBuffer, MeshVertexData* vertexData)
{
    if (!indexBuffer || !vertexData)
        return nullptr;
    auto* data = new MeshIndexData();
    indexBuffer->retain();
    vertexData->retain();
    data->_indexBuffer = indexBuffer;
    data->_vertexData = vertexData;
    // The caller must retain the result to keep it.
    data->autorelease();
    return data;
}

MeshIndexData::~MeshIndexData()
{
    releaseAndClear(_indexBuffer);
    releaseAndClear(_vertexData);
}

} // namespace veved2d
