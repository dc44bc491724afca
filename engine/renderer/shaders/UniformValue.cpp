/*
 * Stores one value for a shader uniform and sends it to the program when apply() runs. The _type
 * tag tells how the union is read: as a plain value, as a borrowed float array or as a callback
 * owned on the heap. For a plain value, the uniform's GL type then picks the union member. Setters
 * drop a held callback before they write, since the union has the only pointer to it. The texture
 * reference sits outside the union, so setting a number leaves it in place.
 */
#include "engine/renderer/shaders/UniformValue.h"

#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/textures/Texture2D.h"

#include <cstring>

namespace veved2d {

UniformValue::UniformValue()
{
    // Clears the whole union, so apply() sends zeros if no setter has run, whichever member the
    // uniform's type selects.
    std::memset(&_value, 0, sizeof(_value));
}

UniformValue::UniformValue(Uniform* uniform, GLProgram* glprogram)
    : _uniform(uniform)
    , _glprogram(glprogram)
{
    std::memset(&_value, 0, sizeof(_value));
}

UniformValue::UniformValue(const UniformValue& other)
{
    std::memset(&_value, 0, sizeof(_value));
    copyFrom(other);
}

UniformValue& UniformValue::operator=(const UniformValue& other)
{
    // Without this test, self-assignment would delete the callback and release the texture before
    // copying from them.
    if (this != &other) {
        releaseHeld();
        copyFrom(other);
    }
    return *this;
}

UniformValue::~UniformValue()
{
    releaseHeld();
}

void UniformValue::copyFrom(const UniformValue& other)
{
    _uniform = other._uniform;
    _glprogram = other._glprogram;
    _type = other._type;
    _value = other._value;
    _texture = other._texture;
    // The union copy above duplicated the raw callback pointer. Cloning the function here keeps
    // two destructors from deleting the same object. A float array is not cloned: both values then
    // point at the caller's array.
    if (_type == Type::CALLBACK_FN && other._value.callback)
        _value.callback = new Callback(*other._value.callback);
}

void UniformValue::releaseHeld()
{
    dropCallback();
    _texture.reset();
}

void UniformValue::dropCallback()
{
    // The tag must be tested first, because for other types the same bytes hold numbers or a
    // borrowed pointer that must not be deleted.
    if (_type == Type::CALLBACK_FN) {
        delete _value.callback;
        _value.callback = nullptr;
        // Falling back to VALUE makes a second call harmless, for example a setter followed by the
        // destructor.
        _type = Type::VALUE;
    }
}

void UniformValue::setInt(int value)
{
    dropCallback();
    _value.intValue = value;
    _type = Type::VALUE;
}

void UniformValue::setFloat(float value)
{
    dropCallback();
    _value.floatValue = value;
    _type = Type::VALUE;
}

void UniformValue::setFloatv(ssize_t size, const float* pointer)
{
    dropCallback();
    _value.floatv.pointer = pointer;
    // The size is kept as given and later passed on as the count, so two Vec3 are stored as 2, not
    // as 6 floats.
    _value.floatv.size = static_cast<int32_t>(size);
    _type = Type::POINTER;
}

void UniformValue::setVec2(const Vec2& value)
{
    dropCallback();
    std::memcpy(_value.v2Value, &value, sizeof(_value.v2Value));
    _type = Type::VALUE;
}

void UniformValue::setVec2v(ssize_t size, const Vec2* pointer)
{
    // The cast relies on Vec2 being tightly packed floats, with x and y of one element directly
    // followed by the next.
    setFloatv(size, reinterpret_cast<const float*>(pointer));
}

void UniformValue::setVec3(const Vec3& value)
{
    dropCallback();
    std::memcpy(_value.v3Value, &value, sizeof(_value.v3Value));
    _type = Type::VALUE;
}

void UniformValue::setVec3v(ssize_t size, const Vec3* pointer)
{
    setFloatv(size, reinterpret_cast<const float*>(pointer));
}

void UniformValue::setVec4(const Vec4& value)
{
    dropCallback();
    std::memcpy(_value.v4Value, &value, sizeof(_value.v4Value));
    _type = Type::VALUE;
}

void UniformValue::setVec4v(ssize_t size, const Vec4* pointer)
{
    setFloatv(size, reinterpret_cast<const float*>(pointer));
}

void UniformValue::setMat4(const Mat4& value)
{
    dropCallback();
    // Copies all 16 floats, so the caller's matrix may change or go away afterwards.
    std::memcpy(_value.matrixValue, value.m, sizeof(_value.matrixValue));
    _type = Type::VALUE;
}

void UniformValue::setCallback(const Callback& callback)
{
    dropCallback();
    _value.callback = new Callback(callback);
    _type = Type::CALLBACK_FN;
}

void UniformValue::setTexture(uint32_t textureId, uint32_t textureUnit)
{
    dropCallback();
    // A raw name has no object behind it, so the old reference goes and getTexture() returns null
    // from here on.
    _texture.reset();
    _value.tex.textureId = textureId;
    _value.tex.textureUnit = textureUnit;
    _type = Type::VALUE;
}

void UniformValue::setTexture(Texture2D* texture, uint32_t textureUnit)
{
    // Null does not take this exit, even when no texture is held, so it still gets stored below as
    // name 0.
    if (texture && texture == _texture.get())
        return;
    dropCallback();
    _texture = texture;
    _value.tex.textureId = texture ? texture->getName() : 0;
    _value.tex.textureUnit = textureUnit;
    _type = Type::VALUE;
}

void UniformValue::apply()
{
    // A default-constructed value has neither pointer, so applying it does nothing.
    if (!_uniform || !_glprogram)
        return;
    const int32_t location = _uniform->location;

    if (_type == Type::CALLBACK_FN) {
        if (_value.callback)
            (*_value.callback)(_glprogram, _uniform);
        return;
    }

    // Arrays reach only float scalar and vector uniforms; with a matrix, int or sampler uniform
    // nothing is sent.
    if (_type == Type::POINTER) {
        const auto count = static_cast<unsigned int>(_value.floatv.size);
        switch (_uniform->type) {
        case GL_FLOAT:
            _glprogram->setUniformLocationWith1fv(location, _value.floatv.pointer, count);
            break;
        case GL_FLOAT_VEC2:
            _glprogram->setUniformLocationWith2fv(location, _value.floatv.pointer, count);
            break;
        case GL_FLOAT_VEC3:
            _glprogram->setUniformLocationWith3fv(location, _value.floatv.pointer, count);
            break;
        case GL_FLOAT_VEC4:
            _glprogram->setUniformLocationWith4fv(location, _value.floatv.pointer, count);
            break;
        default:
            break;
        }
        return;
    }

    // The declared type of the uniform decides the member, not the setter used. The setter must
    // match it: setInt(1) on a GL_FLOAT uniform would send the bits of integer 1 read as a float,
    // not 1.0.
    switch (_uniform->type) {
    case GL_SAMPLER_2D:
        // A sampler uniform takes the unit index, not the texture name. With name 7 on unit 1, the
        // uniform receives 1 and texture 7 is bound to unit 1.
        _glprogram->setUniformLocationWith1i(location, static_cast<int32_t>(_value.tex.textureUnit));
        GLStateCache::bindTexture2DOnUnit(_value.tex.textureUnit, _value.tex.textureId);
        break;
    case GL_SAMPLER_CUBE:
        _glprogram->setUniformLocationWith1i(location, static_cast<int32_t>(_value.tex.textureUnit));
        GLStateCache::bindTextureOnUnit(_value.tex.textureUnit, _value.tex.textureId, GL_TEXTURE_CUBE_MAP);
        break;
    case GL_INT:
        _glprogram->setUniformLocationWith1i(location, _value.intValue);
        break;
    case GL_FLOAT:
        _glprogram->setUniformLocationWith1f(location, _value.floatValue);
        break;
    case GL_FLOAT_VEC2:
        _glprogram->setUniformLocationWith2f(location, _value.v2Value[0], _value.v2Value[1]);
        break;
    case GL_FLOAT_VEC3:
        _glprogram->setUniformLocationWith3f(location, _value.v3Value[0], _value.v3Value[1], _value.v3Value[2]);
        break;
    case GL_FLOAT_VEC4:
        _glprogram->setUniformLocationWith4f(location, _value.v4Value[0], _value.v4Value[1], _value.v4Value[2],
                                             _value.v4Value[3]);
        break;
    case GL_FLOAT_MAT4:
        _glprogram->setUniformLocationWithMatrix4fv(location, _value.matrixValue, 1);
        break;
    default:
        break;
    }
}

} // namespace veved2d
