/*
 * Puts GL into the state for one draw and undoes it afterwards. bind chooses a program state, the
 * pass's own before the target node's, and applies attributes, program, uniforms and render state
 * in that order; the caller may draw only if it returns true, and calls unbind after the draw. The
 * target is found through the parents, from pass to technique to material, so a pass without its
 * own program state depends on that chain being complete.
 */
#include "engine/renderer/materials/Pass.h"

#include "engine/base/Log.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/materials/Material.h"
#include "engine/renderer/materials/Technique.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/buffers/VertexAttribBinding.h"
#include "engine/scene2d/nodes/Node.h"

#include <new>

namespace veved2d {

Pass* Pass::create(Technique* parent)
{
    auto* pass = new (std::nothrow) Pass();
    if (pass && pass->init(parent)) {
        pass->autorelease();
        return pass;
    }
    delete pass;
    return nullptr;
}

Pass* Pass::createWithGLProgramState(Technique* parent, GLProgramState* programState)
{
    auto* pass = new (std::nothrow) Pass();
    if (pass && pass->initWithGLProgramState(parent, programState)) {
        pass->autorelease();
        return pass;
    }
    delete pass;
    return nullptr;
}

Pass::~Pass()
{
    _glProgramState.reset();
    _vertexAttribBinding.reset();
}

bool Pass::init(Technique* parent)
{
    _parent = parent;
    return true;
}

bool Pass::initWithGLProgramState(Technique* parent, GLProgramState* glProgramState)
{
    _parent = parent;
    setGLProgramState(glProgramState);
    return true;
}

void Pass::setGLProgramState(GLProgramState* glProgramState)
{
    if (_glProgramState.get() == glProgramState)
        return;
    _glProgramState = glProgramState;
    _hashDirty = true;
}

void Pass::setVertexAttribBinding(VertexAttribBinding* binding)
{
    if (_vertexAttribBinding.get() == binding)
        return;
    _vertexAttribBinding = binding;
}

Node* Pass::getTarget() const
{
    // Each step of the climb may end it: dynamic_cast gives null for a null parent as well as for
    // one of another type, and the result is then null.
    auto* technique = dynamic_cast<Technique*>(_parent);
    auto* material = technique ? dynamic_cast<Material*>(technique->getParent()) : nullptr;
    return material ? material->getTarget() : nullptr;
}

bool Pass::bind(const Mat4& modelView, bool bindAttributes)
{
    GLProgramState* programState = _glProgramState.get();
    if (!programState) {
        Node* target = getTarget();
        programState = target ? target->getGLProgramState() : nullptr;
    }
    if (!programState) {
        // The flag is never reset, so a pass that stays without a program state for 60 frames logs
        // one line, not 60.
        if (!_loggedNoProgramState) {
            log("Pass: no program state to draw with, the draw is skipped");
            _loggedNoProgramState = true;
        }
        return false;
    }

    if (bindAttributes && _vertexAttribBinding)
        _vertexAttribBinding->bind();
    // The program has to be in use before the uniforms are applied, because the usual GL uniform
    // calls write to the current program.
    programState->applyGLProgram(modelView);
    programState->applyUniforms();
    RenderState::bind(this);
    return true;
}

void Pass::unbind()
{
    StateBlock::restore(0);
    if (_vertexAttribBinding)
        _vertexAttribBinding->unbind();
}

uint32_t Pass::getHash()
{
    const uint32_t program =
        _glProgramState && _glProgramState->getGLProgram() ? _glProgramState->getGLProgram()->getProgram() : 0;
    // A missing texture enters as all ones, while a missing program or state block enters as 0 and
    // leaves the xor as it is. Program 3, texture 5 and state hash 8 give 3 ^ 5 ^ 8 = 14.
    const uint32_t texture = _texture ? _texture->getName() : 0xFFFFFFFFu;
    _hash = program ^ texture ^ (_state ? _state->getHash() : 0);
    _hashDirty = false;
    return _hash;
}

Pass* Pass::clone() const
{
    auto* pass = new (std::nothrow) Pass();
    if (!pass)
        return nullptr;
    RenderState::cloneInto(pass);
    // Cloned so that uniform values set on the copy do not show up in the original. Without its
    // own program state the copy stays without one and uses its target node's.
    if (_glProgramState)
        pass->setGLProgramState(_glProgramState->clone());
    pass->setVertexAttribBinding(_vertexAttribBinding.get());
    pass->autorelease();
    return pass;
}

} // namespace veved2d
