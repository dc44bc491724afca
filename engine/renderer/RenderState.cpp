/*
 * Holds one shared default block between initialize and finalize; other renderer code reads it
 * through the static pointer.
 */
#include "engine/renderer/RenderState.h"

namespace veved2d {

RenderState::StateBlock* RenderState::StateBlock::_defaultState = nullptr;

RenderState::StateBlock* RenderState::StateBlock::create()
{
    auto* block = new StateBlock();
    block->autorelease();
    return block;
}

void RenderState::initialize()
{
    if (!StateBlock::_defaultState) {
        StateBlock::_defaultState = StateBlock::create();
        // create returns an autoreleased block, so this reference is what keeps it past the pool's
        // next drain.
        StateBlock::_defaultState->retain();
    }
}

void RenderState::finalize()
{
    if (StateBlock::_defaultState) {
        StateBlock::_defaultState->release();
        StateBlock::_defaultState = nullptr;
    }
}

} // namespace veved2d
