#pragma once

#include "engine/base/Ref.h"

#include <cstdint>

namespace veved2d {

// One GL element array buffer of 16- or 32-bit indices.
class IndexBuffer : public Ref {
public:
    enum class IndexType : int {
        INDEX_TYPE_SHORT_16 = 0,
        INDEX_TYPE_UINT_32 = 1,
    };

    static constexpr uint32_t USAGE_STATIC_DRAW = 0x88E4; // GL_STATIC_DRAW

    // Null when the count is not positive or the byte size does not fit a
    // 32-bit int.
    static IndexBuffer* create(IndexType type, int number, uint32_t usage = USAGE_STATIC_DRAW);

    IndexType getType() const { return _type; }
    int getSizePerIndex() const { return _type == IndexType::INDEX_TYPE_UINT_32 ? 4 : 2; }
    int getIndexNumber() const { return _indexNumber; }
    int getSize() const { return getSizePerIndex() * _indexNumber; }
    uint32_t getUsage() const { return _usage; }

    // As VertexBuffer::updateVertices, in indices.
    bool updateIndices(const void* indices, int count, int begin);

    uint32_t getVBO() const { return _vbo; }

protected:
    IndexBuffer() = default;
    ~IndexBuffer() override;
    bool init(IndexType type, int number, uint32_t usage);

    uint32_t _vbo = 0;
    IndexType _type = IndexType::INDEX_TYPE_SHORT_16;
    int _indexNumber = 0;
    uint32_t _usage = USAGE_STATIC_DRAW;
};

} // namespace veved2d
