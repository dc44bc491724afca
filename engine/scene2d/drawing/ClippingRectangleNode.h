#pragma once

#include "engine/base/math/Geometry.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/scene2d/nodes/Node.h"

namespace veved2d {

// Clips its children to an axis-aligned rectangle of its own space with the
// GL scissor test; rotation and skew are not taken into account.
class ClippingRectangleNode : public Node {
public:
    static ClippingRectangleNode* create();
    static ClippingRectangleNode* create(const Rect& clippingRegion);

    const Rect& getClippingRegion() const { return _clippingRegion; }
    void setClippingRegion(const Rect& clippingRegion) { _clippingRegion = clippingRegion; }
    bool isClippingEnabled() const { return _clippingEnabled; }
    void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }

    // Both scissor commands are queued even when the node is invisible.
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;

protected:
    ClippingRectangleNode();
    ~ClippingRectangleNode() override;

    void onBeforeVisitScissor();
    void onAfterVisitScissor();

    Rect _clippingRegion;
    bool _clippingEnabled = true;
    CustomCommand _beforeVisitCmdScissor;
    CustomCommand _afterVisitCmdScissor;
};

} // namespace veved2d
