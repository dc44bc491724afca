/*
 * Clips a node's drawing with a scissor rectangle by queuing one command before the normal visit
 * and one after it. The rectangle is computed when the first command runs, from the region, scales
 * and position the node has at that moment, not at visit time. Both callbacks test the same
 * enabled flag.
 */
#include "engine/scene2d/drawing/ClippingRectangleNode.h"

#include "engine/base/Director.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/view/GLView.h"
#include "engine/renderer/Renderer.h"

namespace veved2d {

ClippingRectangleNode* ClippingRectangleNode::create()
{
    auto* node = new ClippingRectangleNode();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& clippingRegion)
{
    ClippingRectangleNode* node = create();
    if (node)
        node->setClippingRegion(clippingRegion);
    return node;
}

ClippingRectangleNode::ClippingRectangleNode()
{
    _beforeVisitCmdScissor.func = [this] { onBeforeVisitScissor(); };
    _afterVisitCmdScissor.func = [this] { onAfterVisitScissor(); };
}

ClippingRectangleNode::~ClippingRectangleNode() = default;

void ClippingRectangleNode::onBeforeVisitScissor()
{
    if (!_clippingEnabled)
        return;
    glEnable(GL_SCISSOR_TEST);

    // The region's size is in the node's own units, so it takes the scale of the node and its
    // ancestors: width 100 with scale 2 under a parent scaled 1.5 gives 300. The origin goes
    // through the world transform instead.
    float scaleX = _scaleX;
    float scaleY = _scaleY;
    for (const Node* parent = _parent; parent; parent = parent->getParent()) {
        scaleX *= parent->getScaleX();
        scaleY *= parent->getScaleY();
    }
    const Vec2 origin = convertToWorldSpace(_clippingRegion.origin);
    if (GLView* view = _director->getOpenGLView())
        view->setScissorInPoints(origin.x, origin.y, _clippingRegion.size.width * scaleX,
                                 _clippingRegion.size.height * scaleY);
}

void ClippingRectangleNode::onAfterVisitScissor()
{
    if (_clippingEnabled)
        glDisable(GL_SCISSOR_TEST);
}

void ClippingRectangleNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    _beforeVisitCmdScissor.init(_globalZOrder);
    renderer->addCommand(&_beforeVisitCmdScissor);

    Node::visit(renderer, parentTransform, parentFlags);

    _afterVisitCmdScissor.init(_globalZOrder);
    renderer->addCommand(&_afterVisitCmdScissor);
}

} // namespace veved2d
