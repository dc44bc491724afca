#pragma once

#include "engine/base/Ref.h"

namespace veved2d {

class IndexBuffer;
class MeshVertexData;

// One index set over a mesh's vertices.
class MeshIndexData : public Ref {
public:
    // Retains both; null when either is missing.
    static MeshIndexData* create(IndexBuffer* indexBuffer, MeshVertexData* vertexData);

    IndexBuffer* getIndexBuffer() const { return _indexBuffer; }
    MeshVertexData* getMeshVertexData() const { return _vertexData; }

protected:
    MeshIndexData() = default;
    ~MeshIndexData() override;

    IndexBuffer* _indexBuffer = nullptr;
    MeshVertexData* _vertexData = nullptr;
};

} // namespace veved2d
