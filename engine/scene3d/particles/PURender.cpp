/*
 * Copies one render's settings to another, which then shares the source's state block.
 */
#include "engine/scene3d/particles/PURender.h"

namespace veved2d {

void PURender::copyAttributesTo(PURender* render)
{
    if (!render || render == this)
        return;
    // This reference belongs to the target, whose destructor will release it.
    _stateBlock->retain();
    if (render->_stateBlock)
        render->_stateBlock->release();
    render->_stateBlock = _stateBlock;
    render->_isVisible = _isVisible;
    render->_rendererScale = _rendererScale;
    render->_depthTest = _depthTest;
    render->_depthWrite = _depthWrite;
    render->_renderType = _renderType;
}

} // namespace veved2d
