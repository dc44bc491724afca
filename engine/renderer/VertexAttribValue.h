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
    // Replaces what was held and enables the value.
    void setCallback(const Callback& callback);

    // Nothing while disabled.
    void apply();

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
