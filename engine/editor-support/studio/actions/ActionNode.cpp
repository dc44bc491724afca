/*
 * Reads the key frames of one widget into five lists and turns them into actions on that widget.
 * Loading sorts each frame into the list of its type and binds the target by action tag;
 * setUnitTime then builds the spawn, since durations depend on the unit time. play wraps that
 * spawn in a new sequence and runs it on the target, while updateToTime shows a single moment
 * without running anything. Without a target no spawn is built and play does nothing. The lists
 * hold references to their frames, and the code expects each list in ascending frame order.
 */
#include "engine/editor-support/studio/actions/ActionNode.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Utils.h"
#include "engine/base/Vector.h"
#include "engine/editor-support/studio/actions/ActionFrame.h"
#include "engine/editor-support/studio/actions/ActionManagerEx.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/actions/IntervalActions.h"
#include "engine/ui/widget/Helper.h"
#include "engine/ui/layout/Layout.h"

#include <algorithm>
#include <cstring>

namespace vevedstudio {

namespace {

// Colour channels of the JSON form wrap at 256.
uint8_t channel(int value)
{
    // 300 becomes 44. A negative remainder is brought into range by the cast, so -1 becomes 255.
    return static_cast<uint8_t>(value % 256);
}

// The studio versions before this one stored positions relative to the
// parent's anchor.
constexpr int kAnchorRelativeVersion = 1600;

// Stands in when no list yields an action, so that a node with a target still has a spawn to play.
veved2d::Spawn* emptySpawn()
{
    return veved2d::Spawn::createWithTwoActions(veved2d::ExtraAction::create(), veved2d::ExtraAction::create());
}

} // namespace

ActionNode::ActionNode()
{
    // One list for each FrameType value, in the order of the enum: the type of a frame is the
    // index of its list.
    for (int i = 0; i < kFrameListCount; ++i)
        _frameLists.push_back(new std::vector<ActionFrame*>());
}

ActionNode::~ActionNode()
{
    _runningAction.reset();
    _spawnAction.reset();
    _targetNode.reset();
    // Has to come before the lists are deleted, as it walks through them to release the frames.
    clearFrames();
    for (auto* list : _frameLists)
        delete list;
}

void ActionNode::initFromJson(const rapidjson::Value& dic, veved2d::Ref* root)
{
    auto* rootWidget = dynamic_cast<veved2d::ui::Widget*>(root);
    if (!rootWidget)
        return;
    const JsonValueReader* json = JsonValueReader::getInstance();
    // Set before the searches below, which find the widget by this tag.
    setActionTag(json->getIntValue(dic, "ActionTag", 0));
    veved2d::ui::Widget* target = veved2d::ui::Helper::seekActionWidgetByActionTag(rootWidget, _actionTag);
    // The shift applies just to a widget that was found, is not a layout and has a parent, in a
    // file older than version 1600. With the parent's anchor at (50, 20), a stored (10, 5) becomes
    // (60, 25); in a file of version 1600 it stays (10, 5).
    const bool anchorRelative = target && !dynamic_cast<veved2d::ui::Layout*>(target) && target->getParent() &&
                                ActionManagerEx::getInstance()->getStudioVersionNumber() < kAnchorRelativeVersion;

    const int count = json->getArrayCount(dic, "actionframelist");
    for (int i = 0; i < count; ++i) {
        const rapidjson::Value& frameDic = json->getDictionaryFromArray(dic, "actionframelist", i);
        const int frameIndex = json->getIntValue(frameDic, "frameid", 0);
        const int tweenType = json->getIntValue(frameDic, "tweenType", 0);
        std::vector<float> tweenParameter;
        const int parameters = json->getArrayCount(frameDic, "tweenParameter");
        for (int j = 0; j < parameters; ++j)
            tweenParameter.push_back(json->getFloatValueFromArray(frameDic, "tweenParameter", j, 0));

        // One dictionary can yield up to five frames, one for each kind, and they all share its
        // index and easing.
        auto add = [&](ActionFrame* frame) { addRead(frame, frameIndex, tweenType, tweenParameter); };
        // The first key of each group decides whether a frame is made, and a missing partner reads
        // as 0: scalex without scaley gives a frame with a y scale of 0.
        if (json->hasMember(frameDic, "positionx")) {
            veved2d::Vec2 position(json->getFloatValue(frameDic, "positionx", 0),
                                   json->getFloatValue(frameDic, "positiony", 0));
            if (anchorRelative)
                position += target->getParent()->getAnchorPointInPoints();
            auto* frame = new ActionMoveFrame();
            frame->setPosition(position);
            add(frame);
        }
        if (json->hasMember(frameDic, "scalex")) {
            auto* frame = new ActionScaleFrame();
            frame->setScaleX(json->getFloatValue(frameDic, "scalex", 0));
            frame->setScaleY(json->getFloatValue(frameDic, "scaley", 0));
            add(frame);
        }
        if (json->hasMember(frameDic, "rotation")) {
            auto* frame = new ActionRotationFrame();
            frame->setRotation(json->getFloatValue(frameDic, "rotation", 0));
            add(frame);
        }
        if (json->hasMember(frameDic, "opacity")) {
            auto* frame = new ActionFadeFrame();
            frame->setOpacity(json->getIntValue(frameDic, "opacity", 0));
            add(frame);
        }
        if (json->hasMember(frameDic, "colorr")) {
            auto* frame = new ActionTintFrame();
            frame->setColor(veved2d::Color3B(channel(json->getIntValue(frameDic, "colorr", 0)),
                                             channel(json->getIntValue(frameDic, "colorg", 0)),
                                             channel(json->getIntValue(frameDic, "colorb", 0))));
            add(frame);
        }
    }
    // Binds the target but builds no action yet; that happens when setUnitTime is called, as
    // ActionObject::addActionNode does.
    bindTargetFromRoot(root);
}

void ActionNode::addRead(ActionFrame* frame, int frameIndex, int tweenType, const std::vector<float>& tweenParameter)
{
    frame->setFrameIndex(frameIndex);
    frame->setEasingType(tweenType);
    frame->setEasingParameter(tweenParameter);
    addFrame(frame);
    // Gives back the reference from new, which leaves the list as the owner. A frame that addFrame
    // did not take is freed here.
    frame->release();
}

void ActionNode::initFromBinaryTree(BinaryFileLoader* tree, BinaryNode* node, veved2d::Ref* root)
{
    if (!tree || !node || !dynamic_cast<veved2d::ui::Widget*>(root))
        return;
    auto number = [tree](const BinaryNode* n) { return readers::xmlInt(n->getValue(tree)); };
    auto real = [tree](const BinaryNode* n) {
        return veved2d::checked::toFloat(veved2d::utils::atof(n->getValue(tree)));
    };
    auto named = [tree](const BinaryNode* n, const char* name) { return std::strcmp(n->getName(tree), name) == 0; };

    // Only remembered here, so the tag and the frame list may come in either order.
    const BinaryNode* frameList = nullptr;
    for (int i = 0; i < node->getChildCount(); ++i) {
        const BinaryNode* child = node->getChild(tree, i);
        if (!child)
            break;
        if (named(child, "ActionTag"))
            setActionTag(number(child));
        else if (named(child, "actionframelist"))
            frameList = child;
    }

    // Index, tween type, x, y and scale x carry over from one frame
    // dictionary to the next.
    int frameIndex = 0, tweenType = 0;
    float x = 0, y = 0, scaleX = 0;
    const int frames = frameList ? frameList->getChildCount() : 0;
    for (int i = 0; i < frames; ++i) {
        const BinaryNode* frameDic = frameList->getChild(tree, i);
        if (!frameDic)
            break;
        std::vector<float> tweenParameter;
        // Unlike the values above, the easing parameters, green and blue start afresh in each
        // frame dictionary.
        int green = 255, blue = 255;
        for (int j = 0; j < frameDic->getChildCount(); ++j) {
            const BinaryNode* field = frameDic->getChild(tree, j);
            if (!field)
                break;
            // The order of the fields matters, because a frame is made as soon as the closing
            // field of its group is met: positiony, scaley or colorr. The fields frameid 10,
            // positionx 5, positiony 7 give a move frame at index 10 to (5, 7). With frameid after
            // positiony, the frame would get the index of the dictionary before. The same holds
            // for the tween type and its parameters, which have to stand ahead of the values they
            // ease.
            if (named(field, "frameid")) {
                frameIndex = number(field);
            } else if (named(field, "tweenType")) {
                tweenType = number(field);
            } else if (named(field, "tweenParameter")) {
                tweenParameter.clear();
                for (int k = 0; k < field->getChildCount(); ++k)
                    if (const BinaryNode* parameter = field->getChild(tree, k))
                        tweenParameter.push_back(real(parameter));
            } else if (named(field, "positionx")) {
                x = real(field);
            } else if (named(field, "positiony")) {
                y = real(field);
                auto* frame = new ActionMoveFrame();
                frame->setPosition(veved2d::Vec2(x, y));
                addRead(frame, frameIndex, tweenType, tweenParameter);
            } else if (named(field, "scalex")) {
                scaleX = real(field);
            } else if (named(field, "scaley")) {
                // Takes the x scale read last, which may come from an earlier dictionary.
                auto* frame = new ActionScaleFrame();
                frame->setScaleX(scaleX);
                frame->setScaleY(real(field));
                addRead(frame, frameIndex, tweenType, tweenParameter);
            } else if (named(field, "rotation")) {
                auto* frame = new ActionRotationFrame();
                frame->setRotation(real(field));
                addRead(frame, frameIndex, tweenType, tweenParameter);
            } else if (named(field, "opacity")) {
                auto* frame = new ActionFadeFrame();
                frame->setOpacity(number(field));
                addRead(frame, frameIndex, tweenType, tweenParameter);
            } else if (named(field, "colorb")) {
                blue = number(field);
            } else if (named(field, "colorg")) {
                green = number(field);
            } else if (named(field, "colorr")) {
                // Red closes the colour, so blue and green have to come before it; one not read by
                // then counts as 255.
                auto* frame = new ActionTintFrame();
                frame->setColor(veved2d::Color3B(channel(number(field)), channel(green), channel(blue)));
                addRead(frame, frameIndex, tweenType, tweenParameter);
            }
        }
    }
    bindTargetFromRoot(root);
}

void ActionNode::bindTargetFromRoot(veved2d::Ref* root)
{
    auto* rootWidget = dynamic_cast<veved2d::ui::Widget*>(root);
    if (!rootWidget)
        return;
    // When no widget has the tag, the target set before stays.
    if (veved2d::ui::Widget* widget = veved2d::ui::Helper::seekActionWidgetByActionTag(rootWidget, _actionTag))
        setTargetNode(widget);
}

void ActionNode::setTargetNode(veved2d::Node* node)
{
    // Does not touch the spawn. A node that gets its first target here has nothing to play until
    // rebuildAction or setUnitTime runs.
    _targetNode = node;
}

veved2d::Node* ActionNode::getTargetNode()
{
    return _targetNode.get();
}

void ActionNode::setUnitTime(float unitTime)
{
    _unitTime = unitTime;
    // The durations are fixed when the actions are made, so a new unit time needs new actions.
    rebuildAction();
}

std::vector<ActionFrame*>* ActionNode::listOf(const ActionFrame* frame)
{
    if (!frame || frame->getFrameType() < 0 || frame->getFrameType() >= kFrameListCount)
        return nullptr;
    return _frameLists[static_cast<size_t>(frame->getFrameType())];
}

const std::vector<ActionFrame*>* ActionNode::getFrames(int frameType) const
{
    if (frameType < 0 || frameType >= kFrameListCount)
        return nullptr;
    return _frameLists[static_cast<size_t>(frameType)];
}

void ActionNode::addFrame(ActionFrame* frame)
{
    if (std::vector<ActionFrame*>* list = listOf(frame)) {
        // The list's own reference; the caller keeps its own and releases it as addRead does.
        frame->retain();
        list->push_back(frame);
    }
}

void ActionNode::insertFrame(int index, ActionFrame* frame)
{
    std::vector<ActionFrame*>* list = listOf(frame);
    if (!list)
        return;
    frame->retain();
    // The sign is tested before the cast, which would turn a negative index into a huge one. In a
    // list of three frames, -2 inserts at 0 and 7 at the end.
    const size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), list->size());
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), frame);
}

void ActionNode::removeFrame(ActionFrame* frame)
{
    std::vector<ActionFrame*>* list = listOf(frame);
    if (!list)
        return;
    // Takes out one entry only: a frame added twice stays in the list once, with the reference
    // that belongs to that entry.
    auto it = std::find(list->begin(), list->end(), frame);
    if (it == list->end())
        return;
    list->erase(it);
    frame->release();
}

void ActionNode::clearFrames()
{
    for (auto* list : _frameLists) {
        // Emptied first: a frame's release may reach back into the node.
        std::vector<ActionFrame*> frames;
        frames.swap(*list);
        for (ActionFrame* frame : frames)
            frame->release();
    }
}

// Looks at the front of each list only, which is the lowest index as long as the lists are in
// ascending order. The flag keeps the starting 0 out of the comparison: fronts of 5 and 8 give 5.
// With no frames at all the result is 0.
int ActionNode::getFirstFrameIndex() const
{
    bool found = false;
    int first = 0;
    for (const auto* list : _frameLists) {
        if (list->empty())
            continue;
        const int index = list->front()->getFrameIndex();
        first = found ? std::min(first, index) : index;
        found = true;
    }
    return first;
}

// The counterpart for the end of the track, from the back of each list: backs of 30 and 45 give
// 45, and no frames give 0.
int ActionNode::getLastFrameIndex() const
{
    bool found = false;
    int last = 0;
    for (const auto* list : _frameLists) {
        if (list->empty())
            continue;
        const int index = list->back()->getFrameIndex();
        last = found ? std::max(last, index) : index;
        found = true;
    }
    return last;
}

veved2d::Spawn* ActionNode::rebuildAction()
{
    // An older spawn, if there is one, is left in place here.
    if (!_targetNode)
        return nullptr;
    veved2d::Vector<veved2d::FiniteTimeAction*> tracks;
    for (const auto* list : _frameLists) {
        veved2d::Vector<veved2d::FiniteTimeAction*> steps;
        // A lone frame has nothing to move from, so it becomes a step of duration 0.
        if (list->size() == 1) {
            if (veved2d::ActionInterval* action = list->front()->getAction(0))
                steps.pushBack(action);
        } else {
            // Each step leads from one frame to the next, so the first frame has no step of its
            // own. ActionObject::play puts the target on it with updateToFrameByTime(0) before the
            // sequences run.
            for (size_t i = 1; i < list->size(); ++i) {
                ActionFrame* previous = (*list)[i - 1];
                ActionFrame* frame = (*list)[i];
                // Frames at 10 and 25 with a unit time of 0.1 give a step of 1.5 seconds.
                const float duration = static_cast<float>(frame->getFrameIndex() - previous->getFrameIndex()) * _unitTime;
                if (veved2d::ActionInterval* action = frame->getAction(duration, previous))
                    steps.pushBack(action);
            }
        }
        if (!steps.empty())
            if (veved2d::Sequence* sequence = veved2d::Sequence::create(steps))
                tracks.pushBack(sequence);
    }
    // With the running action dropped, isDone reports true until the next play.
    _runningAction.reset();
    veved2d::Spawn* spawn = tracks.empty() ? emptySpawn() : veved2d::Spawn::create(tracks);
    _spawnAction = spawn;
    return _spawnAction.get();
}

void ActionNode::play()
{
    if (!_targetNode || !_spawnAction)
        return;
    veved2d::Vector<veved2d::FiniteTimeAction*> only;
    only.pushBack(_spawnAction.get());
    // The new sequence replaces the one before without stopping it, so stop has to come first, as
    // in ActionObject::play.
    _runningAction = veved2d::Sequence::create(only);
    runOnTarget();
}

void ActionNode::runOnTarget()
{
    if (_targetNode && _runningAction)
        _targetNode->runAction(_runningAction.get());
}

void ActionNode::stop()
{
    if (_targetNode && _runningAction)
        _targetNode->stopAction(_runningAction.get());
}

bool ActionNode::isDone()
{
    // A node that never started counts as done, so one without a target does not hold up the end
    // of the whole action.
    return !_runningAction || _runningAction->isDone();
}

void ActionNode::updateToTime(float time)
{
    for (const auto* list : _frameLists) {
        for (size_t i = 0; i < list->size(); ++i) {
            ActionFrame* frame = (*list)[i];
            const float frameTime = static_cast<float>(frame->getFrameIndex()) * _unitTime;
            // Looks for the first frame at or after the time. When the time lies past the last
            // frame, the list applies nothing and the target keeps what it shows.
            if (frameTime < time)
                continue;
            // An exact hit is applied in full, and so is the first frame for any time before it,
            // as it has no predecessor to start from.
            if (frameTime == time || i == 0) {
                applyFrame(1, 1, nullptr, frame);
            } else {
                ActionFrame* previous = (*list)[i - 1];
                const float previousTime = static_cast<float>(previous->getFrameIndex()) * _unitTime;
                const float duration = frameTime - previousTime;
                // The target is first put on the previous frame and then taken part of the way to
                // the next. With frames at 10 and 20, a unit time of 0.1 and a time of 1.5, the
                // duration is 1 and the progress 0.5. The division cannot be by zero here, because
                // the previous frame lies before the time and this one after it.
                applyFrame(duration, 1, nullptr, previous);
                applyFrame(duration, (time - previousTime) / duration, previous, frame);
            }
            break;
        }
    }
}

void ActionNode::applyFrame(float duration, float progress, ActionFrame* srcFrame, ActionFrame* destFrame)
{
    veved2d::ActionInterval* action = destFrame->getAction(duration, srcFrame);
    if (!action || !_targetNode)
        return;
    // The action is driven by hand, started and updated once, and not passed to runAction. A
    // progress of 1 gives the frame's full value.
    action->startWithTarget(_targetNode.get());
    action->update(progress);
}

} // namespace vevedstudio
