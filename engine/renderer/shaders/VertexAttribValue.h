#pragma once

#include <cstdint>
#include <functional>

namespace veved2d {

struct VertexAttrib;

// How one vertex attribute of a program is fed at draw time: a pointer
// description or a callback, sent only while enabled.
class VertexAttribValue {
public:
    using Callback = std::function<void(VertexAttrib*)>;

    VertexAttribValue();
    explicit VertexAttribValue(VertexAttrib* vertexAttrib);
    VertexAttribValue(const VertexAttribValue& other);
    VertexAttribValue& operator=(const VertexAttribValue& other);
    ~VertexAttribValue();

    // Drops a callback held before and enables the value.
    void setPointer(int32_t size, uint32_t type, unsigned char normalized, int32_t stride, void* pointer);
    // As setPointer, for a byte offset into the array buffer bound when the
    // value is applied; with none bound it is never sent as an address.
    void setBufferOffset(int32_t size, uint32_t type, unsigned char normalized, int32_t stride, intptr_t offset);
    // Replaces what was held and enables the value.
    void setCallback(const Callback& callback);

    // Nothing while disabled, nor for a buffer offset while no array
    // buffer is bound (one log line per value set).
    void apply();
    // False for a buffer offset while no array buffer is bound.
    bool canApply() const;

    VertexAttrib* getVertexAttrib() const { return _vertexAttrib; }
    void setVertexAttrib(VertexAttrib* vertexAttrib) { _vertexAttrib = vertexAttrib; }
    bool isEnabled() const { return _enabled; }
    bool usesCallback() const { return _useCallback; }

private:
    void dropCallback();
    void copyFrom(const VertexAttribValue& other);

    VertexAttrib* _vertexAttrib = nullptr;
    bool _useCallback = false;
    bool _enabled = false;
    // The pointer is an offset into the bound array buffer.
    bool _bufferOffset = false;
    bool _loggedUnbound = false;

    union Area {
        struct {
            int32_t size;
            uint32_t type;
            unsigned char normalized;
            int32_t stride;
            void* pointer;
        } pointer;
        Callback* callback;
    } _value;
};

} // namespace veved2d
