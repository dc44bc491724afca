/*
 * Pairs a GL program with the values meant for its user uniforms and vertex attributes, and sends
 * them when drawing. init makes a value object for each attribute and uniform record of the
 * program; setters find that object by name or location and store into it, and apply puts the
 * program in use before attributes and uniforms follow. Lookups and apply steps first pass through
 * updateUniformsAndAttributes, which ties the values to the program's records. Sampler names get
 * lasting texture units, and registered resolvers can fill uniforms from a bound node. The
 * factories either share a state through the per-program cache or make a new one.
 */
#include "engine/renderer/shaders/GLProgramState.h"

#include "engine/base/Log.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLProgramStateCache.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/nodes/Node.h"

#include <algorithm>

namespace veved2d {

// Shared by all states. The pointers are not owned; each resolver takes its own entry out when it
// is destroyed.
std::vector<GLProgramState::AutoBindingResolver*> GLProgramState::_customAutoBindingResolvers;

// Only the address is stored here, as the derived part of the object does not exist yet while this
// base constructor runs.
GLProgramState::AutoBindingResolver::AutoBindingResolver()
{
    _customAutoBindingResolvers.push_back(this);
}

// Erasing shifts the vector that applyAutoBinding walks, so a resolver must not be created or
// destroyed from inside resolveAutoBinding.
GLProgramState::AutoBindingResolver::~AutoBindingResolver()
{
    auto& resolvers = _customAutoBindingResolvers;
    resolvers.erase(std::remove(resolvers.begin(), resolvers.end(), this), resolvers.end());
}

// The result is autoreleased, so a caller that wants to keep it has to retain it. Each call makes
// a separate state, even for the same program.
GLProgramState* GLProgramState::create(GLProgram* glprogram)
{
    if (!glprogram)
        return nullptr;
    auto* state = new GLProgramState();
    if (state->init(glprogram)) {
        state->autorelease();
        return state;
    }
    delete state;
    return nullptr;
}

// Because the state is shared, a value stored through the result affects every other user of it.
// create or clone gives a private one.
GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* glprogram)
{
    return GLProgramStateCache::getInstance()->getGLProgramState(glprogram);
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& glProgramName)
{
    GLProgram* glprogram = GLProgramCache::getInstance()->getGLProgram(glProgramName);
    return glprogram ? getOrCreateWithGLProgram(glprogram) : nullptr;
}

// An alpha texture name of 0 means there is none, and the key is used unchanged, as is any key
// outside the three below. For example, "ShaderUIGrayScale" with an alpha texture looks up
// "#ShaderETC1ASPositionTextureGray_noMVP". If no program is cached under the replacement, the
// result is null; the plain key is not tried instead.
GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& glProgramName, Texture2D* texture)
{
    if (!texture || texture->getAlphaTextureName() == 0)
        return getOrCreateWithGLProgramName(glProgramName);

    std::string key = glProgramName;
    if (key == "ShaderPositionTextureColor")
        key = "#ShaderETC1ASPositionTextureColor";
    else if (key == "ShaderPositionTextureColor_noMVP")
        key = "#ShaderETC1ASPositionTextureColor_noMVP";
    else if (key == "ShaderUIGrayScale")
        key = "#ShaderETC1ASPositionTextureGray_noMVP";
    return getOrCreateWithGLProgramName(key);
}

// Only the program is cached. Two calls with the same arguments share one program but return two
// states with separate values.
GLProgramState* GLProgramState::getOrCreateWithShaders(const std::string& vertexShader, const std::string& fragShader,
                                                       const std::string& compileTimeDefines)
{
    auto* cache = GLProgramCache::getInstance();
    // The defines belong to the key because the same two files can compile to different programs
    // under different defines. "a.vert", "b.frag" and "X" give "a.vert+b.frag+X".
    const std::string key = vertexShader + "+" + fragShader + "+" + compileTimeDefines;
    GLProgram* glprogram = cache->getGLProgram(key);
    if (!glprogram) {
        glprogram = GLProgram::createWithFilenames(vertexShader, fragShader, compileTimeDefines);
        // A program object whose GL name is 0 counts as failed too. Returning before addGLProgram
        // keeps the failure out of the cache, so a later call tries the build again.
        if (!glprogram || glprogram->getProgram() == 0) {
            log("GLProgramState::getOrCreateWithShaders: cannot build a program from \"%s\" and \"%s\"",
                vertexShader.c_str(), fragShader.c_str());
            return nullptr;
        }
        cache->addGLProgram(glprogram, key);
    }
    return create(glprogram);
}

GLProgramState::GLProgramState() = default;

// Members are destroyed in reverse order of declaration, which would release _glprogram before the
// value maps declared above it. Clearing by hand turns that order round.
GLProgramState::~GLProgramState()
{
    // The values point into the program's records: drop them first.
    _uniforms.clear();
    _attributes.clear();
    _glprogram.reset();
}

// Uniform values are filed under their location, and the name map leads only to that location, so
// access by name and by location reaches the same object. A uniform at location 3 is stored in
// _uniforms[3] and its name maps to 3.
bool GLProgramState::init(GLProgram* glprogram)
{
    if (!glprogram)
        return false;
    // Retained for as long as the values exist, since they keep pointers to records that the
    // program owns.
    _glprogram = glprogram;

    for (auto& entry : _glprogram->getVertexAttribs()) {
        auto* record = _glprogram->getVertexAttrib(entry.first);
        _attributes[entry.first] = VertexAttribValue(record);
    }
    for (auto& entry : _glprogram->getUniforms()) {
        auto* record = _glprogram->getUniform(entry.first);
        _uniforms[record->location] = UniformValue(record, _glprogram.get());
        _uniformsByName[entry.first] = record->location;
    }
    return true;
}

// The stored auto bindings stay while the bound node is dropped, so they run again only after the
// next setNodeBinding.
void GLProgramState::resetGLProgram()
{
    _uniforms.clear();
    _attributes.clear();
    _glprogram.reset();
    _nodeBinding.reset();
    // Sampler names keep their units and new names go on counting from
    // where the old program stopped, so no two names ever share a unit.
}

void GLProgramState::setGLProgram(GLProgram* glprogram)
{
    // Setting the current program again keeps the stored values and the node binding.
    if (glprogram == _glprogram.get())
        return;
    resetGLProgram();
    init(glprogram);
}

// The copied values still point to the program's records, which stay alive because the copy
// retains the same program. The unit map and the next unit number are copied together, so a new
// sampler name on the copy gets a unit that no copied name holds. The auto bindings come along but
// wait until setNodeBinding is called on the copy. The result is autoreleased, as with create.
GLProgramState* GLProgramState::clone() const
{
    auto* copy = new GLProgramState();
    copy->_glprogram = _glprogram;
    copy->_attributes = _attributes;
    copy->_vertexAttribsFlags = _vertexAttribsFlags;
    copy->_uniformsByName = _uniformsByName;
    copy->_uniforms = _uniforms;
    copy->_uniformAttributeValueDirty = _uniformAttributeValueDirty;
    copy->_textureUnitIndex = _textureUnitIndex;
    copy->_boundTextureUnits = _boundTextureUnits;
    copy->_autoBindings = _autoBindings;
    copy->autorelease();
    return copy;
}

void GLProgramState::updateUniformsAndAttributes()
{
    // Lookups and apply steps call this freely because it costs one test once the flag is down.
    // Without a program the flag stays up, so the work waits until there is one.
    if (!_uniformAttributeValueDirty || !_glprogram)
        return;
    for (auto& entry : _uniformsByName) {
        auto value = _uniforms.find(entry.second);
        if (value == _uniforms.end())
            continue;
        if (Uniform* record = _glprogram->getUniform(entry.first))
            value->second.setUniform(record);
    }
    // Rebuilt from zero with one bit for each enabled attribute that has a record: indexes 0 and 2
    // give 1 | 4 = 5.
    _vertexAttribsFlags = 0;
    for (auto& entry : _attributes) {
        VertexAttrib* record = _glprogram->getVertexAttrib(entry.first);
        entry.second.setVertexAttrib(record);
        if (record && entry.second.isEnabled())
            _vertexAttribsFlags |= 1u << record->index;
    }
    _uniformAttributeValueDirty = false;
}

// The program has to come first, because GL writes uniforms into the program in use.
void GLProgramState::apply(const Mat4& modelView)
{
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView)
{
    updateUniformsAndAttributes();
    // With no program here, whichever one GL already uses stays in use.
    if (!_glprogram)
        return;
    _glprogram->use();
    _glprogram->setUniformsForBuiltins(modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags)
{
    updateUniformsAndAttributes();
    // With no attribute fed, the enabled arrays are left as they are, even when applyAttribFlags
    // is true; they are not all switched off.
    if (_vertexAttribsFlags == 0)
        return;
    if (applyAttribFlags) {
        // An array left on for an offset that is not sent would be read
        // from wherever it pointed before.
        uint32_t flags = _vertexAttribsFlags;
        // Bits are cleared in a local copy, so an attribute left out of this draw stays flagged
        // and can be sent in a later one. With flags 5 and attribute 2 unable to apply, 5 & ~4
        // leaves 1.
        for (const auto& entry : _attributes) {
            const VertexAttribValue& value = entry.second;
            if (value.isEnabled() && value.getVertexAttrib() && !value.canApply())
                flags &= ~(1u << value.getVertexAttrib()->index);
        }
        // Has to precede the loop below: it binds vertex array 0 where such objects are supported,
        // and GL records attribute pointers in the vertex array bound at the time.
        GLStateCache::enableVertexAttribs(flags);
    }
    for (auto& entry : _attributes)
        entry.second.apply();
}

// Does not put the program in use itself, so a caller that does not go through apply has to call
// applyGLProgram first.
void GLProgramState::applyUniforms()
{
    updateUniformsAndAttributes();
    for (auto& entry : _uniforms)
        entry.second.apply();
}

// The lookup may rebuild _vertexAttribsFlags from zero, so the bit is raised only after it; in the
// other order it could be lost. Raising the bit is what lets applyAttributes get past its early
// return and switch the array on.
VertexAttribValue* GLProgramState::fedVertexAttribValue(const std::string& name)
{
    VertexAttribValue* value = getVertexAttribValue(name);
    if (!value || !value->getVertexAttrib())
        return nullptr;
    _vertexAttribsFlags |= 1u << value->getVertexAttrib()->index;
    return value;
}

void GLProgramState::setVertexAttribCallback(const std::string& name, const VertexAttribValue::Callback& callback)
{
    if (VertexAttribValue* value = fedVertexAttribValue(name))
        value->setCallback(callback);
}

void GLProgramState::setVertexAttribPointer(const std::string& name, int32_t size, uint32_t type,
                                            unsigned char normalized, int32_t stride, void* pointer)
{
    if (VertexAttribValue* value = fedVertexAttribValue(name))
        value->setPointer(size, type, normalized, stride, pointer);
}

void GLProgramState::setVertexAttribBufferOffset(const std::string& name, int32_t size, uint32_t type,
                                                 unsigned char normalized, int32_t stride, intptr_t offset)
{
    if (VertexAttribValue* value = fedVertexAttribValue(name))
        value->setBufferOffset(size, type, normalized, stride, offset);
}

// The result points into the map. It stays valid when the map grows, as unordered_map does not
// move its elements, but not after the program is replaced or the state destroyed.
UniformValue* GLProgramState::getUniformValue(const std::string& uniformName)
{
    updateUniformsAndAttributes();
    auto location = _uniformsByName.find(uniformName);
    if (location == _uniformsByName.end())
        return nullptr;
    auto value = _uniforms.find(location->second);
    return value == _uniforms.end() ? nullptr : &value->second;
}

// GL assigns locations per program, so one kept by a caller has to be looked up again after
// setGLProgram; the same number may then belong to another uniform.
UniformValue* GLProgramState::getUniformValue(int32_t uniformLocation)
{
    updateUniformsAndAttributes();
    auto value = _uniforms.find(uniformLocation);
    return value == _uniforms.end() ? nullptr : &value->second;
}

VertexAttribValue* GLProgramState::getVertexAttribValue(const std::string& attributeName)
{
    updateUniformsAndAttributes();
    auto value = _attributes.find(attributeName);
    return value == _attributes.end() ? nullptr : &value->second;
}

// The by-name setters cost two hash lookups, name to location and location to value. The
// by-location overloads further down need only the second.
void GLProgramState::setUniformInt(const std::string& uniformName, int value)
{
    if (UniformValue* v = getUniformValue(uniformName))
        v->setInt(value);
}

void GLProgramState::setUniformFloat(const std::string& uniformName, float value)
{
    if (UniformValue* v = getUniformValue(uniformName))
        v->setFloat(value);
}

void GLProgramState::setUniformFloatv(const std::string& uniformName, ssize_t size, const float* pointer)
{
    if (UniformValue* v = getUniformValue(uniformName))
        v->setFloatv(size, pointer);
}

void GLProgramState::setUniformVec2(const std::string& uniformName, const Vec2& value)
{
    if (UniformValue* v = getUniformValue(uniformName))
        v->setVec2(value);
}

void GLProgramState::setUniformVec2v(const std::string& uniformName, ssize_t size, const Vec2* pointer)
{
    if (UniformValue* v = getUniformValue(uniformName))
        v->setVec2v(size, pointer);
}

void GLProgramState::setUniformVec3(const std::string& uniformName, const Vec3& value)
{
    if (UniformValue* v = getUniformValue(uniformName))
        v->setVec3(value);
}

void GLProgramState::setUniformVec3v(const std::string& uniformName, ssize_t size, const Vec3* pointer)
{
    if (UniformValue* v = getUniformValue(uniformName))
        v->setVec3v(size, pointer);
}

void GLProgramState::setUniformVec4(const std::string& uniformName, const Vec4& value)
{
    if (UniformValue* v = getUniformValue(uniformName))
        v->setVec4(value);
}

void GLProgramState::setUniformVec4v(const std::string& uniformName, ssize_t size, const Vec4* pointer)
{
    if (UniformValue* v = getUniformValue(uniformName))
        v->setVec4v(size, pointer);
}

void GLProgramState::setUniformMat4(const std::string& uniformName, const Mat4& value)
{
    if (UniformValue* v = getUniformValue(uniformName))
        v->setMat4(value);
}

void GLProgramState::setUniformCallback(const std::string& uniformName, const UniformValue::Callback& callback)
{
    if (UniformValue* v = getUniformValue(uniformName))
        v->setCallback(callback);
}

void GLProgramState::setUniformInt(int32_t uniformLocation, int value)
{
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setInt(value);
}

void GLProgramState::setUniformFloat(int32_t uniformLocation, float value)
{
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setFloat(value);
}

void GLProgramState::setUniformFloatv(int32_t uniformLocation, ssize_t size, const float* pointer)
{
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setFloatv(size, pointer);
}

void GLProgramState::setUniformVec2(int32_t uniformLocation, const Vec2& value)
{
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setVec2(value);
}

void GLProgramState::setUniformVec2v(int32_t uniformLocation, ssize_t size, const Vec2* pointer)
{
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setVec2v(size, pointer);
}

void GLProgramState::setUniformVec3(int32_t uniformLocation, const Vec3& value)
{
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setVec3(value);
}

void GLProgramState::setUniformVec3v(int32_t uniformLocation, ssize_t size, const Vec3* pointer)
{
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setVec3v(size, pointer);
}

void GLProgramState::setUniformVec4(int32_t uniformLocation, const Vec4& value)
{
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setVec4(value);
}

void GLProgramState::setUniformVec4v(int32_t uniformLocation, ssize_t size, const Vec4* pointer)
{
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setVec4v(size, pointer);
}

void GLProgramState::setUniformMat4(int32_t uniformLocation, const Mat4& value)
{
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setMat4(value);
}

void GLProgramState::setUniformCallback(int32_t uniformLocation, const UniformValue::Callback& callback)
{
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setCallback(callback);
}

// Numbers count up from 4, so units 0 to 3 are not handed out here. The first sampler name gets 4,
// the second 5, and setting the first again returns 4. A number is not given back, even when the
// program changes.
uint32_t GLProgramState::textureUnitFor(const std::string& uniformName)
{
    auto bound = _boundTextureUnits.find(uniformName);
    if (bound != _boundTextureUnits.end())
        return static_cast<uint32_t>(bound->second);
    const int unit = _textureUnitIndex++;
    _boundTextureUnits[uniformName] = unit;
    return static_cast<uint32_t>(unit);
}

void GLProgramState::setUniformTexture(const std::string& uniformName, Texture2D* texture)
{
    // textureUnitFor is reached only when the uniform exists, so an unknown name uses up no unit.
    if (UniformValue* v = getUniformValue(uniformName))
        v->setTexture(texture, textureUnitFor(uniformName));
}

// A literal 0 for the texture is ambiguous between this overload and the pointer one; pass a value
// of type uint32_t.
void GLProgramState::setUniformTexture(const std::string& uniformName, uint32_t textureId)
{
    if (UniformValue* v = getUniformValue(uniformName))
        v->setTexture(textureId, textureUnitFor(uniformName));
}

// The unit is filed under the uniform's name, not its location, so setting a sampler by location
// and by that name uses the same unit.
void GLProgramState::setUniformTexture(int32_t uniformLocation, Texture2D* texture)
{
    UniformValue* v = getUniformValue(uniformLocation);
    // The name is read from the record, so a value without one is skipped.
    if (v && v->getUniform())
        v->setTexture(texture, textureUnitFor(v->getUniform()->name));
}

void GLProgramState::setUniformTexture(int32_t uniformLocation, uint32_t textureId)
{
    UniformValue* v = getUniformValue(uniformLocation);
    if (v && v->getUniform())
        v->setTexture(textureId, textureUnitFor(v->getUniform()->name));
}

Node* GLProgramState::getNodeBinding() const
{
    return _nodeBinding;
}

// The bindings run for a null target as well, so resolvers have to expect a null node.
void GLProgramState::setNodeBinding(Node* target)
{
    _nodeBinding = target;
    // A resolver called from this loop must not add auto bindings to the state: an insertion can
    // rehash the map and invalidate the iteration.
    for (const auto& binding : _autoBindings)
        applyAutoBinding(binding.first, binding.second);
}

void GLProgramState::setParameterAutoBinding(const std::string& uniformName, const std::string& autoBinding)
{
    _autoBindings[uniformName] = autoBinding;
    // Without a node the pair is only stored, and the next setNodeBinding applies it.
    if (_nodeBinding)
        applyAutoBinding(uniformName, autoBinding);
}

// Resolvers are asked in the order of their construction, and the first to return true ends the
// search, so an earlier one hides later ones for the same pair. When none accepts, nothing is
// reported.
void GLProgramState::applyAutoBinding(const std::string& uniformName, const std::string& autoBinding)
{
    for (auto* resolver : _customAutoBindingResolvers) {
        if (resolver->resolveAutoBinding(this, _nodeBinding, uniformName, autoBinding))
            break;
    }
}

} // namespace veved2d
