/*
 * Turns loaded mesh data into GPU buffers. Creation uploads the interleaved vertices once,
 * describes their layout as streams, then makes an index buffer and a box for each usable
 * sub-mesh. The lookups afterwards only search the lists filled there. The vertex data holds its
 * sub-meshes while they refer back weakly, so no reference cycle forms.
 */
#include "engine/scene3d/nodes/MeshVertexData.h"

#include "engine/base/Log.h"
#include "engine/renderer/buffers/IndexBuffer.h"
#include "engine/renderer/buffers/VertexBuffer.h"
#include "engine/renderer/buffers/VertexData.h"

#include <algorithm>

namespace veved2d {

MeshVertexData* MeshVertexData::create(const MeshData& meshdata)
{
    const int perVertexSize = meshdata.getVertexStride();
    // A stride under one float would make the divisor below zero.
    if (perVertexSize < 4)
        return nullptr;
    const int floatCount = static_cast<int>(meshdata.vertices.size());
    // The stride counts bytes and the array counts floats: a stride of 32 is 8 floats, so 240
    // floats make 30 vertices.
    const int vertexCount = floatCount / (perVertexSize / 4);

    auto* data = new MeshVertexData();
    data->_vertexBuffer = VertexBuffer::create(perVertexSize, vertexCount, VertexBuffer::USAGE_STATIC_DRAW);
    data->_vertexData = VertexData::create();

    if (data->_vertexBuffer) {
        int offset = 0;
        for (const MeshVertexAttrib& attrib : meshdata.attributes) {
            if (attrib.vertexAttrib >= 0)
                data->_vertexData->setStream(data->_vertexBuffer.get(),
                                             VertexStreamAttribute(offset, attrib.vertexAttrib,
                                                                   static_cast<int>(attrib.type), attrib.size));
            // Advances for an attribute without a stream too, as its bytes still lie in each
            // vertex: sizes of 12, 12 and 8 give offsets 0, 12 and 24.
            offset += attrib.attribSizeBytes;
        }
        data->_vertexBuffer->updateVertices(meshdata.vertices.data(),
                                            floatCount * 4 / data->_vertexBuffer->getSizePerVertex(), 0);
    }
    data->_attribs = meshdata.attributes;

    // Boxes match sub-meshes by position, so they are used only when the counts agree; otherwise
    // each box is computed from the indexed vertices.
    const bool boxesGiven = meshdata.subMeshBoxes.size() == meshdata.subMeshIndices.size();
    for (size_t i = 0; i < meshdata.subMeshIndices.size(); ++i) {
        const MeshData::IndexArray& indices = meshdata.subMeshIndices[i];
        if (indices.empty())
            continue;
        // An index equal to the count is already out of range: 30 vertices allow 0 to 29.
        const auto beyond = std::find_if(indices.begin(), indices.end(),
                                         [vertexCount](unsigned short index) { return index >= vertexCount; });
        if (beyond != indices.end()) {
            log("MeshVertexData: the sub-mesh \"%s\" is refused: its index %u passes its %lld vertices",
                i < meshdata.subMeshIds.size() ? meshdata.subMeshIds[i].c_str() : "", static_cast<unsigned>(*beyond),
                static_cast<long long>(vertexCount));
            continue;
        }
        auto* indexBuffer = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16,
                                                static_cast<int>(indices.size()), IndexBuffer::USAGE_STATIC_DRAW);
        if (!indexBuffer)
            continue;
        indexBuffer->updateIndices(indices.data(), static_cast<int>(indices.size()), 0);
        const std::string id = i < meshdata.subMeshIds.size() ? meshdata.subMeshIds[i] : std::string();
        const AABB box = boxesGiven ? meshdata.subMeshBoxes[i]
                                    : computeIndexedAABB(meshdata.vertices, perVertexSize, indices);
        // A left-out sub-mesh leaves no gap, so positions in this list can differ from those in
        // the mesh data, while ids still match.
        data->_indexs.pushBack(MeshIndexData::create(id, data, indexBuffer, box));
    }
    data->autorelease();
    return data;
}

MeshIndexData* MeshVertexData::getMeshIndexDataByIndex(ssize_t index) const
{
    return index >= 0 && index < _indexs.size() ? _indexs.at(index) : nullptr;
}

MeshIndexData* MeshVertexData::getMeshIndexDataById(const std::string& id) const
{
    for (MeshIndexData* data : _indexs) {
        if (data->getId() == id)
            return data;
    }
    return nullptr;
}

bool MeshVertexData::hasVertexAttrib(int attrib) const
{
    for (const MeshVertexAttrib& entry : _attribs) {
        if (entry.vertexAttrib == attrib)
            return true;
    }
    return false;
}

MeshVertexData::~MeshVertexData()
{
    _vertexData.reset();
    _vertexBuffer.reset();
    _indexs.clear();
    _attribs.clear();
}

} // namespace veved2d
