#pragma once

#include "engine/scene2d/nodes/Node.h"

namespace veved2d {

// A node with a second list of children that the ordinary child operations
// never see. Protected children are visited, entered and coloured together
// with the ordinary ones.
class ProtectedNode : public Node {
public:
    static ProtectedNode* create();

    ~ProtectedNode() override;

    virtual void addProtectedChild(Node* child, int localZOrder, int tag);
    virtual void addProtectedChild(Node* child, int localZOrder);
    virtual void addProtectedChild(Node* child);
    virtual Node* getProtectedChildByTag(int tag);
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeProtectedChildByTag(int tag, bool cleanup = true);
    virtual void removeAllProtectedChildren();
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
    virtual void reorderProtectedChild(Node* child, int localZOrder);
    virtual void sortAllProtectedChildren();

    void setGlobalZOrder(float globalZOrder) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    // Negative ordinary children, negative protected children, the node,
    // the other protected children, the other ordinary children.
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

    const Vector<Node*>& getProtectedChildren() const { return _protectedChildren; }

    ProtectedNode() = default;

protected:

    // Sorts both child lists, then visits them around the node's own
    // drawing in the order visit uses.
    void visitProtectedChildrenAndDraw(Renderer* renderer, std::uint32_t flags);

    // True when a script-object engine handled the event.
    bool protectedScriptEvent(int action);

    Vector<Node*> _protectedChildren;
    bool _reorderProtectedChildDirty = false;
};

} // namespace veved2d
