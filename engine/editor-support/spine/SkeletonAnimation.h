#pragma once

// A skeleton node that plays animations on tracks. Each track has a
// current entry and a queue; setting an animation replaces the current
// entry (cross-fading over the mix duration set for the pair), adding one
// queues it to start `delay` seconds after the previous entry's end (the
// end of its current loop for a looping one). Events of a call or an
// update are delivered at its end, and every call that delivers holds the
// node until it returns: listeners may change tracks or remove the node,
// which goes once that call is done. A node being destroyed delivers
// nothing.

#include "engine/editor-support/spine/SkeletonRenderer.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace spine {

class TrackEntry;

using StartListener = std::function<void(TrackEntry*)>;
using InterruptListener = std::function<void(TrackEntry*)>;
using EndListener = std::function<void(TrackEntry*)>;
using DisposeListener = std::function<void(TrackEntry*)>;
using CompleteListener = std::function<void(TrackEntry*)>;
using EventListener = std::function<void(TrackEntry*, Event*)>;

enum class EventType { Start, Interrupt, End, Complete, Dispose, Event };

class TrackEntry {
public:
    int getTrackIndex() const { return trackIndex; }
    // Null for an empty animation.
    const Animation* getAnimation() const { return animation; }
    float getTrackTime() const { return trackTime; }
    float getAnimationEnd() const { return animationEnd; }
    bool getLoop() const { return loop; }
    float getDelay() const { return delay; }
    float getMixDuration() const { return mixDuration; }
    float getMixTime() const { return mixTime; }

    int trackIndex = 0;
    const Animation* animation = nullptr;
    float trackTime = 0;
    float animationEnd = 0;
    bool loop = false;
    float delay = 0;
    float mixDuration = 0;
    float mixTime = 0;
    bool applied = false;         // advanced at least once
    bool disposed = false;
    TrackEntry* mixingFrom = nullptr;
    float startAt = 0;            // queued: the previous entry's track time that starts it
    StartListener onStart;
    InterruptListener onInterrupt;
    EndListener onEnd;
    CompleteListener onComplete;
    DisposeListener onDispose;
    EventListener onEvent;
};

class SkeletonAnimation : public SkeletonRenderer {
public:
    static SkeletonAnimation* create();
    static SkeletonAnimation* createWithData(SkeletonData* data, bool ownsSkeletonData = false);
    static SkeletonAnimation* createWithJsonFile(const std::string& skeletonFile, Atlas* atlas, float scale = 1);
    static SkeletonAnimation* createWithJsonFile(const std::string& skeletonFile, const std::string& atlasFile,
                                                 float scale = 1);
    static SkeletonAnimation* createWithBinaryFile(const std::string& skeletonFile, Atlas* atlas, float scale = 1);
    static SkeletonAnimation* createWithBinaryFile(const std::string& skeletonFile, const std::string& atlasFile,
                                                   float scale = 1);

    SkeletonAnimation();
    ~SkeletonAnimation() override;

    void onEnter() override;
    void onExit() override;
    void update(float deltaTime) override;

    // Null (and a log line for an unknown name) when nothing was set. An
    // entry stays valid until the call after its dispose event.
    TrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    TrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay = 0);
    TrackEntry* setEmptyAnimation(int trackIndex, float mixDuration);
    void setEmptyAnimations(float mixDuration);
    TrackEntry* addEmptyAnimation(int trackIndex, float mixDuration, float delay = 0);
    // Null when the track has no current entry.
    TrackEntry* getCurrent(int trackIndex = 0);
    void clearTracks();
    void clearTrack(int trackIndex = 0);
    void setMix(const std::string& fromAnimation, const std::string& toAnimation, float duration);
    const Animation* findAnimation(const std::string& name) const;
    // The bone's position in the node's space; zero for an unknown bone.
    veved2d::Vec2 getBonePosition(const std::string& boneName) const;

    void setStartListener(const StartListener& listener) { _onStart = listener; }
    void setInterruptListener(const InterruptListener& listener) { _onInterrupt = listener; }
    void setEndListener(const EndListener& listener) { _onEnd = listener; }
    void setDisposeListener(const DisposeListener& listener) { _onDispose = listener; }
    void setCompleteListener(const CompleteListener& listener) { _onComplete = listener; }
    void setEventListener(const EventListener& listener) { _onEvent = listener; }
    void setTrackStartListener(TrackEntry* entry, const StartListener& listener);
    void setTrackInterruptListener(TrackEntry* entry, const InterruptListener& listener);
    void setTrackEndListener(TrackEntry* entry, const EndListener& listener);
    void setTrackDisposeListener(TrackEntry* entry, const DisposeListener& listener);
    void setTrackCompleteListener(TrackEntry* entry, const CompleteListener& listener);
    void setTrackEventListener(TrackEntry* entry, const EventListener& listener);

    // At most this many loops complete (and fire their events) per update.
    static constexpr int kMaxLoopsPerUpdate = 100;
    // At most this many key events are posted per update, in track order and
    // in time order within a track; the rest of that update's are dropped
    // (one log line the first time a node drops any). Start, interrupt, end,
    // dispose and complete events are not counted.
    static constexpr int kMaxEventsPerUpdate = 1000;
    static constexpr int kMaxTracks = 64;

private:
    struct Track {
        TrackEntry* current = nullptr;
        std::vector<TrackEntry*> queue;
    };
    struct Pending {
        EventType type;
        TrackEntry* entry;
        const Event* event;
    };

    TrackEntry* newEntry(int trackIndex, const Animation* animation, bool loop);
    TrackEntry* start(int trackIndex, const Animation* animation, bool loop, float mix);
    TrackEntry* queue(int trackIndex, const Animation* animation, bool loop, float delay, bool mixDefault,
                      float mix);
    float mixFor(const Animation* from, const Animation* to) const;
    float startAfter(const TrackEntry* previous, float delay) const;
    void sweep();
    void finish(TrackEntry* entry); // end, dispose (and its mixing-from)
    void endTrack(Track& track);    // its queue disposed, its current entry finished
    void advance(TrackEntry* entry, float step);
    void applyPose();
    void post(EventType type, TrackEntry* entry, const Event* event = nullptr);
    // Posts the key events in [from, to) while the update's cap allows.
    void postKeyEvents(TrackEntry* entry, const Event* from, const Event* to);
    // Delivers the pending events; only those already pending when asked.
    // Its callers hold the node (a listener may drop the last reference).
    void deliver(bool onlyPending = false);
    // Before new data: the tracks end as clearTracks ends them; what their
    // handlers add meanwhile is dropped undelivered, and so are the mixes.
    void dropDataUsers() override;
    bool validTrack(int trackIndex) const;

    std::map<int, Track> _tracks;
    std::map<std::pair<const Animation*, const Animation*>, float> _mixes;
    std::vector<std::unique_ptr<TrackEntry>> _entries;
    std::vector<Pending> _pending;
    bool _delivering = false;
    int _keyEventsPosted = 0; // in this update
    bool _keyEventsCut = false; // in this update: the scan stopped
    bool _droppedLogged = false;
    bool _dying = false;
    StartListener _onStart;
    InterruptListener _onInterrupt;
    EndListener _onEnd;
    DisposeListener _onDispose;
    CompleteListener _onComplete;
    EventListener _onEvent;
};

} // namespace spine
