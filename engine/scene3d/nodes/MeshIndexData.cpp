/*
 * Builds a sub-mesh record around an index buffer and looks up the vertex buffer through the owner
 * at each call, so no pointer is cached that could outlive that owner.
 */
#include "engine/scene3d/nodes/MeshIndexData.h"

#include "engine/renderer/buffers/IndexBuffer.h"
#include "engine/scene3d/nodes/MeshVertexData.h"

namespace veved2d {

MeshIndexData* MeshIndexData::create(const std::string& id, MeshVertexData* vertexData, IndexBuffer* indexBuffer,
                                     const AABB& aabb)
{
    if (!indexBuffer)
        return nullptr;
    auto* data = new MeshIndexData();
    data->_indexBuffer = indexBuffer;
    data->_vertexData = vertexData;
    data->_aabb = aabb;
    data->_id = id;
    // The creation reference goes to the autorelease pool, so a caller that keeps the result has
    // to retain it.
    data->autorelease();
    return data;
}

MeshVertexData* MeshIndexData::getMeshVertexData() const
{
    return _vertexData;
}

VertexBuffer* MeshIndexData::getVertexBuffer() const
{
    return _vertexData ? _vertexData->getVertexBuffer() : nullptr;
}

MeshIndexData::~MeshIndexData()
{
    _indexBuffer.reset();
}

} // namespace veved2d
