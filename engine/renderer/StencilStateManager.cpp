/*
 * Clips drawing to a shape by giving each nesting level one stencil bit. The calls must come in
 * order: onBeforeVisit, the stencil shape, onAfterDrawStencil, the clipped content, onAfterVisit.
 * The first saves the GL state and prepares the level's bit, the second turns from writing the bit
 * to testing it, the last puts the outer level's state back. The static level counter is shared by
 * all managers, so the calls of nested ones must pair up like brackets.
 */
#include "engine/renderer/StencilStateManager.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/materials/RenderState.h"
#include "engine/renderer/Renderer.h"

namespace veved2d {

// -1 means that no level is open; the first onBeforeVisit makes it 0, which is also the number of
// its bit.
int StencilStateManager::s_layer = -1;

namespace {

// Goes with each glDepthMask call here, so that the shared state block agrees with GL about depth
// writes.
void recordDepthWrite(bool enabled)
{
    if (auto* defaults = RenderState::StateBlock::_defaultState)
        defaults->setDepthWrite(enabled);
}

GLint stencilInteger(GLenum name)
{
    // A failed query leaves the variable untouched, so the result is then 0.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

} // namespace

void StencilStateManager::drawFullScreenQuadClearStencil()
{
    Director* director = Director::getInstance();
    // With both matrices at identity the corners at -1 and 1 are already clip coordinates, so the
    // quad covers the whole viewport wherever the node stands.
    director->pushMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->loadIdentityMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->pushMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->loadIdentityMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);

    static const GLfloat vertices[] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
    if (GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor")) {
        const int32_t colorLocation = program->getUniformLocation("u_color");
        program->use();
        program->setUniformsForBuiltins();
        program->setUniformLocationWith4f(colorLocation, 1.0f, 1.0f, 1.0f, 1.0f);

        // With no buffer bound, GL reads the vertex pointer below as a memory address and not as a
        // buffer offset.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        GLStateCache::enableVertexAttribs(1u << GLProgram::VERTEX_ATTRIB_POSITION);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        if (Renderer* renderer = director->getRenderer()) {
            renderer->addDrawnBatches(1);
            renderer->addDrawnVertices(4);
        }
    }

    director->popMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->popMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void StencilStateManager::onBeforeVisit()
{
    ++s_layer;
    _overflow = s_layer >= kMaxStencilLayers;
    if (_overflow) {
        // No bit left: the outer levels' state stays as it is and the
        // stencil shape reaches neither colour, depth nor stencil.
        if (!_overflowLogged) {
            log("StencilStateManager: nesting level %d exceeds the %d stencil bits; drawn without clipping",
                s_layer + 1, kMaxStencilLayers);
            _overflowLogged = true;
        }
        GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
        for (int i = 0; i < 4; ++i)
            _savedColorMask[i] = colorMask[i] == GL_TRUE;
        GLboolean depthWriteMask = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWriteMask);
        _currentDepthWriteMask = depthWriteMask == GL_TRUE;
        // This path saves just the masks it changes. onAfterDrawStencil puts them back, so
        // onAfterVisit has only the level to count down.
        _currentStencilWriteMask = static_cast<uint32_t>(stencilInteger(GL_STENCIL_WRITEMASK));
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        recordDepthWrite(false);
        glStencilMask(0);
        return;
    }

    const GLint layerBit = 1 << s_layer;
    // This level's bit and all lower ones: at level 2 the bit is 4 and the mask 4 | 3 = 7.
    _mask_layer_le = layerBit | (layerBit - 1);

    _currentStencilEnabled = glIsEnabled(GL_STENCIL_TEST) == GL_TRUE;
    _currentStencilWriteMask = static_cast<uint32_t>(stencilInteger(GL_STENCIL_WRITEMASK));
    _currentStencilFunc = static_cast<uint32_t>(stencilInteger(GL_STENCIL_FUNC));
    _currentStencilRef = stencilInteger(GL_STENCIL_REF);
    _currentStencilValueMask = static_cast<uint32_t>(stencilInteger(GL_STENCIL_VALUE_MASK));
    _currentStencilFail = static_cast<uint32_t>(stencilInteger(GL_STENCIL_FAIL));
    _currentStencilPassDepthFail = static_cast<uint32_t>(stencilInteger(GL_STENCIL_PASS_DEPTH_FAIL));
    _currentStencilPassDepthPass = static_cast<uint32_t>(stencilInteger(GL_STENCIL_PASS_DEPTH_PASS));

    glEnable(GL_STENCIL_TEST);
    // Only this level's bit can be written, so the marks of the outer levels survive.
    glStencilMask(static_cast<GLuint>(layerBit));

    GLboolean depthWriteMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWriteMask);
    _currentDepthWriteMask = depthWriteMask == GL_TRUE;
    glDepthMask(GL_FALSE);
    recordDepthWrite(false);

    // GL_NEVER fails each fragment, so nothing reaches colour or depth and only the first stencil
    // operation counts. The quad sets the bit to its starting value everywhere: 0 normally, 1 when
    // inverted.
    glStencilFunc(GL_NEVER, layerBit, static_cast<GLuint>(layerBit));
    glStencilOp(_inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    drawFullScreenQuadClearStencil();

    glStencilFunc(GL_NEVER, layerBit, static_cast<GLuint>(layerBit));
    // The shape now writes the opposite value, so in both modes the bit ends up 1 exactly where
    // content may appear.
    glStencilOp(_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);

    // The alpha test comes before the stencil test, so fragments it rejects leave the bit alone.
    // At a threshold of 0.5 a fragment with alpha 0.4 does not count as part of the shape. The
    // threshold must stay the same until onAfterDrawStencil, which checks it again to decide
    // whether to restore.
    if (_alphaThreshold < 1.0f) {
        _currentAlphaTestEnabled = glIsEnabled(GL_ALPHA_TEST) == GL_TRUE;
        _currentAlphaTestFunc = static_cast<uint32_t>(stencilInteger(GL_ALPHA_TEST_FUNC));
        GLfloat ref = 1.0f;
        glGetFloatv(GL_ALPHA_TEST_REF, &ref);
        _currentAlphaTestRef = ref;
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, _alphaThreshold);
    }
}

void StencilStateManager::onAfterDrawStencil()
{
    if (_overflow) {
        glColorMask(_savedColorMask[0], _savedColorMask[1], _savedColorMask[2], _savedColorMask[3]);
        glDepthMask(_currentDepthWriteMask ? GL_TRUE : GL_FALSE);
        recordDepthWrite(_currentDepthWriteMask);
        glStencilMask(_currentStencilWriteMask);
        return;
    }

    if (_alphaThreshold < 1.0f) {
        glAlphaFunc(_currentAlphaTestFunc, _currentAlphaTestRef);
        if (!_currentAlphaTestEnabled)
            glDisable(GL_ALPHA_TEST);
    }
    glDepthMask(_currentDepthWriteMask ? GL_TRUE : GL_FALSE);
    recordDepthWrite(_currentDepthWriteMask);

    // Content passes only where this level's bit and all outer ones are set: at level 2 the low
    // three bits must equal 7. A nested shape therefore cannot show anything outside its parents.
    // GL_KEEP leaves the marks unchanged while content is drawn.
    glStencilFunc(GL_EQUAL, _mask_layer_le, static_cast<GLuint>(_mask_layer_le));
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StencilStateManager::onAfterVisit()
{
    if (!_overflow) {
        // The outer level's test returns here, so whatever it draws after this node is still
        // clipped by its own shape.
        glStencilFunc(_currentStencilFunc, _currentStencilRef, _currentStencilValueMask);
        glStencilOp(_currentStencilFail, _currentStencilPassDepthFail, _currentStencilPassDepthPass);
        glStencilMask(_currentStencilWriteMask);
        if (!_currentStencilEnabled)
            glDisable(GL_STENCIL_TEST);
    }
    _overflow = false;
    --s_layer;
}

} // namespace veved2d
