#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/renderer/shaders/VertexAttribValue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <unordered_map>
#include <vector>

namespace veved2d {

class GLProgramState;
class MeshIndexData;
class MeshVertexData;

// Connects the vertex layout of a mesh to the attributes of a program
// state, baked into a vertex array object when the driver has them. One
// binding per (mesh index data, program state) pair.
class VertexAttribBinding : public Ref {
public:
    // The live binding of the pair, or a new autoreleased one; null when it
    // cannot be set up.
    static VertexAttribBinding* create(MeshIndexData* meshIndexData, GLProgramState* glProgramState);

    void bind();
    void unbind();

    // Bit n set = attribute slot n is fed.
    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }

    MeshIndexData* getMeshIndexData() const { return _meshIndexData.get(); }
    GLProgramState* getGLProgramState() const { return _glProgramState.get(); }
    // 0 without a vertex array object.
    uint32_t getVAO() const { return _handle; }

protected:
    VertexAttribBinding() = default;
    ~VertexAttribBinding() override;

    bool init(MeshIndexData* meshIndexData, GLProgramState* glProgramState);
    void parseAttributes();
    VertexAttribValue* getVertexAttribValue(const std::string& name);
    void setVertexAttribPointer(const std::string& name, int32_t size, uint32_t type, unsigned char normalized,
                                int32_t stride, void* pointer);

    uint32_t _handle = 0;
    Retained<MeshIndexData> _meshIndexData;
    // The index data's owner, retained.
    Retained<MeshVertexData> _vertexData;
    Retained<GLProgramState> _glProgramState;
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    uint32_t _vertexAttribsFlags = 0;

    using Key = std::pair<const MeshIndexData*, const GLProgramState*>;
    struct KeyHash {
        size_t operator()(const Key& key) const
        {
            return std::hash<const void*>()(key.first) * 31u ^ std::hash<const void*>()(key.second);
        }
    };
    // Plain: every live binding by its index data and program state; a
    // binding leaves it as it goes.
    static std::unordered_map<Key, VertexAttribBinding*, KeyHash> _bindingCache;
    static int _maxVertexAttribs;
};

} // namespace veved2d
