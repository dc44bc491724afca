#pragma once

// One track of an older UI animation: the key frames of one widget, found by
// its action tag below the interface's root, in five lists (move, scale,
// rotation, tint, fade), turned into a spawn of one sequence per list.

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"

#include <rapidjson/document.h>

#include <vector>

namespace veved2d {
class Action;
class ActionInterval;
class Node;
class Spawn;
} // namespace veved2d

namespace vevedstudio {

class ActionFrame;
class BinaryFileLoader;
class BinaryNode;

class ActionNode : public veved2d::Ref {
public:
    ActionNode();
    ~ActionNode() override;

    // Shows the state of every list at `time` seconds.
    virtual void updateToTime(float time);
    virtual void play();
    virtual void stop();
    // Reads one action node entry; nothing when `root` is not a widget.
    virtual void initFromJson(const rapidjson::Value& dic, veved2d::Ref* root);
    // The same from a node of the older binary format.
    virtual void initFromBinaryTree(BinaryFileLoader* tree, BinaryNode* node, veved2d::Ref* root);
    virtual bool isDone();
    virtual veved2d::Node* getTargetNode();
    // The spawn of the lists' sequences; null without a target node.
    virtual veved2d::Spawn* rebuildAction();
    virtual void runOnTarget();
    virtual void bindTargetFromRoot(veved2d::Ref* root);
    virtual void applyFrame(float duration, float progress, ActionFrame* srcFrame, ActionFrame* destFrame);

    void setTargetNode(veved2d::Node* node);
    void setUnitTime(float unitTime);
    float getUnitTime() const { return _unitTime; }
    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }

    int getFirstFrameIndex() const;
    int getLastFrameIndex() const;

    void addFrame(ActionFrame* frame);
    // Past the end of its list the frame is appended.
    void insertFrame(int index, ActionFrame* frame);
    void removeFrame(ActionFrame* frame);
    void clearFrames();
    // The frames of one kind in file order; null outside 0 to 4.
    const std::vector<ActionFrame*>* getFrames(int frameType) const;

    static constexpr int kFrameListCount = 5;

protected:
    std::vector<ActionFrame*>* listOf(const ActionFrame* frame);
    // Gives the frame its index and easing and appends it (released).
    void addRead(ActionFrame* frame, int frameIndex, int tweenType, const std::vector<float>& tweenParameter);

    float _unitTime = 0.1f;
    int _actionTag = 0;
    veved2d::Retained<veved2d::Node> _targetNode;
    veved2d::Retained<veved2d::Spawn> _spawnAction;
    veved2d::Retained<veved2d::Action> _runningAction;
    // Plain: a frame is retained when it enters a list and released when it
    // leaves one or the lists are cleared; the destructor clears them.
    std::vector<std::vector<ActionFrame*>*> _frameLists;
};

} // namespace vevedstudio
