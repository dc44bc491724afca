/*
 * Carries a second list of children through everything that happens to a node: entering, exiting,
 * cleanup, colour, opacity, camera mask and drawing. The shorter add forms end in the
 * three-argument addProtectedChild, which makes this node the child's parent, and the tree walks
 * later test that link to skip children a handler removed. Adding and reordering only set a dirty
 * flag; the sort it asks for runs at the next visit, before the drawing that relies on it. The
 * event overrides offer the event to the script engine first, then run Node's own version, then
 * reach the protected children.
 */
#include "engine/scene2d/nodes/ProtectedNode.h"

#include "engine/base/Director.h"
#include "engine/base/KeepAlive.h"
#include "engine/base/Log.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/scene2d/nodes/TreeWalks.h"

#include <algorithm>

namespace veved2d {

ProtectedNode* ProtectedNode::create()
{
    auto* node = new ProtectedNode();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    // A node whose init failed was never autoreleased, so nothing else would free it.
    delete node;
    return nullptr;
}

ProtectedNode::~ProtectedNode()
{
    ProtectedNode::removeAllProtectedChildrenWithCleanup(true);
}

void ProtectedNode::addProtectedChild(Node* child)
{
    // Null has to be caught here, before the z order and tag are read from the child.
    if (!child) {
        log("ProtectedNode::addProtectedChild: the child should not be null");
        return;
    }
    addProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder)
{
    if (!child) {
        log("ProtectedNode::addProtectedChild: the child should not be null");
        return;
    }
    addProtectedChild(child, localZOrder, child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag)
{
    if (!canAdoptChild(child, "ProtectedNode::addProtectedChild"))
        return;

    if (_protectedChildren.empty())
        _protectedChildren.reserve(4);
    // The child goes to the end of the list whatever its z order: adding 1 to a list of -1, 2
    // gives -1, 2, 1 until the sort makes it -1, 1, 2.
    _reorderProtectedChildDirty = true;
    _protectedChildren.pushBack(child);
    child->setLocalZOrder(localZOrder);
    child->setTag(tag);
    // The child takes over this node's global z order, replacing any it had; setGlobalZOrder
    // passes on later changes.
    child->setGlobalZOrder(_globalZOrder);
    child->setParent(this);
    child->updateOrderOfArrival();

    // The child's handlers may remove it or this node.
    const KeepAlive keepThis(this);
    const KeepAlive keepChild(child);
    if (_running) {
        child->onEnter();
        // onEnter may have stopped this node or moved the child elsewhere, so both are tested
        // again before the second hook.
        if (_running && _isTransitionFinished && child->getParent() == this)
            child->onEnterTransitionDidFinish();
    }
    // A protected child always takes this node's displayed colour and
    // opacity (see updateDisplayedColor), whatever it showed before.
    if (child->getParent() == this) {
        child->updateDisplayedColor(getDisplayedColor());
        child->updateDisplayedOpacity(getDisplayedOpacity());
    }
}

// Returns the first match in list order, or null. When two children share a tag the answer can
// change with a sort: the one added first is found before it, the one with the lower z order after
// it.
Node* ProtectedNode::getProtectedChildByTag(int tag)
{
    for (Node* child : _protectedChildren) {
        if (child && child->getTag() == tag)
            return child;
    }
    return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup)
{
    removeChildFromList(_protectedChildren, child, cleanup);
}

// Removes one child at most; others with the same tag stay, and an unknown tag does nothing.
void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup)
{
    if (Node* child = getProtectedChildByTag(tag))
        removeProtectedChild(child, cleanup);
}

void ProtectedNode::removeAllProtectedChildren()
{
    removeAllProtectedChildrenWithCleanup(true);
}

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup)
{
    removeAllChildrenFromList(_protectedChildren, cleanup);
}

void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder)
{
    if (!child)
        return;
    // The child keeps its place in the list for now; the flag leaves the move to the next
    // sortAllProtectedChildren.
    _reorderProtectedChildDirty = true;
    child->updateOrderOfArrival();
    child->setLocalZOrder(localZOrder);
}

void ProtectedNode::sortAllProtectedChildren()
{
    if (!_reorderProtectedChildDirty)
        return;
    // Stable, so children that compare equal keep their relative places. The drawing code needs
    // the negative z orders in front.
    std::stable_sort(_protectedChildren.begin(), _protectedChildren.end(), Node::nodeComparisonLess);
    _reorderProtectedChildDirty = false;
}

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    // Leaving before the push keeps push and pop paired, and hides both child lists along with the
    // node.
    if (!_visible)
        return;

    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);

    _director->pushMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    visitProtectedChildrenAndDraw(renderer, flags);

    _director->popMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

// Z orders are not compared between the two lists. With ordinary children at -1 and 0 and
// protected ones at -2 and 3, the order is ordinary -1, protected -2, the node, protected 3,
// ordinary 0.
void ProtectedNode::visitProtectedChildrenAndDraw(Renderer* renderer, std::uint32_t flags)
{
    sortAllChildren();
    sortAllProtectedChildren();

    // Counts are read again on every step: a child may remove siblings
    // while it is visited.
    ssize_t i = 0;
    for (; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        // The first child at zero or above ends the loop, and i stays on it so that the last loop
        // resumes there. An unsorted list would put negative children behind that point on top of
        // the node.
        if (!child || child->getLocalZOrder() >= 0)
            break;
        visitChild(child, renderer, flags);
    }
    ssize_t j = 0;
    for (; j < _protectedChildren.size(); ++j) {
        Node* child = _protectedChildren.at(j);
        if (!child || child->getLocalZOrder() >= 0)
            break;
        visitChild(child, renderer, flags);
    }

    // The camera test covers the node's own drawing only; both lists are walked either way.
    if (isVisitableByVisitingCamera())
        draw(renderer, _modelViewTransform, flags);

    for (; j < _protectedChildren.size(); ++j) {
        if (Node* child = _protectedChildren.at(j))
            visitChild(child, renderer, flags);
    }
    for (; i < _children.size(); ++i) {
        if (Node* child = _children.at(i))
            visitChild(child, renderer, flags);
    }
}

bool ProtectedNode::protectedScriptEvent(int action)
{
    // Other script types stop at the first test and never reach the engine. A true result makes
    // the calling hook return at once, without Node's version or the protected children.
    return _scriptType == kScriptKindProxy
        && ScriptEngineRegistry::getInstance()->sendNodeEventToScriptObjectExtended(this, action);
}

// The protected children follow the node's own hook; the walks are of
// retained snapshots (see shared/design/ARCHITECTURE.md, "Handlers that
// change what called them"). The node is marked running inside its own
// hook, so a protected child added by a handler there has entered or exited
// through addProtectedChild already: the walks after the own hook skip it.

void ProtectedNode::onEnter()
{
    if (protectedScriptEvent(kNodeOnEnter))
        return;
    // Read before Node::onEnter changes it. On a first entry it is false, so a child already
    // running is skipped; if the node was running before the call, every child still attached gets
    // onEnter.
    const bool wasRunning = _running;
    Node::onEnter();
    tree_walk::each(this, _protectedChildren, [wasRunning](Node* child) {
        if (wasRunning || !child->isRunning())
            child->onEnter();
    });
}

void ProtectedNode::onEnterTransitionDidFinish()
{
    if (protectedScriptEvent(kNodeOnEnterTransitionDidFinish))
        return;
    // The snapshot is taken before the node's own hook, so a child added by that hook is not
    // walked, unlike in onEnter, which copies the list afterwards.
    const tree_walk::Walk walk(_protectedChildren);
    Node::onEnterTransitionDidFinish();
    tree_walk::eachStill(this, walk, [](Node* child) { child->onEnterTransitionDidFinish(); });
}

void ProtectedNode::onExit()
{
    if (protectedScriptEvent(kNodeOnExit))
        return;
    // The mirror of onEnter: when the node was running, a child that is no longer running is
    // skipped; when it was not, each attached child gets onExit.
    const bool wasRunning = _running;
    Node::onExit();
    tree_walk::each(this, _protectedChildren, [wasRunning](Node* child) {
        if (!wasRunning || child->isRunning())
            child->onExit();
    });
}

void ProtectedNode::onExitTransitionDidStart()
{
    if (protectedScriptEvent(kNodeOnExitTransitionDidStart))
        return;
    const tree_walk::Walk walk(_protectedChildren);
    Node::onExitTransitionDidStart();
    tree_walk::eachStill(this, walk, [](Node* child) { child->onExitTransitionDidStart(); });
}

void ProtectedNode::cleanup()
{
    if (protectedScriptEvent(kNodeOnCleanup))
        return;
    // Taken first for the same reason as in onEnterTransitionDidFinish; a child removed during
    // Node::cleanup has lost this parent and is passed over.
    const tree_walk::Walk walk(_protectedChildren);
    Node::cleanup();
    tree_walk::eachStill(this, walk, [](Node* child) { child->cleanup(); });
}

void ProtectedNode::setGlobalZOrder(float globalZOrder)
{
    Node::setGlobalZOrder(globalZOrder);
    for (Node* child : _protectedChildren)
        child->setGlobalZOrder(globalZOrder);
}

void ProtectedNode::setCameraMask(unsigned short mask, bool applyChildren)
{
    Node::setCameraMask(mask, applyChildren);
    if (applyChildren) {
        for (Node* child : _protectedChildren)
            child->setCameraMask(mask, true);
    }
}

// The node's own colour and opacity updates, then the protected children,
// which follow whether or not the node cascades.

void ProtectedNode::updateDisplayedOpacity(std::uint8_t parentOpacity)
{
    // Node's update comes first because the children are given _displayedOpacity as it stands
    // afterwards.
    Node::updateDisplayedOpacity(parentOpacity);
    for (Node* child : _protectedChildren)
        child->updateDisplayedOpacity(_displayedOpacity);
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor)
{
    Node::updateDisplayedColor(parentColor);
    for (Node* child : _protectedChildren)
        child->updateDisplayedColor(_displayedColor);
}

void ProtectedNode::disableCascadeOpacity()
{
    Node::disableCascadeOpacity();
    // The children are updated as if under a fully opaque parent. This lasts until the next
    // updateDisplayedOpacity, which hands them this node's value again.
    for (Node* child : _protectedChildren)
        child->updateDisplayedOpacity(255);
}

void ProtectedNode::disableCascadeColor()
{
    Node::disableCascadeColor();
    // White is the neutral parent colour, and likewise holds only until the next
    // updateDisplayedColor.
    for (Node* child : _protectedChildren)
        child->updateDisplayedColor(Color3B(255, 255, 255));
}

} // namespace veved2d
