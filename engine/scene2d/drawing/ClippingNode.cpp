/*
 * Shows a node's children only where a separate stencil node marks them, or leaves them out there
 * when inverted. The stencil is held as a link rather than a child, so the hook overrides here run
 * the node's own version and hand the same call to the stencil, with checks for links that form a
 * loop. visit() only queues commands: the three callbacks set up in the constructor run later,
 * when the renderer executes them, and work on one stencil state manager owned by the node. The
 * alpha threshold and inversion are kept in that manager too.
 */
#include "engine/scene2d/drawing/ClippingNode.h"

#include "engine/base/Director.h"
#include "engine/base/KeepAlive.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/StencilStateManager.h"
#include "engine/scene2d/nodes/TreeWalks.h"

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
    // The callbacks hold the manager itself, not the node. The commands are members of the node
    // that owns the manager, and each visit reuses them; only their init() is called again.
    StencilStateManager* manager = _stencilStateManager;
    _beforeVisitCmd.func = [manager] { manager->onBeforeVisit(); };
    _afterDrawStencilCmd.func = [manager] { manager->onAfterDrawStencil(); };
    _afterVisitCmd.func = [manager] { manager->onAfterVisit(); };
}

ClippingNode::~ClippingNode()
{
    if (_stencil) {
        _stencil->stopAllActions();
        _stencil.reset();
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

// The stencil is a link that the node visits, enters and exits: it refuses
// the node itself and any node that leads back to it through children and
// links, and a stencil that leads back to the node (put under it later) is
// not walked again from there. Its handlers may
// replace the stencil or let go of this node (see
// shared/design/ARCHITECTURE.md, "Handlers that change what called them").
void ClippingNode::setStencil(Node* stencil)
{
    if (_stencil.get() == stencil || node_links::refuses(this, stencil, "ClippingNode::setStencil"))
        return;
    // An exit or enter handler may drop the last reference to this node, while its members are
    // still read after the handler returns.
    const KeepAlive keepThis(this);
    if (Node* old = _stencil.get()) {
        // Needed because a handler may replace _stencil, which would drop this node's reference
        // between the two exit calls.
        const KeepAlive keepOld(old);
        if (old->isRunning()) {
            old->onExitTransitionDidStart();
            old->onExit();
        }
        // A handler that set a stencil meanwhile made the last request.
        if (_stencil.get() != old)
            return;
        _stencil = nullptr;
    }
    if (!stencil)
        return;
    _stencil = stencil;
    if (_running) {
        const KeepAlive keepNew(stencil);
        stencil->onEnter();
        // The enter handler may have stopped this node or changed the stencil, so both are checked
        // again. During a transition the second hook is left to onEnterTransitionDidFinish().
        if (_running && _isTransitionFinished && _stencil.get() == stencil)
            stencil->onEnterTransitionDidFinish();
    }
}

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

bool ClippingNode::clippingScriptEvent(int action)
{
    // Other script kinds stop at the first test and send nothing. On true the calling hook returns
    // at once, so neither Node's version nor the stencil's hook runs.
    return _scriptType == kScriptKindProxy
        && ScriptEngineRegistry::getInstance()->sendNodeEventToScriptObjectExtended(this, action);
}

namespace clipping_detail {

bool s_reportedCycle = false;

// The stencil's hook, when the stencil does not lead back to its holder.
template <class Hook>
void stencilHook(const Node* holder, Node* stencil, Hook hook)
{
    if (!node_links::refuses(holder, stencil, "ClippingNode: the stencil"))
        node_links::walkLink(holder, stencil, hook);
}

} // namespace clipping_detail

void ClippingNode::onEnter()
{
    if (clippingScriptEvent(kNodeOnEnter)
        || node_links::reachedAgain(this, clipping_detail::s_reportedCycle, "ClippingNode::onEnter"))
        return;
    // Read before Node::onEnter(), whose handlers may call setStencil(); if the node is running by
    // then, that call already enters the new stencil. With wasRunning false and the stencil
    // running, the hook below skips it, so it does not enter twice.
    const bool wasRunning = _running;
    Node::onEnter();
    // A stencil set by a handler of the node's own hook entered there.
    clipping_detail::stencilHook(this, _stencil.get(), [wasRunning](Node* stencil) {
        if (wasRunning || !stencil->isRunning())
            stencil->onEnter();
    });
}

void ClippingNode::onEnterTransitionDidFinish()
{
    if (clippingScriptEvent(kNodeOnEnterTransitionDidFinish)
        || node_links::reachedAgain(this, clipping_detail::s_reportedCycle,
                                    "ClippingNode::onEnterTransitionDidFinish"))
        return;
    Node::onEnterTransitionDidFinish();
    clipping_detail::stencilHook(this, _stencil.get(), [](Node* stencil) { stencil->onEnterTransitionDidFinish(); });
}

void ClippingNode::onExitTransitionDidStart()
{
    if (clippingScriptEvent(kNodeOnExitTransitionDidStart)
        || node_links::reachedAgain(this, clipping_detail::s_reportedCycle,
                                    "ClippingNode::onExitTransitionDidStart"))
        return;
    // The stencil leaves before the node's own exit work, the reverse of the enter order.
    clipping_detail::stencilHook(this, _stencil.get(), [](Node* stencil) { stencil->onExitTransitionDidStart(); });
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit()
{
    if (clippingScriptEvent(kNodeOnExit)
        || node_links::reachedAgain(this, clipping_detail::s_reportedCycle, "ClippingNode::onExit"))
        return;
    clipping_detail::stencilHook(this, _stencil.get(), [](Node* stencil) { stencil->onExit(); });
    Node::onExit();
}

void ClippingNode::setCameraMask(unsigned short mask, bool applyChildren)
{
    if (node_links::reachedAgain(this, clipping_detail::s_reportedCycle, "ClippingNode::setCameraMask"))
        return;
    Node::setCameraMask(mask, applyChildren);
    // The stencil gets the mask even when applyChildren is false; the flag is passed on for the
    // stencil's own children.
    clipping_detail::stencilHook(this, _stencil.get(),
                                 [mask, applyChildren](Node* stencil) { stencil->setCameraMask(mask, applyChildren); });
}

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    // Stops before anything is pushed or queued, so the stencil is not drawn either and the pushes
    // below stay paired with their pops.
    if (!_visible || !hasContent()
        || node_links::reachedAgain(this, clipping_detail::s_reportedCycle, "ClippingNode::visit"))
        return;

    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    // The group goes into the current queue first; after pushGroup() the commands land in the
    // group's own queue until popGroup().
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmd.init(_globalZOrder);
    renderer->addCommand(&_beforeVisitCmd);

    // Without a stencil nothing marks the stencil buffer.
    node_links::walkLink(this, _stencil.get(),
                         [&](Node* stencil) { stencil->visit(renderer, _modelViewTransform, flags); });

    _afterDrawStencilCmd.init(_globalZOrder);
    renderer->addCommand(&_afterDrawStencilCmd);

    visitChildrenAndDraw(renderer, flags);

    _afterVisitCmd.init(_globalZOrder);
    renderer->addCommand(&_afterVisitCmd);

    renderer->popGroup();
    _director->popMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

} // namespace veved2d
