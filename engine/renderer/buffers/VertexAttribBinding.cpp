/*
 * Matches the interleaved attributes of a mesh to the named attributes of a shader program and
 * feeds them to GL for drawing. Setup collects the program's attributes, gives each matching one
 * its offset and stride, and records the result in a vertex array object where supported. bind
 * then selects that object, or sends buffers and pointers again each time. A static cache shares
 * one binding per pair of index data and program state; it holds plain pointers, so the destructor
 * must take its own entry out.
 */
#include "engine/renderer/buffers/VertexAttribBinding.h"

#include "engine/base/settings/Configuration.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/buffers/IndexBuffer.h"
#include "engine/renderer/buffers/VertexBuffer.h"
#include "engine/scene3d/nodes/MeshIndexData.h"
#include "engine/scene3d/nodes/MeshVertexData.h"

#include <algorithm>
#include <cstdint>

namespace veved2d {

std::unordered_map<VertexAttribBinding::Key, VertexAttribBinding*, VertexAttribBinding::KeyHash>
    VertexAttribBinding::_bindingCache;
// 0 means that the driver has not been asked yet.
int VertexAttribBinding::_maxVertexAttribs = 0;

VertexAttribBinding* VertexAttribBinding::create(MeshIndexData* meshIndexData, GLProgramState* glProgramState)
{
    if (!meshIndexData || !glProgramState)
        return nullptr;
    const auto known = _bindingCache.find({meshIndexData, glProgramState});
    if (known != _bindingCache.end())
        return known->second;
    auto* binding = new VertexAttribBinding();
    if (!binding->init(meshIndexData, glProgramState)) {
        delete binding;
        return nullptr;
    }
    binding->autorelease();
    // Stored only after init succeeds, so the cache never holds a half-built binding.
    _bindingCache.emplace(Key(meshIndexData, glProgramState), binding);
    return binding;
}

VertexAttribBinding::~VertexAttribBinding()
{
    // Must precede the resets below, since the key is made from these members. A binding whose
    // init failed still has null members and finds no entry, as create refuses null arguments.
    const auto found = _bindingCache.find({_meshIndexData.get(), _glProgramState.get()});
    if (found != _bindingCache.end() && found->second == this)
        _bindingCache.erase(found);
    _meshIndexData.reset();
    _vertexData.reset();
    _glProgramState.reset();
    _attributes.clear();
    if (_handle) {
        glDeleteVertexArrays(1, &_handle);
        _handle = 0;
        // GL falls back to array 0 when the bound one goes; so does the cache.
        GLStateCache::bindVAO(0);
    }
}

bool VertexAttribBinding::init(MeshIndexData* meshIndexData, GLProgramState* glProgramState)
{
    if (_maxVertexAttribs == 0) {
        GLint maxAttribs = 0;
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxAttribs);
        _maxVertexAttribs = maxAttribs;
        if (_maxVertexAttribs <= 0) {
            // Back to 0 on failure, so the next init asks again.
            _maxVertexAttribs = 0;
            return false;
        }
    }

    MeshVertexData* vertexData = meshIndexData->getMeshVertexData();
    VertexBuffer* vertexBuffer = vertexData ? vertexData->getVertexBuffer() : nullptr;
    if (!vertexBuffer)
        return false;
    // The index data does not keep its owner alive; the binding does.
    _vertexData = vertexData;
    _meshIndexData = meshIndexData;
    _glProgramState = glProgramState;

    // Needs the program state set above, and must run before the loop below, which can only fill
    // attributes already in the map.
    parseAttributes();

    // Running byte offset within one vertex: after a 12-byte attribute and another 12-byte one,
    // the third starts at byte 24.
    int offset = 0;
    for (ssize_t k = 0; k < vertexData->getMeshVertexAttribCount(); ++k) {
        const MeshVertexAttrib& attrib = vertexData->getMeshVertexAttrib(k);
        if (attrib.vertexAttrib >= 0 && attrib.vertexAttrib < GLProgram::VERTEX_ATTRIB_MAX) {
            setVertexAttribPointer(GLProgram::ATTRIBUTE_NAMES[attrib.vertexAttrib], attrib.size,
                                   static_cast<uint32_t>(attrib.type), GL_FALSE, vertexBuffer->getSizePerVertex(),
                                   reinterpret_cast<void*>(static_cast<uintptr_t>(offset)));
        }
        // Advances for skipped attributes too, because their bytes are still in the vertex.
        offset += attrib.attribSizeBytes;
    }

    if (Configuration::getInstance()->supportsVertexArrayObject()) {
        glGenVertexArrays(1, &_handle);
        GLStateCache::bindVAO(_handle);
        // Each attribute pointer captures the array buffer bound when it is set, so this has to
        // come before the apply calls.
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer->getVBO());
        for (int slot = 0; slot < 32; ++slot) {
            if (_vertexAttribsFlags & (1u << slot))
                glEnableVertexAttribArray(static_cast<GLuint>(slot));
        }
        // The element buffer binding is part of the vertex array object, so it is made while that
        // object is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIndexData->getIndexBuffer()->getVBO());
        for (auto& entry : _attributes)
            entry.second.apply();
        // Must come before the buffers are unbound: clearing the element buffer with the object
        // still bound would erase it from the recorded state.
        GLStateCache::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    return true;
}

void VertexAttribBinding::parseAttributes()
{
    _attributes.clear();
    _vertexAttribsFlags = 0;
    GLProgram* program = _glProgramState->getGLProgram();
    // Without a program the map stays empty, so no attribute is fed.
    if (!program)
        return;
    for (auto& entry : program->getVertexAttribs())
        _attributes.emplace(entry.first, VertexAttribValue(program->getVertexAttrib(entry.first)));
}

VertexAttribValue* VertexAttribBinding::getVertexAttribValue(const std::string& name)
{
    auto found = _attributes.find(name);
    // The pointer refers into the map and is good until parseAttributes clears it.
    return found == _attributes.end() ? nullptr : &found->second;
}

void VertexAttribBinding::setVertexAttribPointer(const std::string& name, int32_t size, uint32_t type,
                                                 unsigned char normalized, int32_t stride, void* pointer)
{
    VertexAttribValue* value = getVertexAttribValue(name);
    // A mesh attribute that the program does not have is skipped, so one mesh can serve programs
    // that use fewer attributes.
    if (!value || !value->getVertexAttrib())
        return;
    value->setPointer(size, type, normalized, stride, pointer);
    const uint32_t slot = value->getVertexAttrib()->index;
    // Slot 3 sets 0x8. Shifting by 32 or more is undefined, hence the limit.
    if (slot < 32)
        _vertexAttribsFlags |= 1u << slot;
}

void VertexAttribBinding::bind()
{
    // The vertex array object already carries buffers, enabled slots and pointers, so selecting it
    // is enough.
    if (_handle) {
        GLStateCache::bindVAO(_handle);
        return;
    }
    // Without a vertex array object the full state is sent on each bind, and the vertex buffer
    // goes first because the pointers are offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, _vertexData->getVertexBuffer()->getVBO());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _meshIndexData->getIndexBuffer()->getVBO());
    GLStateCache::enableVertexAttribs(_vertexAttribsFlags);
    for (auto& entry : _attributes)
        entry.second.apply();
}

void VertexAttribBinding::unbind()
{
    if (_handle) {
        GLStateCache::bindVAO(0);
        return;
    }
    // Only the buffers are unbound; the attribute slots enabled by bind are not switched off here.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

} // namespace veved2d
