#pragma once

// A plain node that pairs the root of a loaded tree with the timeline
// action meant for it. It adopts the root as its child; it neither runs
// nor retains the action.

#include "engine/base/WeakRef.h"
#include "engine/editor-support/studio/timeline/ActionTimeline.h"
#include "engine/scene2d/nodes/Node.h"

namespace vevedstudio {
namespace timeline {

class ActionTimelineNode : public veved2d::Node {
public:
    static ActionTimelineNode* create(veved2d::Node* root, ActionTimeline* action);

    ActionTimelineNode() = default;
    ~ActionTimelineNode() override = default;

    bool init() override { return Node::init(); }
    bool init(veved2d::Node* root, ActionTimeline* action);

    virtual void setRoot(veved2d::Node* root) { _root = root; }
    virtual veved2d::Node* getRoot() { return _root; }
    virtual void setActionTimeline(ActionTimeline* action) { _action = action; }
    virtual ActionTimeline* getActionTimeline() { return _action; }

protected:
    // Neither is retained: both read null once gone.
    veved2d::WeakRef<veved2d::Node> _root;
    veved2d::WeakRef<ActionTimeline> _action;
};

} // namespace timeline
} // namespace vevedstudio
