/*
 * Builds the pairing node in two steps: create allocates without throwing and gives null on
 * failure, and init takes the root from any former parent, while the action is only noted.
 */
#include "engine/editor-support/studio/timeline/ActionTimelineNode.h"

#include <new>

namespace vevedstudio {
namespace timeline {

ActionTimelineNode* ActionTimelineNode::create(veved2d::Node* root, ActionTimeline* action)
{
    auto* node = new (std::nothrow) ActionTimelineNode();
    if (!node)
        return nullptr;
    if (!node->init(root, action)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool ActionTimelineNode::init(veved2d::Node* root, ActionTimeline* action)
{
    if (!Node::init())
        return false;
    _root = root;
    _action = action;
    if (root) {
        // The former parent may hold the last reference, so the root is kept alive until addChild
        // has taken it.
        root->retain();
        root->removeFromParent();
        addChild(root);
        root->release();
    }
    return true;
}

} // namespace timeline
} // namespace vevedstudio
