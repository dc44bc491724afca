#pragma once

// Test geometry for the GPU-buffer paths: a program that takes clip-space
// positions and colours (or a uniform colour) and quads whose vertices are
// 3 floats of position then 4 of colour.

#include "engine/base/Ref.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/buffers/IndexBuffer.h"
#include "engine/renderer/buffers/VertexBuffer.h"
#include "engine/scene3d/nodes/MeshVertexData.h"

#include <cstdint>
#include <vector>

namespace clipspace {

struct Vertex {
    float x, y, z;
    float r, g, b, a;
};

constexpr int kStride = sizeof(Vertex);

inline veved2d::GLProgram* colorProgram()
{
    return veved2d::GLProgram::createWithByteArrays(
        "attribute vec4 a_position; attribute vec4 a_color; varying vec4 v_color;\n"
        "void main() { gl_Position = a_position; v_color = a_color; }\n",
        "varying vec4 v_color; void main() { gl_FragColor = v_color; }\n");
}

// a_position only; the colour comes from u_color.
inline veved2d::GLProgram* uniformColorProgram()
{
    return veved2d::GLProgram::createWithByteArrays(
        "attribute vec4 a_position; void main() { gl_Position = a_position; }\n",
        "uniform vec4 u_color; void main() { gl_FragColor = u_color; }\n");
}

// A state whose attributes point into the bound buffer of Vertex records.
inline veved2d::GLProgramState* stateFor(veved2d::GLProgram* program)
{
    auto* state = veved2d::GLProgramState::create(program);
    state->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
    if (program->getVertexAttrib("a_color"))
        state->setVertexAttribPointer("a_color", 4, GL_FLOAT, GL_FALSE, kStride,
                                      reinterpret_cast<void*>(static_cast<uintptr_t>(3 * sizeof(float))));
    return state;
}

// Counter-clockwise quad over x0..x1 and y0..y1 (clip space) in one colour:
// corners bottom left, bottom right, top left, top right.
inline void appendQuad(std::vector<Vertex>& out, float x0, float y0, float x1, float y1, float r, float g, float b)
{
    out.push_back({x0, y0, 0, r, g, b, 1});
    out.push_back({x1, y0, 0, r, g, b, 1});
    out.push_back({x0, y1, 0, r, g, b, 1});
    out.push_back({x1, y1, 0, r, g, b, 1});
}

// The two triangles of the quad starting at vertex first.
inline void appendQuadIndices(std::vector<uint16_t>& out, uint16_t first)
{
    for (uint16_t i : {0, 1, 2, 2, 1, 3})
        out.push_back(static_cast<uint16_t>(first + i));
}

inline veved2d::VertexBuffer* vertexBufferWith(const std::vector<Vertex>& verts)
{
    auto* buffer = veved2d::VertexBuffer::create(kStride, static_cast<int>(verts.size()));
    buffer->updateVertices(verts.data(), static_cast<int>(verts.size()), 0);
    return buffer;
}

inline veved2d::IndexBuffer* indexBufferWith(const std::vector<uint16_t>& indices)
{
    auto* buffer =
        veved2d::IndexBuffer::create(veved2d::IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, static_cast<int>(indices.size()));
    buffer->updateIndices(indices.data(), static_cast<int>(indices.size()), 0);
    return buffer;
}

} // namespace clipspace

namespace clipspace {

// Holds a reference to each object kept, so autoreleased objects outlive
// the frames of a test; release before the director goes.
class Keeper {
public:
    template <class T>
    T* keep(T* object)
    {
        if (object) {
            object->retain();
            _kept.push_back(object);
        }
        return object;
    }
    void releaseAll()
    {
        for (auto it = _kept.rbegin(); it != _kept.rend(); ++it)
            (*it)->release();
        _kept.clear();
    }

private:
    std::vector<veved2d::Ref*> _kept;
};

// The first sub-mesh of a mesh record of the floats, attributes and one
// index list; the keeper holds its vertex data.
inline veved2d::MeshIndexData* subMeshOf(Keeper& keeper, std::vector<float> floats,
                                         std::vector<veved2d::MeshVertexAttrib> attribs, std::vector<uint16_t> indices)
{
    veved2d::MeshData record;
    record.vertices = std::move(floats);
    record.attributes = std::move(attribs);
    record.subMeshIndices.push_back(std::move(indices));
    auto* vertexData = keeper.keep(veved2d::MeshVertexData::create(record));
    return vertexData ? vertexData->getMeshIndexDataByIndex(0) : nullptr;
}

// The same over Vertex records (position and colour).
inline veved2d::MeshIndexData* subMeshOf(Keeper& keeper, const std::vector<Vertex>& verts,
                                         std::vector<uint16_t> indices)
{
    const auto* first = reinterpret_cast<const float*>(verts.data());
    return subMeshOf(keeper, std::vector<float>(first, first + verts.size() * (kStride / sizeof(float))),
                     {{3, GL_FLOAT, veved2d::GLProgram::VERTEX_ATTRIB_POSITION, 12},
                      {4, GL_FLOAT, veved2d::GLProgram::VERTEX_ATTRIB_COLOR, 16}},
                     std::move(indices));
}

} // namespace clipspace
