/*
 * Keeps the description of one vertex attribute, either pointer arguments or an owned callback
 * sharing a union, and hands it to GL in apply(). _useCallback tells which union member is live,
 * and _bufferOffset marks a pointer that is really an offset. Setting either form enables the
 * value; no method here disables it again, apart from assignment from a disabled one.
 */
#include "engine/renderer/shaders/VertexAttribValue.h"

#include "engine/base/Log.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgram.h"

#include <cstring>

namespace veved2d {

VertexAttribValue::VertexAttribValue()
{
    std::memset(&_value, 0, sizeof(_value));
}

VertexAttribValue::VertexAttribValue(VertexAttrib* vertexAttrib)
    : _vertexAttrib(vertexAttrib)
{
    std::memset(&_value, 0, sizeof(_value));
}

VertexAttribValue::VertexAttribValue(const VertexAttribValue& other)
{
    std::memset(&_value, 0, sizeof(_value));
    copyFrom(other);
}

VertexAttribValue& VertexAttribValue::operator=(const VertexAttribValue& other)
{
    // Self-assignment would otherwise delete the callback that is about to be copied.
    if (this != &other) {
        dropCallback();
        copyFrom(other);
    }
    return *this;
}

VertexAttribValue::~VertexAttribValue()
{
    dropCallback();
}

void VertexAttribValue::copyFrom(const VertexAttribValue& other)
{
    _vertexAttrib = other._vertexAttrib;
    _useCallback = other._useCallback;
    _enabled = other._enabled;
    _bufferOffset = other._bufferOffset;
    _loggedUnbound = other._loggedUnbound;
    _value = other._value;
    // Replaces the pointer duplicated by the union copy with a function of its own, so each value
    // deletes its own callback.
    if (_useCallback && other._value.callback)
        _value.callback = new Callback(*other._value.callback);
}

void VertexAttribValue::dropCallback()
{
    // The flag guards the delete, since in pointer mode the same bytes hold the size and type.
    if (_useCallback) {
        delete _value.callback;
        _value.callback = nullptr;
        _useCallback = false;
    }
}

void VertexAttribValue::setPointer(int32_t size, uint32_t type, unsigned char normalized, int32_t stride,
                                   void* pointer)
{
    dropCallback();
    _value.pointer.size = size;
    _value.pointer.type = type;
    _value.pointer.normalized = normalized;
    _value.pointer.stride = stride;
    _value.pointer.pointer = pointer;
    _enabled = true;
    _bufferOffset = false;
}

void VertexAttribValue::setBufferOffset(int32_t size, uint32_t type, unsigned char normalized, int32_t stride,
                                        intptr_t offset)
{
    // setPointer() clears _bufferOffset, so the flag has to be set after this call.
    setPointer(size, type, normalized, stride, reinterpret_cast<void*>(offset));
    _bufferOffset = true;
    // Lets a newly set offset log once more if no buffer is bound.
    _loggedUnbound = false;
}

void VertexAttribValue::setCallback(const Callback& callback)
{
    dropCallback();
    _value.callback = new Callback(callback);
    _useCallback = true;
    _enabled = true;
    _bufferOffset = false;
}

bool VertexAttribValue::canApply() const
{
    // Client pointers and callbacks do not depend on the buffer binding, so the GL query is made
    // for offsets only.
    if (!_bufferOffset || _useCallback)
        return true;
    GLint buffer = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    return buffer != 0;
}

void VertexAttribValue::apply()
{
    if (!_enabled || !_vertexAttrib)
        return;
    if (_useCallback) {
        if (_value.callback)
            (*_value.callback)(_vertexAttrib);
        return;
    }
    if (!canApply()) {
        if (!_loggedUnbound)
            log("VertexAttribValue: no array buffer bound, the offset of attribute \"%s\" is not sent",
                _vertexAttrib->name.c_str());
        _loggedUnbound = true;
        return;
    }
    // GL ties the attribute to the array buffer bound at this moment, so the right buffer must be
    // bound before apply(). This call does not enable the attribute array.
    glVertexAttribPointer(_vertexAttrib->index, _value.pointer.size, _value.pointer.type, _value.pointer.normalized,
                          _value.pointer.stride, _value.pointer.pointer);
}

} // namespace veved2d
