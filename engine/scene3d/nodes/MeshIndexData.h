#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/AABB.h"

#include <cstdint>
#include <string>

namespace veved2d {

class IndexBuffer;
class MeshVertexData;
class VertexBuffer;

// One sub-mesh: 16-bit indices over the vertices of its owner, with the
// sub-mesh id and its model-space box.
class MeshIndexData : public Ref {
public:
    // Retains the index buffer; the vertex data is its owner and is not
    // retained (read as null once it is gone). Null without an index buffer.
    static MeshIndexData* create(const std::string& id, MeshVertexData* vertexData, IndexBuffer* indexBuffer,
                                 const AABB& aabb);

    const std::string& getId() const { return _id; }
    IndexBuffer* getIndexBuffer() const { return _indexBuffer.get(); }
    // The owner's vertex buffer; null without owner.
    VertexBuffer* getVertexBuffer() const;
    MeshVertexData* getMeshVertexData() const;
    const AABB& getAABB() const { return _aabb; }
    uint32_t getPrimitiveType() const { return _primitiveType; }

protected:
    MeshIndexData() = default;
    ~MeshIndexData() override;

    Retained<IndexBuffer> _indexBuffer;
    // Weak: the owner holds this one in its list.
    WeakRef<MeshVertexData> _vertexData;
    AABB _aabb;
    std::string _id;
    uint32_t _primitiveType = 4; // GL_TRIANGLES
};

} // namespace veved2d
