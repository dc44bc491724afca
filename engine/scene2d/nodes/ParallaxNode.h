#pragma once

#include "engine/base/Ref.h"
#include "engine/base/legacy/ccCArray.h"
#include "engine/base/math/Vec2.h"
#include "engine/scene2d/nodes/Node.h"

#include <string>

namespace veved2d {

// One child of a parallax node with its ratio and offset; the child is not
// retained.
class PointObject : public Ref {
public:
    static PointObject* create(const Vec2& ratio, const Vec2& offset);
    bool initWithPoint(const Vec2& ratio, const Vec2& offset);

    const Vec2& getRatio() const { return _ratio; }
    void setRatio(const Vec2& ratio) { _ratio = ratio; }
    const Vec2& getOffset() const { return _offset; }
    void setOffset(const Vec2& offset) { _offset = offset; }
    Node* getChild() const { return _child; }
    void setChild(Node* child) { _child = child; }

private:
    Vec2 _ratio;
    Vec2 _offset;
    // Plain: a child of the parallax node, whose removeChild and
    // removeAllChildrenWithCleanup drop the point with it.
    Node* _child = nullptr;
};

// Moves each child by its ratio of the node's absolute movement: a child
// ends at offset + absolute position x (ratio - 1) in the node's space.
// Children are added with a ratio and an offset only; the other addChild
// forms add nothing.
class ParallaxNode : public Node {
public:
    static ParallaxNode* create();

    void addChild(Node* child, int z, const Vec2& ratio, const Vec2& offset);
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void addChild(Node* child, int localZOrder) override;
    using Node::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;

    // The entries, one per child, in the order they were added.
    ccArray* getParallaxArray() const { return _parallaxArray; }

    ParallaxNode();

protected:
    ~ParallaxNode() override;

    // The node's position plus that of every ancestor.
    Vec2 absolutePosition() const;
    void placeChild(const PointObject* point, const Vec2& position);

    Vec2 _lastPosition{-100.0f, -100.0f};
    ccArray* _parallaxArray = nullptr;
};

} // namespace veved2d
