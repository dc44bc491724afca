/*
 * Scrolls children at different rates as the node or its ancestors move. Each child added with a
 * ratio and an offset gets an entry in the parallax array beside its place in the normal child
 * list, and adding and removing keep the two in step. On a visit, a changed summed position makes
 * every entry reposition its child before the normal visit runs.
 */
#include "engine/scene2d/nodes/ParallaxNode.h"

#include "engine/base/Log.h"

namespace veved2d {

PointObject* PointObject::create(const Vec2& ratio, const Vec2& offset)
{
    auto* point = new PointObject();
    point->initWithPoint(ratio, offset);
    point->autorelease();
    return point;
}

bool PointObject::initWithPoint(const Vec2& ratio, const Vec2& offset)
{
    _ratio = ratio;
    _offset = offset;
    _child = nullptr;
    return true;
}

ParallaxNode* ParallaxNode::create()
{
    auto* node = new ParallaxNode();
    node->autorelease();
    return node;
}

ParallaxNode::ParallaxNode() : _parallaxArray(ccArrayNew(5)) {}

ParallaxNode::~ParallaxNode()
{
    ccArrayFree(_parallaxArray);
}

void ParallaxNode::addChild(Node* child, int z, const Vec2& ratio, const Vec2& offset)
{
    if (!child) {
        log("ParallaxNode::addChild: the child should not be null");
        return;
    }
    if (child->getParent()) {
        log("ParallaxNode::addChild: the child already has a parent");
        return;
    }
    PointObject* point = PointObject::create(ratio, offset);
    point->setChild(child);
    ccArrayAppendObjectWithResize(_parallaxArray, point);
    // Placed here because visit repositions children only when the summed position changes, which
    // may not happen before the first draw.
    placeChild(point, absolutePosition());
    Node::addChild(child, z, child->getName());
}

void ParallaxNode::addChild(Node*, int, int)
{
    log("ParallaxNode::addChild: use the form with a ratio and an offset");
}

void ParallaxNode::addChild(Node*, int, const std::string&)
{
    log("ParallaxNode::addChild: use the form with a ratio and an offset");
}

void ParallaxNode::addChild(Node* child, int localZOrder)
{
    // Ends in the name overload above, so this form only logs too; the null check just protects
    // getName.
    addChild(child, localZOrder, child ? child->getName() : std::string());
}

void ParallaxNode::removeChild(Node* child, bool cleanup)
{
    // Drops the entry first, so that later visits no longer move the child.
    for (int i = 0; i < _parallaxArray->num; ++i) {
        auto* point = static_cast<PointObject*>(_parallaxArray->arr[i]);
        if (point->getChild() == child) {
            ccArrayRemoveObjectAtIndex(_parallaxArray, i, true);
            break;
        }
    }
    Node::removeChild(child, cleanup);
}

void ParallaxNode::removeAllChildrenWithCleanup(bool cleanup)
{
    ccArrayRemoveAllObjects(_parallaxArray);
    Node::removeAllChildrenWithCleanup(cleanup);
}

Vec2 ParallaxNode::absolutePosition() const
{
    Vec2 position = getPosition();
    // Adds up positions only; the scale and rotation of ancestors play no part.
    for (const Node* ancestor = getParent(); ancestor; ancestor = ancestor->getParent())
        position = position + ancestor->getPosition();
    return position;
}

void ParallaxNode::placeChild(const PointObject* point, const Vec2& position)
{
    const Vec2& ratio = point->getRatio();
    const Vec2& offset = point->getOffset();
    // Subtracting the position cancels the movement inherited from the parents. At x 100 with
    // ratio 0.5 and offset 10 the child gets -40, which puts it at 60, or 100 * 0.5 + 10.
    point->getChild()->setPosition(position.x * ratio.x - position.x + offset.x,
                                   position.y * ratio.y - position.y + offset.y);
}

void ParallaxNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    const Vec2 position = absolutePosition();
    if (!position.equals(_lastPosition)) {
        for (int i = 0; i < _parallaxArray->num; ++i)
            placeChild(static_cast<PointObject*>(_parallaxArray->arr[i]), position);
        _lastPosition = position;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

} // namespace veved2d
