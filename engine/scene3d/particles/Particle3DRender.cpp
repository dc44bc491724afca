/*
 * Sets up the state block a particle render uses and keeps the depth setters writing to both the
 * render's own field and that block.
 */
#include "engine/scene3d/particles/Particle3DRender.h"

namespace veved2d {

namespace {

constexpr uint32_t kGLBack = 0x0405;

} // namespace

Particle3DRender::Particle3DRender()
{
    _stateBlock = RenderState::StateBlock::create();
    // Keeps the block alive beyond this constructor; the destructor releases the reference.
    _stateBlock->retain();
    _stateBlock->setCullFace(false);
    _stateBlock->setCullFaceSide(kGLBack);
    _stateBlock->setDepthTest(false);
    _stateBlock->setDepthWrite(false);
    _stateBlock->setBlend(true);
}

Particle3DRender::~Particle3DRender()
{
    if (_stateBlock)
        _stateBlock->release();
}

void Particle3DRender::setDepthTest(bool isDepthTest)
{
    _depthTest = isDepthTest;
    _stateBlock->setDepthTest(isDepthTest);
}

void Particle3DRender::setDepthWrite(bool isDepthWrite)
{
    _depthWrite = isDepthWrite;
    _stateBlock->setDepthWrite(isDepthWrite);
}

} // namespace veved2d
