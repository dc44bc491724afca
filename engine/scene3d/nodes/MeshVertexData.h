#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/Vector.h"
#include "engine/scene3d/bundle/Bundle3DData.h"
#include "engine/scene3d/nodes/MeshIndexData.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace veved2d {

class VertexBuffer;
class VertexData;

// A model mesh on the GPU: one static interleaved vertex buffer, its
// attribute layout, and one index data per sub-mesh. Immutable once made.
class MeshVertexData : public Ref {
public:
    // Null for a per-vertex size under 4 bytes. Sub-meshes without indices
    // or with an index past the vertices are left out; an attribute of
    // unknown kind keeps its bytes but gets no stream.
    static MeshVertexData* create(const MeshData& meshdata);

    VertexBuffer* getVertexBuffer() const { return _vertexBuffer.get(); }
    VertexData* getVertexData() const { return _vertexData.get(); }
    ssize_t getMeshVertexAttribCount() const { return static_cast<ssize_t>(_attribs.size()); }
    // The attribute at the index; the index must be below the count.
    const MeshVertexAttrib& getMeshVertexAttrib(ssize_t index) const { return _attribs[static_cast<size_t>(index)]; }
    ssize_t getMeshIndexDataCount() const { return _indexs.size(); }
    // Null outside the list.
    MeshIndexData* getMeshIndexDataByIndex(ssize_t index) const;
    // The first sub-mesh of the id, or null.
    MeshIndexData* getMeshIndexDataById(const std::string& id) const;
    bool hasVertexAttrib(int attrib) const;

protected:
    MeshVertexData() = default;
    ~MeshVertexData() override;

    Retained<VertexData> _vertexData;
    Retained<VertexBuffer> _vertexBuffer;
    Vector<MeshIndexData*> _indexs;
    std::vector<MeshVertexAttrib> _attribs;
};

} // namespace veved2d
