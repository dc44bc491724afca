#pragma once

#include "engine/base/Retained.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/commands/GroupCommand.h"
#include "engine/scene2d/nodes/Node.h"

namespace veved2d {

class StencilStateManager;

// Draws its own content and children only where its stencil node (a tree
// that is not a child) was drawn into the stencil buffer, or, inverted,
// where it was not.
class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    Node* getStencil() const { return _stencil.get(); }
    const Node* linkedNode() const override { return _stencil.get(); }
    // Retained; the old stencil leaves and the new one enters when this
    // node is running.
    virtual void setStencil(Node* stencil);

    // At least one ordinary child.
    virtual bool hasContent() const;
    virtual bool init(Node* stencil);
    bool init() override;

    // Below 1, only stencil pixels with a higher alpha mark the stencil.
    float getAlphaThreshold() const;
    void setAlphaThreshold(float alphaThreshold);
    bool isInverted() const;
    void setInverted(bool inverted);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

    // Nothing without children. The stencil's commands and the content's
    // land in one group between the stencil manager's three steps.
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;

protected:
    ClippingNode();
    ~ClippingNode() override;

    // True when a script-object engine handled the node event.
    bool clippingScriptEvent(int action);

    Retained<Node> _stencil;
    StencilStateManager* _stencilStateManager;
    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmd;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmd;
};

} // namespace veved2d
