#pragma once

#include "engine/base/Ref.h"

#include <cstdint>

namespace veved2d {

// One GL array buffer of fixed-size vertices.
class VertexBuffer : public Ref {
public:
    static constexpr uint32_t USAGE_STATIC_DRAW = 0x88E4; // GL_STATIC_DRAW

    // Null when a number is not positive or the byte size does not fit a
    // 32-bit int.
    static VertexBuffer* create(int sizePerVertex, int vertexNumber, uint32_t usage = USAGE_STATIC_DRAW);

    int getSizePerVertex() const { return _sizePerVertex; }
    int getVertexNumber() const { return _vertexNumber; }
    int getSize() const { return _sizePerVertex * _vertexNumber; }
    uint32_t getUsage() const { return _usage; }

    // Writes count vertices from the start vertex (a negative start counts
    // as 0); the part past the end is cut. False without data, for a count
    // below 1 or a start at or past the end.
    bool updateVertices(const void* verts, int count, int begin);

    uint32_t getVBO() const { return _vbo; }

protected:
    VertexBuffer() = default;
    ~VertexBuffer() override;
    bool init(int sizePerVertex, int vertexNumber, uint32_t usage);

    uint32_t _vbo = 0;
    int _sizePerVertex = 0;
    int _vertexNumber = 0;
    uint32_t _usage = USAGE_STATIC_DRAW;
};

} // namespace veved2d
