#pragma once

#include "engine/base/Retained.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"
#include "engine/base/math/Vec4.h"

#include <cstdint>
#include <functional>
#include <sys/types.h>

namespace veved2d {

class GLProgram;
class Texture2D;
struct Uniform;

// What one user uniform of a program will receive when its program state is
// applied. Reads the location from the program's record at apply time, so a
// relinked program keeps working with existing values.
class UniformValue {
public:
    using Callback = std::function<void(GLProgram*, Uniform*)>;

    UniformValue();
    UniformValue(Uniform* uniform, GLProgram* glprogram);
    // Copies take their own reference to a held texture and their own copy
    // of a held callback.
    UniformValue(const UniformValue& other);
    UniformValue& operator=(const UniformValue& other);
    ~UniformValue();

    void setInt(int value);
    void setFloat(float value);
    // The array must stay alive until the value is applied.
    void setFloatv(ssize_t size, const float* pointer);
    void setVec2(const Vec2& value);
    void setVec2v(ssize_t size, const Vec2* pointer);
    void setVec3(const Vec3& value);
    void setVec3v(ssize_t size, const Vec3* pointer);
    void setVec4(const Vec4& value);
    void setVec4v(ssize_t size, const Vec4* pointer);
    void setMat4(const Mat4& value);
    void setCallback(const Callback& callback);
    // A GL texture name on a unit, no texture object.
    void setTexture(uint32_t textureId, uint32_t textureUnit);
    // Retains the texture; the same texture again changes nothing.
    void setTexture(Texture2D* texture, uint32_t textureUnit);

    // Sends the value through the program's cached setters.
    void apply();

    Uniform* getUniform() const { return _uniform; }
    void setUniform(Uniform* uniform) { _uniform = uniform; }
    GLProgram* getGLProgram() const { return _glprogram; }

    // 0 value, 1 pointer, 2 callback.
    enum class Type { VALUE = 0, POINTER = 1, CALLBACK_FN = 2 };
    Type getType() const { return _type; }
    // The texture object held (null for none) and its unit.
    Texture2D* getTexture() const { return _texture.get(); }
    uint32_t getTextureUnit() const { return _value.tex.textureUnit; }

private:
    void dropCallback();
    void copyFrom(const UniformValue& other);
    void releaseHeld();

    Uniform* _uniform = nullptr;
    // Plain: the program of the program state that holds this value and
    // retains the program.
    GLProgram* _glprogram = nullptr;
    Type _type = Type::VALUE;

    union Area {
        int intValue;
        float floatValue;
        float v2Value[2];
        float v3Value[3];
        float v4Value[4];
        float matrixValue[16];
        struct {
            uint32_t textureId;
            uint32_t textureUnit;
        } tex;
        struct {
            const float* pointer;
            int32_t size;
        } floatv;
        Callback* callback;
    } _value;

    // Kept apart from the area so that a number stored on a sampler uniform
    // cannot overwrite the reference.
    Retained<Texture2D> _texture;
};

} // namespace veved2d
