/*
 * Plays skeletal animations on numbered tracks, blends them into one pose and reports progress to
 * listeners. Each track has a current entry, a queue of later ones and, through the current entry,
 * at most one entry fading out. Public calls and update() change the tracks first and only post
 * events to _pending; deliver() then runs the listeners, which may call back into the node.
 * Entries are owned by _entries and handed out as raw pointers, which stay good until a sweep()
 * after their Dispose event. The tracks, mixes and posted events point into the skeleton data, so
 * dropDataUsers() has to run before that data goes away.
 */
#include "engine/editor-support/spine/SkeletonAnimation.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/KeepAlive.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace spine {

namespace {

// Calls apply with the two keys around time and the fraction between them. Keys at 1 and 3 sampled
// at 2.5 give (2.5 - 1) / 2 = 0.75. Before the first key and after the last one that key is held,
// passed twice with fraction 0. Keys must ascend in time; no keys means no call.
template <class K, class F>
void sampleKeys(const std::vector<K>& keys, float time, F&& apply)
{
    if (keys.empty())
        return;
    if (time <= keys.front().time) {
        apply(keys.front(), keys.front(), 0.0f);
        return;
    }
    for (size_t i = 1; i < keys.size(); ++i) {
        if (time < keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            apply(keys[i - 1], keys[i], span > 0 ? (time - keys[i - 1].time) / span : 0.0f);
            return;
        }
    }
    apply(keys.back(), keys.back(), 0.0f);
}

// Position inside the animation for an entry's running time. With a duration of 1, a trackTime of
// 2.5 gives 0.5 when looping and 1 when not. A zero duration returns early, which also keeps fmod
// from dividing by zero.
float localTime(const TrackEntry* e)
{
    const float d = e->animationEnd;
    if (d <= 0)
        return 0;
    return e->loop ? std::fmod(e->trackTime, d) : std::min(e->trackTime, d);
}

// The setup pose with the animation applied at time; keyed marks its bones.
void sample(const SkeletonData& data, const Animation* animation, float time, std::vector<BonePose>& out,
            std::vector<char>& keyed)
{
    const auto& setup = data.getBones();
    out.resize(setup.size());
    for (size_t i = 0; i < setup.size(); ++i) {
        out[i].x = setup[i].x;
        out[i].y = setup[i].y;
        out[i].rotation = setup[i].rotation;
    }
    if (!animation)
        return;
    // Keys are offsets added to the setup pose, not absolute values. The marks in keyed are only
    // set here, never cleared, so two calls in a row collect the bones of both animations;
    // applyPose() relies on that for mixing.
    for (const BoneTimeline& line : animation->timelines) {
        BonePose& b = out[line.bone];
        keyed[line.bone] = 1;
        sampleKeys(line.rotate, time, [&](const RotateKey& a, const RotateKey& z, float t) {
            b.rotation += a.angle + (z.angle - a.angle) * t;
        });
        sampleKeys(line.translate, time, [&](const TranslateKey& a, const TranslateKey& z, float t) {
            b.x += a.x + (z.x - a.x) * t;
            b.y += a.y + (z.y - a.y) * t;
        });
    }
}

} // namespace

SkeletonAnimation* SkeletonAnimation::create()
{
    auto* node = new SkeletonAnimation();
    node->init();
    node->autorelease();
    return node;
}

SkeletonAnimation* SkeletonAnimation::createWithData(SkeletonData* data, bool ownsSkeletonData)
{
    // Without data there is no node at all, so callers must check the result.
    if (!data)
        return nullptr;
    auto* node = new SkeletonAnimation();
    node->initWithData(data, ownsSkeletonData);
    node->autorelease();
    return node;
}

// Generates the file-based factories. Success is judged by _data being set after the init call; a
// failed node has not been autoreleased yet, so it can be deleted directly.
#define VEVED_SPINE_CREATE(Name, Init, Second)                                                                     \
    SkeletonAnimation* SkeletonAnimation::Name(const std::string& skeletonFile, Second atlas, float scale)         \
    {                                                                                                              \
        auto* node = new SkeletonAnimation();                                                                      \
        node->Init(skeletonFile, atlas, scale);                                                                    \
        if (!node->_data) {                                                                                        \
            delete node;                                                                                           \
            return nullptr;                                                                                        \
        }                                                                                                          \
        node->autorelease();                                                                                       \
        return node;                                                                                               \
    }
VEVED_SPINE_CREATE(createWithJsonFile, initWithJsonFile, Atlas*)
VEVED_SPINE_CREATE(createWithJsonFile, initWithJsonFile, const std::string&)
VEVED_SPINE_CREATE(createWithBinaryFile, initWithBinaryFile, Atlas*)
VEVED_SPINE_CREATE(createWithBinaryFile, initWithBinaryFile, const std::string&)
#undef VEVED_SPINE_CREATE

SkeletonAnimation::SkeletonAnimation() = default;

SkeletonAnimation::~SkeletonAnimation()
{
    // From here post() and deliver() do nothing, so no listener is called with a half-destroyed
    // node. Entries still playing get no End or Dispose event.
    _dying = true;
    _pending.clear();
}

void SkeletonAnimation::onEnter()
{
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonAnimation::onExit()
{
    Node::onExit();
    unscheduleUpdate();
}

bool SkeletonAnimation::validTrack(int trackIndex) const
{
    // A skeleton is required too, so start() and queue() return null before any data is loaded.
    return _skeleton && trackIndex >= 0 && trackIndex < kMaxTracks;
}

// Frees the entries whose Dispose event has been delivered. During delivery it does nothing,
// because listeners up the call stack may still be using those entries.
void SkeletonAnimation::sweep()
{
    if (_delivering)
        return;
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [](const auto& e) { return e->disposed; }),
                   _entries.end());
}

TrackEntry* SkeletonAnimation::newEntry(int trackIndex, const Animation* animation, bool loop)
{
    // Each entry has its own allocation, so pointers held by tracks and callers survive growth of
    // the vector.
    _entries.push_back(std::make_unique<TrackEntry>());
    TrackEntry* e = _entries.back().get();
    e->trackIndex = trackIndex;
    e->animation = animation;
    // A null animation is an empty one: it has length 0 and shows the setup pose.
    e->animationEnd = animation ? animation->duration : 0;
    e->loop = loop;
    return e;
}

float SkeletonAnimation::mixFor(const Animation* from, const Animation* to) const
{
    // Only pairs given to setMix() are found. It stores no null animations, so a change to or from
    // an empty animation gets 0 here.
    auto it = _mixes.find({from, to});
    return it == _mixes.end() ? 0 : it->second;
}

// Track time of previous at which its successor starts. A looping entry finishes the loop it is
// in: duration 2, trackTime 5 and delay 0.5 give (2 + 1) * 2 + 0.5 = 6.5. One that does not loop
// and has already passed its end counts from its current time. A negative delay counts as 0.
float SkeletonAnimation::startAfter(const TrackEntry* previous, float delay) const
{
    const float d = previous->animationEnd;
    float end = std::max(d, previous->trackTime);
    if (previous->loop && d > 0)
        end = (std::floor(previous->trackTime / d) + 1) * d;
    return end + std::max(delay, 0.0f);
}

void SkeletonAnimation::post(EventType type, TrackEntry* entry, const Event* event)
{
    if (!_dying)
        _pending.push_back({type, entry, event});
}

// Posts the events in [from, to) up to a limit shared by all tracks in one update. Once it is
// reached, _keyEventsCut stops further key events until update() resets it; Start, End, Complete
// and the others are not limited. The log line appears once, not on every update.
void SkeletonAnimation::postKeyEvents(TrackEntry* entry, const Event* from, const Event* to)
{
    for (const Event* event = from; event < to && !_keyEventsCut; ++event) {
        if (_keyEventsPosted >= kMaxEventsPerUpdate) {
            _keyEventsCut = true;
            if (!_droppedLogged) {
                _droppedLogged = true;
                veved2d::log("Spine: %s: animation %s fires more than %d events in an update; the rest are dropped",
                             _data ? _data->getFileName().c_str() : "", entry->animation->getName().c_str(),
                             kMaxEventsPerUpdate);
            }
            return;
        }
        ++_keyEventsPosted;
        post(EventType::Event, entry, event);
    }
}

// Ends an entry for good. What it was fading from ends first, so listeners see End and Dispose of
// the older entry before those of the newer. The memory stays until a later sweep().
void SkeletonAnimation::finish(TrackEntry* entry)
{
    if (entry->mixingFrom)
        finish(entry->mixingFrom);
    entry->mixingFrom = nullptr;
    post(EventType::End, entry);
    post(EventType::Dispose, entry);
}

// Replaces whatever the track plays and drops its queue. Outside a listener, Start is delivered
// before this returns, so a start listener set on the returned entry comes too late for it; inside
// a listener, the outer deliver() sends it afterwards.
TrackEntry* SkeletonAnimation::start(int trackIndex, const Animation* animation, bool loop, float mix)
{
    if (!validTrack(trackIndex))
        return nullptr;
    // deliver() runs listeners that may drop the last reference to this node, and it touches
    // members after they return.
    veved2d::KeepAlive hold(this);
    sweep();
    Track& track = _tracks[trackIndex];
    // Queued entries never started, so they get Dispose without Start or End.
    for (TrackEntry* queued : track.queue)
        post(EventType::Dispose, queued);
    track.queue.clear();
    TrackEntry* entry = newEntry(trackIndex, animation, loop);
    if (TrackEntry* current = track.current) {
        post(EventType::Interrupt, current);
        // Fades do not stack: an older fade is cut off here, so the blend has to deal with only
        // one outgoing entry.
        if (current->mixingFrom) {
            finish(current->mixingFrom);
            current->mixingFrom = nullptr;
        }
        // With a mix time the old entry lives on as mixingFrom and gets its End when the fade is
        // over; without one it ends at once.
        if (mix > 0)
            entry->mixingFrom = current;
        else
            finish(current);
    }
    entry->mixDuration = std::max(mix, 0.0f);
    track.current = entry;
    post(EventType::Start, entry);
    deliver();
    return entry;
}

TrackEntry* SkeletonAnimation::queue(int trackIndex, const Animation* animation, bool loop, float delay,
                                     bool mixDefault, float mix)
{
    if (!validTrack(trackIndex))
        return nullptr;
    veved2d::KeepAlive hold(this);
    sweep();
    Track& track = _tracks[trackIndex];
    if (!std::isfinite(delay))
        delay = 0;
    // On an idle track the entry becomes current at once and Start is posted right away; advance()
    // then waits out the delay before its time moves.
    if (!track.current) {
        TrackEntry* entry = newEntry(trackIndex, animation, loop);
        entry->delay = std::max(delay, 0.0f);
        track.current = entry;
        post(EventType::Start, entry);
        deliver();
        return entry;
    }
    const TrackEntry* previous = track.queue.empty() ? track.current : track.queue.back();
    TrackEntry* entry = newEntry(trackIndex, animation, loop);
    entry->delay = std::max(delay, 0.0f);
    // The default mix is looked up against the entry that will play just before this one, the tail
    // of the queue, not against the current one.
    entry->mixDuration = std::max(mixDefault ? mixFor(previous->animation, animation) : mix, 0.0f);
    // Only the front of the queue has a known start time. For the others update() works it out
    // when their predecessor starts.
    if (track.queue.empty())
        entry->startAt = startAfter(track.current, delay);
    track.queue.push_back(entry);
    return entry;
}

TrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop)
{
    const Animation* animation = findAnimation(name);
    if (!animation) {
        veved2d::log("Spine: Animation not found: %s", name.c_str());
        return nullptr;
    }
    // The mix time depends on what plays now, so it is read before start() replaces it. An unknown
    // name has already returned and leaves the track as it was.
    TrackEntry* current = validTrack(trackIndex) ? getCurrent(trackIndex) : nullptr;
    return start(trackIndex, animation, loop, current ? mixFor(current->animation, animation) : 0);
}

TrackEntry* SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop, float delay)
{
    const Animation* animation = findAnimation(name);
    if (!animation) {
        veved2d::log("Spine: Animation not found: %s", name.c_str());
        return nullptr;
    }
    return queue(trackIndex, animation, loop, delay, true, 0);
}

TrackEntry* SkeletonAnimation::setEmptyAnimation(int trackIndex, float mixDuration)
{
    return start(trackIndex, nullptr, false, std::isfinite(mixDuration) ? mixDuration : 0);
}

void SkeletonAnimation::setEmptyAnimations(float mixDuration)
{
    veved2d::KeepAlive hold(this);
    // The indexes are copied first because each call runs listeners, and these may add or clear
    // tracks during the loop.
    std::vector<int> tracks;
    for (auto& t : _tracks)
        if (t.second.current)
            tracks.push_back(t.first);
    for (int index : tracks)
        setEmptyAnimation(index, mixDuration);
}

TrackEntry* SkeletonAnimation::addEmptyAnimation(int trackIndex, float mixDuration, float delay)
{
    return queue(trackIndex, nullptr, false, delay, false, std::isfinite(mixDuration) ? mixDuration : 0);
}

TrackEntry* SkeletonAnimation::getCurrent(int trackIndex)
{
    auto it = _tracks.find(trackIndex);
    return it == _tracks.end() ? nullptr : it->second.current;
}

void SkeletonAnimation::clearTrack(int trackIndex)
{
    auto it = _tracks.find(trackIndex);
    if (it == _tracks.end())
        return;
    veved2d::KeepAlive hold(this);
    sweep();
    endTrack(it->second);
    deliver();
}

// Empties a track and posts the matching events without delivering them, so callers can loop over
// _tracks around it.
void SkeletonAnimation::endTrack(Track& track)
{
    for (TrackEntry* queued : track.queue)
        post(EventType::Dispose, queued);
    track.queue.clear();
    if (TrackEntry* current = track.current) {
        track.current = nullptr;
        finish(current);
    }
}

// Cuts each link from the tracks, entries and mixes to the skeleton data. It must run while the
// data still exists, since the listeners called from here get entries that point into it.
void SkeletonAnimation::dropDataUsers()
{
    sweep();
    for (auto& item : _tracks)
        endTrack(item.second);
    // Only what is posted by now is delivered; events caused by these listeners are thrown away,
    // as they could refer to the same data. Inside a running delivery this call does nothing, and
    // clearing _pending below ends the outer loop.
    deliver(true);
    _tracks.clear();
    _pending.clear();
    // Entries stay valid until the next call, pointing at nothing of the data.
    for (const auto& entry : _entries) {
        entry->disposed = true;
        entry->animation = nullptr;
        entry->mixingFrom = nullptr;
    }
    // The keys are animation pointers, which mean nothing once the data is gone.
    _mixes.clear();
}

void SkeletonAnimation::clearTracks()
{
    veved2d::KeepAlive hold(this);
    std::vector<int> tracks;
    for (auto& t : _tracks)
        tracks.push_back(t.first);
    for (int index : tracks)
        clearTrack(index);
}

void SkeletonAnimation::setMix(const std::string& fromAnimation, const std::string& toAnimation, float duration)
{
    const Animation* from = findAnimation(fromAnimation);
    const Animation* to = findAnimation(toAnimation);
    if (!from || !to) {
        veved2d::log("Spine: Animation not found: %s", (!from ? fromAnimation : toAnimation).c_str());
        return;
    }
    // One direction only: a mix from A to B says nothing about B to A. Setting a pair again
    // overwrites it, and a negative or non-finite duration is stored as 0.
    _mixes[{from, to}] = std::isfinite(duration) ? std::max(duration, 0.0f) : 0;
}

const Animation* SkeletonAnimation::findAnimation(const std::string& name) const
{
    return _data ? _data->findAnimation(name) : nullptr;
}

veved2d::Vec2 SkeletonAnimation::getBonePosition(const std::string& boneName) const
{
    if (!_skeleton)
        return veved2d::Vec2::ZERO;
    const int index = _data->findBone(boneName);
    if (index < 0)
        return veved2d::Vec2::ZERO;
    // The position comes from the last applyPose(), so a newly set animation shows up only after
    // the next update. A missing bone gives the same zero as a bone at the origin.
    const BonePose& b = _skeleton->getBones()[index];
    return veved2d::Vec2(b.worldX, b.worldY);
}

// Generates the per-entry setters. A null entry is ignored, so the result of a failed
// setAnimation() can be passed straight in.
#define VEVED_SPINE_TRACK_LISTENER(Setter, Type, Field)                                                            \
    void SkeletonAnimation::Setter(TrackEntry* entry, const Type& listener)                                        \
    {                                                                                                              \
        if (entry)                                                                                                 \
            entry->Field = listener;                                                                               \
    }
VEVED_SPINE_TRACK_LISTENER(setTrackStartListener, StartListener, onStart)
VEVED_SPINE_TRACK_LISTENER(setTrackInterruptListener, InterruptListener, onInterrupt)
VEVED_SPINE_TRACK_LISTENER(setTrackEndListener, EndListener, onEnd)
VEVED_SPINE_TRACK_LISTENER(setTrackDisposeListener, DisposeListener, onDispose)
VEVED_SPINE_TRACK_LISTENER(setTrackCompleteListener, CompleteListener, onComplete)
VEVED_SPINE_TRACK_LISTENER(setTrackEventListener, EventListener, onEvent)
#undef VEVED_SPINE_TRACK_LISTENER

void SkeletonAnimation::advance(TrackEntry* e, float step)
{
    // Time left over after the delay goes into playback: a delay of 0.5 and a step of 0.75 start
    // the animation at 0.25.
    if (e->delay > 0) {
        e->delay -= step;
        if (e->delay > 0)
            return;
        step = -e->delay;
        e->delay = 0;
    }
    // An update covers the times after prev up to and including cur, so nothing on a boundary
    // fires twice. The first one includes its start as well, or events at time 0 would be lost.
    const bool first = !e->applied;
    e->applied = true;
    const float prev = e->trackTime;
    const float cur = prev + step;
    e->trackTime = cur;
    const float d = e->animationEnd;
    const std::vector<Event>* events = e->animation ? &e->animation->events : nullptr;
    auto crosses = [&](float t) { return (t > prev || (first && t >= prev)) && t <= cur; };
    // The events crossed at a loop's start time, found by bisection (their
    // times ascend, and so do the sums).
    auto postCrossed = [&](float base) {
        if (!events || events->empty() || _keyEventsCut)
            return;
        const Event* begin = events->data();
        const Event* end = begin + events->size();
        const Event* from = std::partition_point(begin, end, [&](const Event& ev) {
            const float t = base + ev.time;
            return !(t > prev || (first && t >= prev));
        });
        const Event* to = std::partition_point(from, end, [&](const Event& ev) { return base + ev.time <= cur; });
        postKeyEvents(e, from, to);
    };
    // Without a length there is no time to cross, so all events and one Complete are posted on the
    // first step, even for a looping entry.
    if (d <= 0) {
        if (first) {
            if (events && !_keyEventsCut)
                postKeyEvents(e, events->data(), events->data() + events->size());
            post(EventType::Complete, e);
        }
        return;
    }
    if (!e->loop) {
        postCrossed(0);
        if (crosses(d) && prev < d)
            post(EventType::Complete, e);
        return;
    }
    // Counted in an integer: past 2^53 loops a double no longer steps.
    const double firstLoop = std::floor(prev / d);
    // Number of loop ends crossed. With d = 2, a move from 1.5 to 4.5 gives 2 - 0 = 2, so the loop
    // below visits bases 0, 2 and 4 and posts Complete after the first two. An event at time 1
    // fires once, at 3. Loops beyond the cap are not reported later, as trackTime has already
    // moved on.
    const double passed = std::floor(cur / d) - firstLoop;
    const int loops = veved2d::checked::clamp<int>(passed, 0, kMaxLoopsPerUpdate).value_or(0);
    for (int loop = 0; loop <= loops; ++loop) {
        postCrossed(veved2d::checked::toFloat((firstLoop + loop) * d));
        if (loop < loops)
            post(EventType::Complete, e);
    }
}

void SkeletonAnimation::update(float deltaTime)
{
    if (!_skeleton || _dying)
        return;
    veved2d::KeepAlive hold(this);
    sweep();
    _keyEventsPosted = 0;
    _keyEventsCut = false;
    float step = deltaTime * _timeScale;
    // Time never runs backwards. A step of 0 still applies the pose and delivers what is pending.
    if (!std::isfinite(step) || step < 0)
        step = 0;
    for (auto& item : _tracks) {
        Track& track = item.second;
        TrackEntry* e = track.current;
        if (!e)
            continue;
        advance(e, step);
        if (TrackEntry* from = e->mixingFrom) {
            // The outgoing entry only moves in time; it does not go through advance(), so it posts
            // no key events or Complete while it fades.
            from->trackTime += step;
            e->mixTime += step;
            if (e->mixTime >= e->mixDuration) {
                finish(from);
                e->mixingFrom = nullptr;
            }
        }
        // One handover per track and update at most. It posts no Interrupt; that event is left to
        // start().
        if (!track.queue.empty() && e->trackTime >= track.queue.front()->startAt) {
            TrackEntry* next = track.queue.front();
            track.queue.erase(track.queue.begin());
            // If the old entry is at 2.25 and the next was due at 2, the next one begins 0.25 in,
            // so a sequence does not drift with the frame length.
            const float leftover = e->trackTime - next->startAt;
            if (e->mixingFrom) {
                finish(e->mixingFrom);
                e->mixingFrom = nullptr;
            }
            if (next->mixDuration > 0)
                next->mixingFrom = e;
            else
                finish(e);
            // The delay is already part of startAt; left in place, advance() would wait for it a
            // second time.
            next->delay = 0;
            track.current = next;
            post(EventType::Start, next);
            advance(next, leftover);
            if (!track.queue.empty())
                track.queue.front()->startAt = startAfter(next, track.queue.front()->delay);
        }
    }
    // The pose comes before the listeners, so they see the bones of this update. Delivery also has
    // to stay outside the loop above, because a listener may change _tracks.
    applyPose();
    deliver();
}

void SkeletonAnimation::applyPose()
{
    std::vector<BonePose>& bones = _skeleton->getBones();
    const size_t n = bones.size();
    std::vector<BonePose> to, from;
    std::vector<char> keyed(n, 0), unused(n, 0);
    sample(*_data, nullptr, 0, to, keyed);
    // Starting from the setup pose lets bones that no track keys any more fall back to it.
    bones = to;
    for (auto& item : _tracks) {
        const TrackEntry* e = item.second.current;
        if (!e)
            continue;
        std::fill(keyed.begin(), keyed.end(), 0);
        sample(*_data, e->animation, localTime(e), to, keyed);
        // Both calls mark keyed, so a bone only the old animation moves is blended back to the
        // setup pose instead of jumping. With mixTime 0.1 of 0.4 the weight is 0.25, and an x
        // going from 10 to 30 becomes 15.
        if (const TrackEntry* m = e->mixingFrom) {
            sample(*_data, m->animation, localTime(m), from, keyed);
            const float a = e->mixDuration > 0 ? std::min(1.0f, e->mixTime / e->mixDuration) : 1.0f;
            for (size_t i = 0; i < n; ++i) {
                to[i].x = from[i].x + (to[i].x - from[i].x) * a;
                to[i].y = from[i].y + (to[i].y - from[i].y) * a;
                to[i].rotation = from[i].rotation + (to[i].rotation - from[i].rotation) * a;
            }
        } else if (!e->animation) {
            // An empty animation keys nothing, so all bones are marked to let its setup pose
            // override the tracks applied before it.
            std::fill(keyed.begin(), keyed.end(), 1);
        }
        // Bones this track does not key keep the result of the earlier tracks, which is how tracks
        // combine.
        for (size_t i = 0; i < n; ++i)
            if (keyed[i])
                bones[i] = to[i];
    }
    _skeleton->updateWorldTransform();
}

// Sends the pending events in the order they were posted. A call from inside a listener returns at
// once; whatever it posted is sent by the loop already running.
void SkeletonAnimation::deliver(bool onlyPending)
{
    if (_delivering || _dying || _pending.empty())
        return;
    _delivering = true;
    const size_t end = onlyPending ? _pending.size() : SIZE_MAX;
    // Listeners can make _pending grow or empty it, so the size is read again on each pass and the
    // item is copied, not referenced.
    for (size_t i = 0; i < _pending.size() && i < end && !_dying; ++i) {
        const Pending p = _pending[i];
        TrackEntry* e = p.entry;
        // Listeners get the animation's own event, not a copy, so a change to it lasts.
        Event* event = const_cast<Event*>(p.event);
        switch (p.type) {
        case EventType::Start:
            // The list copies both listeners before the first call, so one that replaces itself is
            // not destroyed while it runs. The entry's listener goes before the node's, here and
            // in the other cases.
            for (StartListener f : {e->onStart, _onStart})
                if (f)
                    f(e);
            break;
        case EventType::Interrupt:
            for (InterruptListener f : {e->onInterrupt, _onInterrupt})
                if (f)
                    f(e);
            break;
        case EventType::End:
            for (EndListener f : {e->onEnd, _onEnd})
                if (f)
                    f(e);
            break;
        case EventType::Complete:
            for (CompleteListener f : {e->onComplete, _onComplete})
                if (f)
                    f(e);
            break;
        case EventType::Dispose:
            for (DisposeListener f : {e->onDispose, _onDispose})
                if (f)
                    f(e);
            // Set only after the listeners have run; from then on the next sweep() outside a
            // delivery frees the entry.
            e->disposed = true;
            break;
        case EventType::Event:
            for (EventListener f : {e->onEvent, _onEvent})
                if (f)
                    f(e, event);
            break;
        }
    }
    _pending.clear();
    _delivering = false;
}

} // namespace spine
