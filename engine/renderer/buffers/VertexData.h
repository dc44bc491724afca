#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"

#include <cstddef>
#include <map>

namespace veved2d {

class VertexBuffer;

// One attribute stream: where one attribute lies inside a vertex.
struct VertexStreamAttribute {
    VertexStreamAttribute() = default;
    VertexStreamAttribute(int offset, int semantic, int type, int size, bool normalize = false)
        : _normalize(normalize), _offset(offset), _semantic(semantic), _type(type), _size(size)
    {
    }

    bool _normalize = false;
    // Bytes from the start of the vertex.
    int _offset = 0;
    // The GL attribute slot; the key of the stream.
    int _semantic = 0;
    // GL component type.
    int _type = 0;
    // Number of components.
    int _size = 0;
};

// Which attribute comes from which vertex buffer, one stream per semantic.
class VertexData : public Ref {
public:
    static VertexData* create();

    // Retains the buffer; replaces (and releases) a stream of the same
    // semantic. False for a null buffer.
    bool setStream(VertexBuffer* buffer, const VertexStreamAttribute& stream);
    // Nothing when the semantic has no stream.
    void removeStream(int semantic);

    const VertexStreamAttribute* getStreamAttribute(int semantic) const;
    VertexStreamAttribute* getStreamAttribute(int semantic);
    VertexBuffer* getStreamBuffer(int semantic) const;
    size_t getVertexStreamCount() const { return _vertexStreams.size(); }

    // Enables the streams' attributes and points them into their buffers.
    void use();

protected:
    VertexData() = default;
    ~VertexData() override;

    struct BufferAttribute {
        Retained<VertexBuffer> _buffer;
        VertexStreamAttribute _stream;
    };
    std::map<int, BufferAttribute> _vertexStreams;
};

} // namespace veved2d
