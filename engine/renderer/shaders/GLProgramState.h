#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"
#include "engine/base/math/Vec4.h"
#include "engine/renderer/shaders/UniformValue.h"
#include "engine/renderer/shaders/VertexAttribValue.h"

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace veved2d {

class GLProgram;
class Node;
class Texture2D;
struct Uniform;
struct VertexAttrib;

// One program together with the values its user uniforms and vertex
// attributes are to receive. Setters only store; everything reaches GL when
// the state is applied, through the program's value-cached setters.
// Main thread only.
class GLProgramState : public Ref {
public:
    // Computes uniform values from the bound node for auto bindings. A
    // resolver registers itself on construction and leaves on destruction.
    class AutoBindingResolver {
    public:
        virtual ~AutoBindingResolver();
        // True when the binding was handled.
        virtual bool resolveAutoBinding(GLProgramState* state, Node* node, const std::string& uniformName,
                                        const std::string& autoBinding) = 0;

    protected:
        AutoBindingResolver();
    };

    // A new state for the program; null for a null program.
    static GLProgramState* create(GLProgram* glprogram);
    // The one state of the program shared through the per-program cache.
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* glprogram);
    // The shared state of the cached program under the key; null when the
    // key has no program.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& glProgramName);
    // With a texture that has an alpha texture, the texture-colour and
    // gray keys are replaced by their separate-alpha programs.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& glProgramName, Texture2D* texture);
    // A new state of the program built from the files (cached under
    // "vertex+fragment+defines"); null when it cannot be built.
    static GLProgramState* getOrCreateWithShaders(const std::string& vertexShader, const std::string& fragShader,
                                                  const std::string& compileTimeDefines);

    GLProgramState();
    ~GLProgramState() override;

    // Always succeeds for a non-null program.
    bool init(GLProgram* glprogram);

    // An unshared copy over the same program, without node binding.
    GLProgramState* clone() const;

    // applyGLProgram, applyAttributes(true), applyUniforms.
    void apply(const Mat4& modelView);
    // Uses the program and sets its built-in uniforms.
    void applyGLProgram(const Mat4& modelView);
    // Nothing when no attribute is flagged; with applyAttribFlags the GL
    // state cache enables exactly the flagged arrays first.
    void applyAttributes(bool applyAttribFlags = true);
    void applyUniforms();

    GLProgram* getGLProgram() const { return _glprogram.get(); }
    // Drops the values of the old program and initialises for the new one.
    void setGLProgram(GLProgram* glprogram);

    // Bit n set = attribute number n is fed.
    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }
    ssize_t getVertexAttribCount() const { return static_cast<ssize_t>(_attributes.size()); }
    void setVertexAttribCallback(const std::string& name, const VertexAttribValue::Callback& callback);
    void setVertexAttribPointer(const std::string& name, int32_t size, uint32_t type, unsigned char normalized,
                                int32_t stride, void* pointer);
    // A byte offset into the array buffer bound when the attributes are
    // applied; while none is bound it is not sent and its array stays off.
    void setVertexAttribBufferOffset(const std::string& name, int32_t size, uint32_t type,
                                     unsigned char normalized, int32_t stride, intptr_t offset);

    ssize_t getUniformCount() const { return static_cast<ssize_t>(_uniforms.size()); }

    // By name or by location; a uniform the program does not have as a user
    // uniform (every "CC_" name included) is ignored.
    void setUniformInt(const std::string& uniformName, int value);
    void setUniformFloat(const std::string& uniformName, float value);
    void setUniformFloatv(const std::string& uniformName, ssize_t size, const float* pointer);
    void setUniformVec2(const std::string& uniformName, const Vec2& value);
    void setUniformVec2v(const std::string& uniformName, ssize_t size, const Vec2* pointer);
    void setUniformVec3(const std::string& uniformName, const Vec3& value);
    void setUniformVec3v(const std::string& uniformName, ssize_t size, const Vec3* pointer);
    void setUniformVec4(const std::string& uniformName, const Vec4& value);
    void setUniformVec4v(const std::string& uniformName, ssize_t size, const Vec4* pointer);
    void setUniformMat4(const std::string& uniformName, const Mat4& value);
    void setUniformCallback(const std::string& uniformName, const UniformValue::Callback& callback);
    void setUniformTexture(const std::string& uniformName, Texture2D* texture);
    void setUniformTexture(const std::string& uniformName, uint32_t textureId);

    void setUniformInt(int32_t uniformLocation, int value);
    void setUniformFloat(int32_t uniformLocation, float value);
    void setUniformFloatv(int32_t uniformLocation, ssize_t size, const float* pointer);
    void setUniformVec2(int32_t uniformLocation, const Vec2& value);
    void setUniformVec2v(int32_t uniformLocation, ssize_t size, const Vec2* pointer);
    void setUniformVec3(int32_t uniformLocation, const Vec3& value);
    void setUniformVec3v(int32_t uniformLocation, ssize_t size, const Vec3* pointer);
    void setUniformVec4(int32_t uniformLocation, const Vec4& value);
    void setUniformVec4v(int32_t uniformLocation, ssize_t size, const Vec4* pointer);
    void setUniformMat4(int32_t uniformLocation, const Mat4& value);
    void setUniformCallback(int32_t uniformLocation, const UniformValue::Callback& callback);
    void setUniformTexture(int32_t uniformLocation, Texture2D* texture);
    void setUniformTexture(int32_t uniformLocation, uint32_t textureId);

    // Null when the program has no such user uniform or attribute.
    UniformValue* getUniformValue(const std::string& uniformName);
    UniformValue* getUniformValue(int32_t uniformLocation);
    VertexAttribValue* getVertexAttribValue(const std::string& attributeName);

    // Not owning; runs every stored auto binding for the node.
    void setNodeBinding(Node* target);
    Node* getNodeBinding() const;
    // Stores or replaces the binding and, with a bound node, applies it.
    void setParameterAutoBinding(const std::string& uniformName, const std::string& autoBinding);
    // Offers the pair to the registered resolvers in order.
    void applyAutoBinding(const std::string& uniformName, const std::string& autoBinding);
    const std::unordered_map<std::string, std::string>& getAutoBindings() const { return _autoBindings; }

protected:
    void resetGLProgram();
    void updateUniformsAndAttributes();
    // The unit of the sampler name, handing out the next one on first use.
    uint32_t textureUnitFor(const std::string& uniformName);
    // The value of the program's attribute, flagged as fed; null when the
    // program has no such attribute.
    VertexAttribValue* fedVertexAttribValue(const std::string& name);

    bool _uniformAttributeValueDirty = true;
    std::unordered_map<std::string, int32_t> _uniformsByName;
    std::unordered_map<int32_t, UniformValue> _uniforms;
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    std::unordered_map<std::string, int> _boundTextureUnits;
    int _textureUnitIndex = 4;
    uint32_t _vertexAttribsFlags = 0;
    // Retained.
    Retained<GLProgram> _glprogram;
    // Weak: the state outlives the node that a script bound it to.
    WeakRef<Node> _nodeBinding;
    std::unordered_map<std::string, std::string> _autoBindings;

    static std::vector<AutoBindingResolver*> _customAutoBindingResolvers;
};

} // namespace veved2d
