/*
 * Draws a node's children through the shape of a separate stencil node. The stencil is retained
 * but is not a child, so entering, leaving and camera masks are forwarded to it by hand. During a
 * visit the node queues a group of commands: three callbacks into the stencil state manager,
 * placed before the stencil's drawing, between it and the children, and after the children. The
 * threshold and inversion settings live in that manager.
 */
#include "engine/scene2d/ClippingNode.h"

#include "engine/base/Director.h"
#include "engine/base/ScriptSupport.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/StencilStateManager.h"

namespace veved2d {

ClippingNode* ClippingNode::create()
{
    auto* node = new ClippingNode();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ClippingNode* ClippingNode::create(Node* stencil)
{
    auto* node = new ClippingNode();
    if (node->init(stencil)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ClippingNode::ClippingNode() : _stencilStateManager(new StencilStateManager())
{
    // The callbacks run when the renderer reaches their commands, not during the visit. They hold
    // the bare manager pointer, which the destructor deletes, so queued commands are valid only
    // while this node lives.
    StencilStateManager* manager = _stencilStateManager;
    _beforeVisitCmd.func = [manager] { manager->onBeforeVisit(); };
    _afterDrawStencilCmd.func = [manager] { manager->onAfterDrawStencil(); };
    _afterVisitCmd.func = [manager] { manager->onAfterVisit(); };
}

ClippingNode::~ClippingNode()
{
    if (_stencil) {
        _stencil->stopAllActions();
        _stencil->release();
    }
    delete _stencilStateManager;
}

bool ClippingNode::init()
{
    return init(nullptr);
}

bool ClippingNode::init(Node* stencil)
{
    setStencil(stencil);
    return true;
}

// Hands the stencil over together with its running state. The old one is taken through its exit
// calls before its reference is dropped; the new one catches up with the enter calls this node has
// already had. On a node that is not running it is only retained, and onEnter reaches it later.
void ClippingNode::setStencil(Node* stencil)
{
    if (_stencil == stencil)
        return;
    if (_stencil) {
        if (_stencil->isRunning()) {
            _stencil->onExitTransitionDidStart();
            _stencil->onExit();
        }
        _stencil->release();
    }
    _stencil = stencil;
    if (_stencil) {
        _stencil->retain();
        if (_running) {
            _stencil->onEnter();
            if (_isTransitionFinished)
                _stencil->onEnterTransitionDidFinish();
        }
    }
}

// Only children count: a node with just a stencil queues nothing.
bool ClippingNode::hasContent() const
{
    return !_children.empty();
}

float ClippingNode::getAlphaThreshold() const
{
    return _stencilStateManager->getAlphaThreshold();
}

void ClippingNode::setAlphaThreshold(float alphaThreshold)
{
    _stencilStateManager->setAlphaThreshold(alphaThreshold);
}

bool ClippingNode::isInverted() const
{
    return _stencilStateManager->isInverted();
}

void ClippingNode::setInverted(bool inverted)
{
    _stencilStateManager->setInverted(inverted);
}

// True when a script object of the proxy kind has handled the event. The callers then return at
// once, so neither the Node part nor the stencil sees that event.
bool ClippingNode::clippingScriptEvent(int action)
{
    return _scriptType == kScriptKindProxy
        && ScriptEngineRegistry::getInstance()->sendNodeEventToScriptObjectExtended(this, action);
}

void ClippingNode::onEnter()
{
    if (clippingScriptEvent(kNodeOnEnter))
        return;
    Node::onEnter();
    if (_stencil)
        _stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish()
{
    if (clippingScriptEvent(kNodeOnEnterTransitionDidFinish))
        return;
    Node::onEnterTransitionDidFinish();
    if (_stencil)
        _stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart()
{
    if (clippingScriptEvent(kNodeOnExitTransitionDidStart))
        return;
    // The stencil leaves before the node, the reverse of the entering order.
    if (_stencil)
        _stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit()
{
    if (clippingScriptEvent(kNodeOnExit))
        return;
    if (_stencil)
        _stencil->onExit();
    Node::onExit();
}

void ClippingNode::setCameraMask(unsigned short mask, bool applyChildren)
{
    Node::setCameraMask(mask, applyChildren);
    // The stencil is outside the child list, so Node's recursion would miss it; it takes the mask
    // even when applyChildren is false.
    if (_stencil)
        _stencil->setCameraMask(mask, applyChildren);
}

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible || !hasContent())
        return;

    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    // Commands added from here on go into the group's own queue until popGroup, which keeps the
    // stencil steps and the clipped drawing together. Each push here, of group and matrix, needs
    // its pop at the end.
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmd.init(_globalZOrder);
    renderer->addCommand(&_beforeVisitCmd);

    // Without a stencil nothing marks the stencil buffer.
    if (_stencil) {
        _stencil->retain();
        _stencil->visit(renderer, _modelViewTransform, flags);
        _stencil->release();
    }

    // Queued even without a stencil, so that the manager's three callbacks come as a full set. It
    // has to stand between the stencil's commands and the children's, as it marks the switch from
    // one to the other.
    _afterDrawStencilCmd.init(_globalZOrder);
    renderer->addCommand(&_afterDrawStencilCmd);

    visitChildrenAndDraw(renderer, flags);

    _afterVisitCmd.init(_globalZOrder);
    renderer->addCommand(&_afterVisitCmd);

    renderer->popGroup();
    _director->popMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

} // namespace veved2d
