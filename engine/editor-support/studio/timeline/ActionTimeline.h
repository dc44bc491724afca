/*
 * Holds the playback state shared by the calls that set a range, the step that advances through it
 * and the listeners that hear of it. A caller fills the action with timelines and clips, runs it
 * on a node and starts it with play or a goto call; running it on a node does not by itself set it
 * playing. Positions are given as frame numbers, while seconds appear in the delta of step and in
 * the playhead.
 */
#pragma once

// Plays a studio timeline animation on a node tree: binds its timelines to
// the nodes that carry their action tags and moves them to a playhead
// counted in frames of 1/60 s.

#include "engine/base/Vector.h"
#include "engine/editor-support/studio/timeline/Timeline.h"
#include "engine/scene2d/nodes/Protocols.h"
#include "engine/scene2d/actions/Action.h"

#include <functional>
#include <map>
#include <string>

namespace vevedstudio {
namespace timeline {

// A named clip. Both indices belong to it, so a clip from 10 to 19 shows ten frames.
struct AnimationInfo {
    AnimationInfo() = default;
    AnimationInfo(const std::string& otherName, int otherStartIndex, int otherEndIndex)
        : name(otherName), startIndex(otherStartIndex), endIndex(otherEndIndex)
    {
    }

    std::string name;
    int startIndex = 0;
    int endIndex = 0;
    // Not set by the constructor; fill it before addAnimationInfo or later through
    // setAnimationEndCallFunc.
    std::function<void()> clipEndCallBack;
};

class ActionTimeline : public veved2d::Action, public veved2d::PlayableProtocol {
public:
    using FrameEventCallFunc = std::function<void(Frame*)>;
    using FrameEndCallFunc = std::function<void()>;

    static ActionTimeline* create();

    ActionTimeline();
    ~ActionTimeline() override;

    // There is no reversed form, so callers get null.
    veved2d::Action* reverse() const override { return nullptr; }
    // Stays false even after a clip that does not loop has ended, so the action does not report
    // itself finished and can be played again.
    bool isDone() const override { return false; }
    void startWithTarget(veved2d::Node* target) override;
    // The base stop is not called; playhead and range are kept, and resume goes on from the same
    // place.
    void stop() override { pause(); }
    void step(float delta) override;
    ActionTimeline* clone() const override;

    virtual void play(const std::string& animationName, bool loop);
    virtual bool init() { return true; }

    virtual void gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop);
    virtual void gotoFrameAndPlay(int startIndex, int endIndex, bool loop);
    // Two integer arguments land here: gotoFrameAndPlay(0, 30) takes 30 as loop = true and plays
    // to the duration, not to frame 30.
    virtual void gotoFrameAndPlay(int startIndex, bool loop);
    virtual void gotoFrameAndPlay(int startIndex);
    virtual void gotoFrameAndPause(int startIndex);

    virtual void pause() { _playing = false; }
    virtual void resume() { _playing = true; }
    virtual bool isPlaying() const { return _playing; }

    // A factor on the delta of step: at 2, the playhead moves two frames in 1/60 s.
    virtual void setTimeSpeed(float speed) { _timeSpeed = speed; }
    virtual float getTimeSpeed() const { return _timeSpeed; }
    // Zero makes step return at once. A range that is already set keeps its end frame.
    virtual void setDuration(int duration) { _duration = duration; }
    virtual int getDuration() const { return _duration; }
    virtual int getStartFrame() const { return _startFrame; }
    virtual int getEndFrame() const { return _endFrame; }
    // Inside start to end only; the timelines are not moved.
    virtual void setCurrentFrame(int frameIndex);
    virtual int getCurrentFrame() const { return _currentFrame; }

    virtual void addTimeline(Timeline* timeline);
    virtual void removeTimeline(Timeline* timeline);
    virtual const veved2d::Vector<Timeline*>& getTimelines() const { return _timelineList; }

    virtual void addAnimationInfo(const AnimationInfo& animationInfo);
    virtual void removeAnimationInfo(const std::string& animationName);
    virtual bool IsAnimationInfoExists(const std::string& animationName);
    // An empty record for a name without a clip.
    virtual const AnimationInfo& getAnimationInfo(const std::string& animationName);
    virtual void setAnimationEndCallFunc(const std::string& animationName, std::function<void()> func);

    void setFrameEventCallFunc(FrameEventCallFunc listener) { _frameEventListener = std::move(listener); }
    void clearFrameEventCallFunc() { _frameEventListener = nullptr; }
    void setLastFrameCallFunc(std::function<void()> listener) { _lastFrameListener = std::move(listener); }
    void clearLastFrameCallFunc() { _lastFrameListener = nullptr; }

    virtual void addFrameEndCallFunc(int frameIndex, const std::string& funcKey, std::function<void()> func);
    virtual void removeFrameEndCallFunc(int frameIndex, const std::string& funcKey);
    virtual void removeFrameEndCallFuncs(int frameIndex);
    virtual void clearFrameEndCallFuncs();

    // Playable: plays 0 to the duration looping.
    void start() override { gotoFrameAndPlay(0); }

    // Calls the frame-event listener; nothing while it runs.
    virtual void emitFrameEvent(Frame* frame);

protected:
    virtual void gotoFrame(int frameIndex);
    virtual void stepToFrame(int frameIndex);
    virtual void emitFrameEndCallFuncs(int frameIndex);

    // Frame index times the frame interval, as the seconds of the playhead.
    double frameTime(int frameIndex) const;

    // Holds the same timelines as _timelineList, here by action tag for binding and removal, there
    // in the order of adding, which is the order they are moved in.
    std::map<int, veved2d::Vector<Timeline*>> _timelineMap;
    veved2d::Vector<Timeline*> _timelineList;
    int _duration = 0;
    // In double, so that small deltas are not lost as the sum grows.
    double _time = 0;
    float _timeSpeed = 1.0f;
    float _frameInternal = 1.0f / 60.0f;
    bool _playing = false;
    int _currentFrame = 0;
    // Both ends belong to the range; until a goto call sets them, setCurrentFrame accepts frame 0
    // alone.
    int _startFrame = 0;
    int _endFrame = 0;
    bool _loop = false;
    FrameEventCallFunc _frameEventListener;
    bool _inFrameEvent = false; // the frame-event listener is running
    std::function<void()> _lastFrameListener;
    // By frame, then by key. Clips use their name as the key, so another callback added under that
    // name on the end frame replaces the clip's.
    std::map<int, std::map<std::string, FrameEndCallFunc>> _frameEndCallFuncs;
    std::map<std::string, AnimationInfo> _animationInfos;
};

} // namespace timeline
} // namespace vevedstudio
