#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"

#include <cstdint>

namespace veved2d {

class IndexBuffer;
class VertexData;

// Vertex data with an optional index buffer and the range to draw.
class Primitive : public Ref {
public:
    // Null without vertex data.
    static Primitive* create(VertexData* verts, IndexBuffer* indices, uint32_t type);

    VertexData* getVertexData() const { return _verts.get(); }
    IndexBuffer* getIndexData() const { return _indices.get(); }
    uint32_t getType() const { return _type; }

    void setStart(int start) { _start = start; }
    void setCount(int count) { _count = count; }
    int getStart() const { return _start; }
    int getCount() const { return _count; }

    // Count indices (or vertices without an index buffer) from start.
    void draw();

protected:
    Primitive() = default;
    ~Primitive() override;
    bool init(VertexData* verts, IndexBuffer* indices, uint32_t type);

    Retained<VertexData> _verts;
    Retained<IndexBuffer> _indices;
    int _start = 0;
    int _count = 0;
    uint32_t _type = 0;
};

} // namespace veved2d
