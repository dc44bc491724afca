#pragma once

#include "engine/base/Ref.h"
#include "engine/scene3d/Bundle3DData.h"

#include <cstdint>
#include <sys/types.h>
#include <vector>

namespace veved2d {

class VertexBuffer;

// A mesh's vertices: one vertex buffer and its attribute layout.
class MeshVertexData : public Ref {
public:
    // Retains the buffer; null without one.
    static MeshVertexData* create(VertexBuffer* vertexBuffer, const std::vector<MeshVertexAttrib>& attribs);

    VertexBuffer* getVertexBuffer() const { return _vertexBuffer; }
    ssize_t getMeshVertexAttribCount() const { return static_cast<ssize_t>(_attribs.size()); }
    // The attribute at the index; the index must be below the count.
    const MeshVertexAttrib& getMeshVertexAttrib(ssize_t index) const { return _attribs[static_cast<size_t>(index)]; }

protected:
    MeshVertexData() = default;
    ~MeshVertexData() override;

    VertexBuffer* _vertexBuffer = nullptr;
    std::vector<MeshVertexAttrib> _attribs;
};

} // namespace veved2d
