#pragma once

#include "engine/base/Retained.h"
#include "engine/base/math/Mat4.h"
#include "engine/renderer/materials/RenderState.h"

#include <cstdint>

namespace veved2d {

class GLProgramState;
class Node;
class Technique;
class VertexAttribBinding;

// One draw of a technique: a program state with its uniforms and textures,
// a vertex attribute binding and a render state. Its parent is the
// technique.
class Pass : public RenderState {
public:
    // Without program state.
    static Pass* create(Technique* parent);
    // The program state is retained.
    static Pass* createWithGLProgramState(Technique* parent, GLProgramState* programState);

    GLProgramState* getGLProgramState() const { return _glProgramState.get(); }
    void setGLProgramState(GLProgramState* glProgramState);

    VertexAttribBinding* getVertexAttributeBinding() const { return _vertexAttribBinding.get(); }
    void setVertexAttribBinding(VertexAttribBinding* binding);

    // Binds the attribute binding (when asked), the program (its own, else
    // the target node's) with its uniforms, then the texture and the state
    // of the chain. False, with one log line per pass, when there is no
    // program state to use: the draw is to be skipped.
    bool bind(const Mat4& modelView, bool bindAttributes = true);
    void unbind();

    // Program name ^ texture name (all ones without texture) ^ state block
    // hash; recomputed on each call.
    uint32_t getHash();

    // Render state copied, program state cloned, binding shared.
    Pass* clone() const;

    // The target node of the technique's material.
    Node* getTarget() const;

protected:
    Pass() = default;
    ~Pass() override;

    bool init(Technique* parent);
    bool initWithGLProgramState(Technique* parent, GLProgramState* glProgramState);

    Retained<GLProgramState> _glProgramState;
    Retained<VertexAttribBinding> _vertexAttribBinding;
    bool _loggedNoProgramState = false;
};

} // namespace veved2d
