/*
 * Advances a set of timelines along one shared playhead and calls listeners as frames are reached.
 * In step, seconds pile up in _time and are turned into _currentFrame, which is then handed to the
 * timelines; the goto calls work the other way, setting the frame first and deriving the time from
 * it. Timelines get their nodes in startWithTarget, by action tag, so one added after the start is
 * not bound by addTimeline. Listeners and frame-end callbacks are called from copies, since they
 * may change the members that hold them.
 */
#include "engine/editor-support/studio/timeline/ActionTimeline.h"

#include "engine/base/KeepAlive.h"
#include "engine/editor-support/studio/components/ComExtensionData.h"
#include "engine/scene2d/nodes/Node.h"

#include <cmath>
#include <limits>
#include <new>

namespace vevedstudio {
namespace timeline {

namespace {

// Seconds over the frame interval, truncated and kept in the int range.
int frameOfTime(double time, float interval)
{
    // Truncation keeps a frame current for its whole interval: at 1/60 s, 0.06 s is 3.6 frames and
    // gives 3.
    const double frames = std::trunc(time / static_cast<double>(interval));
    // Only NaN differs from itself. It has to be caught here, because both range tests below are
    // false for it and the cast would be undefined.
    if (!(frames == frames))
        return 0;
    if (frames >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (frames <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(frames);
}

// Visits the whole tree, parent before children. When several nodes carry the same action tag,
// setNode is called for each of them, the last one visited coming last.
void bindTimelines(veved2d::Node* node, std::map<int, veved2d::Vector<Timeline*>>& map)
{
    if (auto* data = dynamic_cast<ComExtensionData*>(node->getComponent(ComExtensionData::COMPONENT_NAME))) {
        auto it = map.find(data->getActionTag());
        if (it != map.end()) {
            for (auto* timeline : it->second)
                timeline->setNode(node);
        }
    }
    for (auto* child : node->getChildren())
        bindTimelines(child, map);
}

} // namespace

ActionTimeline* ActionTimeline::create()
{
    auto* action = new (std::nothrow) ActionTimeline();
    if (!action)
        return nullptr;
    if (!action->init()) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

ActionTimeline::ActionTimeline() = default;

ActionTimeline::~ActionTimeline()
{
    // Timelines are reference counted and may outlive the action, so their back pointer is
    // cleared.
    for (auto* timeline : _timelineList)
        timeline->setActionTimeline(nullptr);
}

double ActionTimeline::frameTime(int frameIndex) const
{
    return static_cast<double>(static_cast<float>(frameIndex) * _frameInternal);
}

void ActionTimeline::play(const std::string& animationName, bool loop)
{
    auto it = _animationInfos.find(animationName);
    if (it == _animationInfos.end())
        return;
    gotoFrameAndPlay(it->second.startIndex, it->second.endIndex, loop);
}

// All state is set before gotoFrame runs, because entering a frame can call a listener: resuming
// afterwards would undo a pause made there.
void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop)
{
    _startFrame = startIndex;
    _endFrame = endIndex;
    _loop = loop;
    _currentFrame = currentFrameIndex;
    _time = frameTime(_currentFrame);
    resume();
    gotoFrame(_currentFrame);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, bool loop)
{
    gotoFrameAndPlay(startIndex, endIndex, startIndex, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, bool loop)
{
    gotoFrameAndPlay(startIndex, _duration, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex)
{
    gotoFrameAndPlay(startIndex, true);
}

// Also moves the start frame, while _endFrame and _loop keep their values, so a later resume plays
// from here to the old end.
void ActionTimeline::gotoFrameAndPause(int startIndex)
{
    _startFrame = _currentFrame = startIndex;
    _time = frameTime(_currentFrame);
    pause();
    gotoFrame(_currentFrame);
}

void ActionTimeline::setCurrentFrame(int frameIndex)
{
    if (frameIndex < _startFrame || frameIndex > _endFrame)
        return;
    _currentFrame = frameIndex;
    // The time has to follow the frame, or the next step would measure from the old position and
    // jump back.
    _time = frameTime(_currentFrame);
}

// Copies duration, speed, timelines and clips, but not the playhead, the range or the listeners.
// Clip-end callbacks come along through addAnimationInfo; other frame-end callbacks do not.
// Timelines are taken by ascending action tag, which may differ from the order of the source's
// list.
ActionTimeline* ActionTimeline::clone() const
{
    auto* action = create();
    if (!action)
        return nullptr;
    action->setDuration(_duration);
    action->setTimeSpeed(_timeSpeed);
    for (const auto& entry : _timelineMap) {
        for (auto* timeline : entry.second)
            action->addTimeline(timeline->clone());
    }
    for (const auto& entry : _animationInfos)
        action->addAnimationInfo(entry.second);
    return action;
}

void ActionTimeline::step(float delta)
{
    if (!_playing || _timelineMap.empty() || _duration == 0)
        return;

    // A callback may drop the last reference to this action.
    retain();
    _time += static_cast<double>(static_cast<float>(delta * _timeSpeed));
    const double here = frameTime(_currentFrame);
    // Less than one interval from the current frame, the time is kept but nothing moves. From
    // frame 10 at speed 1 with steps of 0.01 s, the first step returns here and the second, 0.02 s
    // away, reaches frame 11.
    if (static_cast<float>(std::fabs(_time - here)) < _frameInternal) {
        release();
        return;
    }

    const auto endOffset = static_cast<float>(_time - frameTime(_endFrame));
    // The end frame lasts a full interval too, so the range is left once the time is at least one
    // interval beyond it. Frames leapt over by a large step do not run their frame-end callbacks.
    if (endOffset < _frameInternal) {
        _currentFrame = frameOfTime(_time, _frameInternal);
        stepToFrame(_currentFrame);
        emitFrameEndCallFuncs(_currentFrame);
        if (endOffset >= 0 && _lastFrameListener) {
            auto listener = _lastFrameListener;
            listener();
        }
    } else {
        _playing = _loop;
        if (_loop) {
            gotoFrameAndPlay(_startFrame, _endFrame, _loop);
        } else {
            _time = frameTime(_endFrame);
            // An end frame that was leapt over is still shown once; if the playhead already stands
            // on it, its callbacks are not called again.
            if (_currentFrame != _endFrame) {
                _currentFrame = _endFrame;
                stepToFrame(_currentFrame);
                emitFrameEndCallFuncs(_currentFrame);
                if (_lastFrameListener) {
                    auto listener = _lastFrameListener;
                    listener();
                }
            }
        }
    }
    // Must come last, as it may delete this action.
    release();
}

void ActionTimeline::startWithTarget(veved2d::Node* target)
{
    veved2d::Action::startWithTarget(target);
    if (!target)
        return;
    setTag(target->getTag());
    bindTimelines(target, _timelineMap);
}

void ActionTimeline::addTimeline(Timeline* timeline)
{
    if (!timeline)
        return;
    // Files the timeline under the tag it has now; with a tag changed later, removeTimeline would
    // look in the wrong place.
    auto& entry = _timelineMap[timeline->getActionTag()];
    if (entry.contains(timeline))
        return;
    _timelineList.pushBack(timeline);
    entry.pushBack(timeline);
    timeline->setActionTimeline(this);
}

void ActionTimeline::removeTimeline(Timeline* timeline)
{
    if (!timeline)
        return;
    auto it = _timelineMap.find(timeline->getActionTag());
    if (it == _timelineMap.end() || !it->second.contains(timeline))
        return;
    // Held by the list until the end.
    timeline->retain();
    timeline->setActionTimeline(nullptr);
    it->second.eraseObject(timeline);
    _timelineList.eraseObject(timeline);
    timeline->release();
}

void ActionTimeline::addAnimationInfo(const AnimationInfo& animationInfo)
{
    // The first record of a name wins; to replace a clip, remove it first.
    if (_animationInfos.count(animationInfo.name))
        return;
    _animationInfos[animationInfo.name] = animationInfo;
    addFrameEndCallFunc(animationInfo.endIndex, animationInfo.name, animationInfo.clipEndCallBack);
}

void ActionTimeline::removeAnimationInfo(const std::string& animationName)
{
    auto it = _animationInfos.find(animationName);
    if (it == _animationInfos.end())
        return;
    removeFrameEndCallFunc(it->second.endIndex, animationName);
    _animationInfos.erase(it);
}

bool ActionTimeline::IsAnimationInfoExists(const std::string& animationName)
{
    return _animationInfos.count(animationName) != 0;
}

const AnimationInfo& ActionTimeline::getAnimationInfo(const std::string& animationName)
{
    static const AnimationInfo empty;
    auto it = _animationInfos.find(animationName);
    return it == _animationInfos.end() ? empty : it->second;
}

void ActionTimeline::setAnimationEndCallFunc(const std::string& animationName, std::function<void()> func)
{
    auto it = _animationInfos.find(animationName);
    if (it == _animationInfos.end())
        return;
    it->second.clipEndCallBack = func;
    addFrameEndCallFunc(it->second.endIndex, animationName, std::move(func));
}

void ActionTimeline::addFrameEndCallFunc(int frameIndex, const std::string& funcKey, std::function<void()> func)
{
    if (func)
        _frameEndCallFuncs[frameIndex][funcKey] = std::move(func);
}

void ActionTimeline::removeFrameEndCallFunc(int frameIndex, const std::string& funcKey)
{
    auto it = _frameEndCallFuncs.find(frameIndex);
    if (it == _frameEndCallFuncs.end())
        return;
    it->second.erase(funcKey);
    if (it->second.empty())
        _frameEndCallFuncs.erase(it);
}

void ActionTimeline::removeFrameEndCallFuncs(int frameIndex)
{
    _frameEndCallFuncs.erase(frameIndex);
}

void ActionTimeline::clearFrameEndCallFuncs()
{
    _frameEndCallFuncs.clear();
}

void ActionTimeline::emitFrameEvent(Frame* frame)
{
    // While the listener runs no event frame emits: a jump from it onto an
    // event frame would enter that frame again, without end.
    if (!_frameEventListener || _inFrameEvent)
        return;
    // The flag is cleared after the listener returns, so the action must outlive a call that may
    // release it.
    veved2d::KeepAlive hold(this);
    auto listener = _frameEventListener;
    _inFrameEvent = true;
    listener(frame);
    _inFrameEvent = false;
}

void ActionTimeline::gotoFrame(int frameIndex)
{
    // Without a target the caller's new frame and time still stand, but no timeline is moved.
    if (!_target)
        return;
    const veved2d::Vector<Timeline*> timelines = _timelineList;
    for (auto* timeline : timelines)
        timeline->gotoFrame(static_cast<unsigned int>(frameIndex));
}

void ActionTimeline::stepToFrame(int frameIndex)
{
    const veved2d::Vector<Timeline*> timelines = _timelineList;
    for (auto* timeline : timelines)
        timeline->stepToFrame(static_cast<unsigned int>(frameIndex));
}

void ActionTimeline::emitFrameEndCallFuncs(int frameIndex)
{
    auto it = _frameEndCallFuncs.find(frameIndex);
    if (it == _frameEndCallFuncs.end())
        return;
    // Callbacks run in key order, and one that is removed by an earlier one still runs this time.
    const auto callbacks = it->second;
    for (const auto& entry : callbacks)
        entry.second();
}

} // namespace timeline
} // namespace vevedstudio
