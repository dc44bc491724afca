/*
 * Spreads commands over five buckets by the sign of their global order, then by 3D and
 * transparency, and reads them back as one sequence in bucket order. push looks at a command's
 * keys once, so they have to be set before it; sort then orders three of the buckets and leaves
 * the other two as submitted. The saved GL state is independent of the commands: saveRenderState
 * records it and restoreRenderState puts it back.
 */
#include "engine/renderer/commands/RenderQueue.h"

#include "engine/platform/view/GL.h"
#include "engine/renderer/GLCapability.h"
#include "engine/renderer/commands/RenderCommand.h"
#include "engine/renderer/materials/RenderState.h"

#include <algorithm>

namespace veved2d {

namespace {

bool compareGlobalOrder(const RenderCommand* a, const RenderCommand* b)
{
    return a->getGlobalOrder() < b->getGlobalOrder();
}

bool compareFartherFirst(const RenderCommand* a, const RenderCommand* b)
{
    return a->getDepth() > b->getDepth();
}

} // namespace

RenderQueue::RenderQueue() = default;

void RenderQueue::push(RenderCommand* command)
{
    const float z = command->getGlobalOrder();
    if (z < 0.0f) {
        _commands[GLOBALZ_NEG].push_back(command);
    } else if (z > 0.0f) {
        // The 3D mark matters only at order 0: a 3D command with global order 2 lands here and is
        // sorted by that order, its depth unused.
        _commands[GLOBALZ_POS].push_back(command);
    } else if (command->is3D()) {
        _commands[command->isTransparent() ? TRANSPARENT_3D : OPAQUE_3D].push_back(command);
    } else {
        _commands[GLOBALZ_ZERO].push_back(command);
    }
}

void RenderQueue::sort()
{
    // Most queues of a frame hold nothing to order.
    if (_commands[GLOBALZ_NEG].size() > 1)
        std::stable_sort(_commands[GLOBALZ_NEG].begin(), _commands[GLOBALZ_NEG].end(), compareGlobalOrder);
    // Depths 2, 9, 5 become 9, 5, 2, so that near transparent surfaces blend over the far ones
    // already drawn.
    if (_commands[TRANSPARENT_3D].size() > 1)
        std::stable_sort(_commands[TRANSPARENT_3D].begin(), _commands[TRANSPARENT_3D].end(), compareFartherFirst);
    if (_commands[GLOBALZ_POS].size() > 1)
        std::stable_sort(_commands[GLOBALZ_POS].begin(), _commands[GLOBALZ_POS].end(), compareGlobalOrder);
}

ssize_t RenderQueue::size() const
{
    size_t total = 0;
    for (const auto& bucket : _commands)
        total += bucket.size();
    return static_cast<ssize_t>(total);
}

RenderCommand* RenderQueue::operator[](ssize_t index) const
{
    if (index < 0)
        return nullptr;
    for (const auto& bucket : _commands) {
        const auto count = static_cast<ssize_t>(bucket.size());
        if (index < count)
            return bucket[static_cast<size_t>(index)];
        // Makes the index relative to the next bucket: with bucket sizes 2, 0 and 3, index 3
        // becomes 1 after the first, stays 1 past the empty one and picks the second command of
        // the third.
        index -= count;
    }
    return nullptr;
}

void RenderQueue::clear()
{
    for (auto& bucket : _commands)
        bucket.clear();
}

void RenderQueue::realloc(size_t reserveSize)
{
    for (auto& bucket : _commands) {
        // Assigning an empty vector gives up the old storage, which clear() would keep, so the
        // capacity can also shrink.
        bucket = std::vector<RenderCommand*>();
        bucket.reserve(reserveSize);
    }
}

void RenderQueue::saveRenderState()
{
    _isDepthEnabled = glIsEnabled(GL_DEPTH_TEST) != GL_FALSE;
    _isCullEnabled = glIsEnabled(GL_CULL_FACE) != GL_FALSE;
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    _isDepthWrite = depthWrite;
}

// Needs an earlier saveRenderState, as the initial member values would turn culling, depth test
// and depth writes off. The default state block, when there is one, is told each value too, so
// that its record follows what GL was given.
void RenderQueue::restoreRenderState()
{
    auto* defaults = RenderState::StateBlock::_defaultState;
    setGLCapability(GL_CULL_FACE, _isCullEnabled);
    if (defaults)
        defaults->setCullFace(_isCullEnabled);
    setGLCapability(GL_DEPTH_TEST, _isDepthEnabled);
    if (defaults)
        defaults->setDepthTest(_isDepthEnabled);
    glDepthMask(_isDepthWrite);
    if (defaults)
        defaults->setDepthWrite(_isDepthWrite != GL_FALSE);
}

} // namespace veved2d
