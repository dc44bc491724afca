/*
 * Moves a playhead over a list of key frames and gives the key frame it stands on the fraction of
 * the way to the next one. A jump (gotoFrame) and a step (stepToFrame) differ in how they find the
 * interval; both leave it in the _currentKeyFrame, index and duration fields that apply() then
 * reads. The searches rely on ascending frame indices, which adding and inserting do not enforce.
 * Entering a frame may run a handler that edits the list, so _edits is compared around such calls
 * and the place is found again when it changed.
 */
#include "engine/editor-support/studio/timeline/Timeline.h"

#include "engine/base/KeepAlive.h"
#include "engine/editor-support/studio/timeline/ActionTimeline.h"
#include "engine/scene2d/nodes/Node.h"

#include <new>

namespace vevedstudio {
namespace timeline {

Timeline* Timeline::create()
{
    auto* timeline = new (std::nothrow) Timeline();
    if (timeline)
        timeline->autorelease();
    return timeline;
}

Timeline::~Timeline()
{
    // Frames may be held elsewhere and outlive the track, so their link back is cut here.
    for (auto* frame : _frames)
        frame->setTimeline(nullptr);
    veved2d::releaseAndClear(_node);
}

void Timeline::gotoFrame(unsigned int frameIndex)
{
    // The search reads front() and back(), so an empty list has to stop here.
    if (_frames.empty())
        return;
    searchKeyFrame(frameIndex);
    apply(frameIndex);
}

void Timeline::stepToFrame(unsigned int frameIndex)
{
    if (_frames.empty())
        return;
    advanceKeyFrame(frameIndex);
    apply(frameIndex);
}

void Timeline::addFrame(Frame* frame)
{
    if (!frame)
        return;
    _frames.pushBack(frame);
    ++_edits;
    frame->setTimeline(this);
}

void Timeline::insertFrame(Frame* frame, int index)
{
    // An index equal to the size appends; the caller picks a position that keeps the frame indices
    // ascending.
    if (!frame || index < 0 || index > static_cast<int>(_frames.size()))
        return;
    _frames.insert(index, frame);
    ++_edits;
    frame->setTimeline(this);
}

void Timeline::removeFrame(Frame* frame)
{
    if (!frame)
        return;
    // Done before the erase, which may drop the last reference to the frame.
    frame->setTimeline(nullptr);
    _frames.eraseObject(frame);
    ++_edits;
}

void Timeline::setNode(veved2d::Node* node)
{
    veved2d::replaceRetained(_node, node);
    for (auto* frame : _frames)
        frame->setNode(node);
}

void Timeline::setActionTimeline(ActionTimeline* action)
{
    _actionTimeline = action;
}

ActionTimeline* Timeline::getActionTimeline() const
{
    return _actionTimeline;
}

Timeline* Timeline::clone()
{
    // The copy gets the tag and its own clones of the frames; node, action and playhead stay at
    // their defaults.
    auto* timeline = create();
    timeline->_actionTag = _actionTag;
    for (auto* frame : _frames)
        timeline->addFrame(frame->clone());
    return timeline;
}

void Timeline::apply(unsigned int frameIndex)
{
    if (!_currentKeyFrame)
        return;
    // With keys at 10 and 30, frame 15 gives 5 / 20 = 0.25. Before a first key at 10 the interval
    // counts from 0, so frame 4 gives 0.4. On or past the last key the duration is 0 and so is the
    // fraction.
    const float percent = _betweenDuration == 0
                              ? 0.0f
                              : static_cast<float>(frameIndex - _currentKeyFrameIndex) / static_cast<float>(_betweenDuration);
    _currentKeyFrame->apply(percent);
}

void Timeline::searchKeyFrame(unsigned int frameIndex)
{
    const int n = static_cast<int>(_frames.size());
    Frame* first = _frames.front();
    Frame* last = _frames.back();
    Frame* from = nullptr;
    Frame* to = nullptr;
    bool needEnter = false;

    if (frameIndex < first->getFrameIndex()) {
        // Read before _currentKeyFrameIndex is overwritten: a jump back from the first key or
        // beyond enters that frame again even when it is already the current one.
        needEnter = _currentKeyFrameIndex >= first->getFrameIndex();
        _fromIndex = _toIndex = 0;
        from = to = first;
        _currentKeyFrameIndex = 0;
        _betweenDuration = first->getFrameIndex();
    } else if (frameIndex >= last->getFrameIndex()) {
        _fromIndex = n - 1;
        _toIndex = 0;
        from = to = last;
        _currentKeyFrameIndex = last->getFrameIndex();
        _betweenDuration = 0;
        // Makes a repeated jump to the end enter the last frame again if it is an
        // enter-when-passed one.
        needEnter = last->isEnterWhenPassed();
    } else {
        int target = 0;
        int low = 0;
        int high = n - 1;
        while (low <= high) {
            const int middle = (low + high) / 2;
            const unsigned int middleIndex = _frames.at(middle)->getFrameIndex();
            // With keys at 0, 10 and 20 and frame 12, the first middle is 1, and 10 <= 12 < 20
            // ends the search there.
            if (middleIndex <= frameIndex && middle + 1 < n && frameIndex < _frames.at(middle + 1)->getFrameIndex()) {
                target = middle;
                break;
            }
            if (middleIndex > frameIndex)
                high = middle - 1;
            else
                low = middle + 1;
        }
        _fromIndex = target;
        _toIndex = n > 1 ? target + 1 : target;
        from = _frames.at(_fromIndex);
        to = _frames.at(_toIndex);
        // While the playhead is before the first key, that frame is already current but the stored
        // index is 0; reaching its real index has to count as entering.
        if (target == 0)
            needEnter = _currentKeyFrameIndex < from->getFrameIndex();
        _currentKeyFrameIndex = from->getFrameIndex();
        _betweenDuration = to->getFrameIndex() - from->getFrameIndex();
    }

    if (needEnter || from != _currentKeyFrame) {
        _currentKeyFrame = from;
        enterAndKeepPlace(from, to, frameIndex, static_cast<int>(frameIndex));
    }
}

void Timeline::enterAndKeepPlace(Frame* from, Frame* to, unsigned int frameIndex, int currentFrameIndex)
{
    const unsigned int edits = _edits;
    {
        // The handler may remove either frame from the list; both must live until onEnter returns.
        veved2d::KeepAlive holdFrom(from), holdTo(to);
        from->onEnter(to, currentFrameIndex);
    }
    if (_edits != edits)
        findPlace(frameIndex);
}

void Timeline::findPlace(unsigned int frameIndex)
{
    const int n = static_cast<int>(_frames.size());
    if (n == 0) {
        _currentKeyFrame = nullptr;
        _currentKeyFrameIndex = 0;
        _fromIndex = _toIndex = 0;
        _betweenDuration = 0;
        return;
    }
    Frame* first = _frames.front();
    if (frameIndex < first->getFrameIndex()) {
        // Before the first frame, as a jump there leaves it.
        _fromIndex = _toIndex = 0;
        _currentKeyFrame = first;
        _currentKeyFrameIndex = 0;
        _betweenDuration = first->getFrameIndex();
        return;
    }
    // The first frame is not above the index here, so 0 can only mean that no later frame exists,
    // and the last one becomes the place with a duration of 0.
    const int above = positionAfter(frameIndex);
    _fromIndex = above == 0 ? n - 1 : above - 1;
    _toIndex = above;
    Frame* from = _frames.at(_fromIndex);
    Frame* to = above == 0 ? from : _frames.at(above);
    _currentKeyFrame = from;
    _currentKeyFrameIndex = from->getFrameIndex();
    _betweenDuration = to->getFrameIndex() - from->getFrameIndex();
}

int Timeline::positionAfter(unsigned int frameIndex) const
{
    int low = 0;
    int high = static_cast<int>(_frames.size());
    while (low < high) {
        const int middle = (low + high) / 2;
        // Narrows to the leftmost frame above the index: for keys 0, 10 and 20, index 10 gives
        // position 2 and index 20 gives 0.
        if (_frames.at(middle)->getFrameIndex() > frameIndex)
            high = middle;
        else
            low = middle + 1;
    }
    return low == static_cast<int>(_frames.size()) ? 0 : low;
}

void Timeline::advanceKeyFrame(unsigned int frameIndex)
{
    int n = static_cast<int>(_frames.size());
    // Still inside the current interval, so nothing is entered. The comparison comes first because
    // the unsigned subtraction would wrap on a step backwards.
    if (frameIndex >= _currentKeyFrameIndex && frameIndex - _currentKeyFrameIndex < _betweenDuration)
        return;

    Frame* first = _frames.front();
    Frame* last = _frames.back();
    Frame* from = nullptr;
    Frame* to = nullptr;

    if (frameIndex < first->getFrameIndex()) {
        from = to = first;
        _currentKeyFrameIndex = 0;
        _betweenDuration = first->getFrameIndex();
    } else {
        if (frameIndex >= last->getFrameIndex()) {
            if (_currentKeyFrameIndex >= last->getFrameIndex())
                return;
            // Clamped so that the scan can stop on the last key. With keys 0, 10 and 20, a step
            // from 5 to 25 passes 10 and lands on 20.
            frameIndex = last->getFrameIndex();
        }
        if (_toIndex < 0 || _toIndex >= n)
            _toIndex = 0;
        // At most one pass over the list: frames out of order end the scan
        // on the last interval found. A handler of a passed frame may edit
        // the list: the scan then goes on after the frame it entered.
        bool edited = false;
        for (int steps = 0, passes = n; steps < passes; ++steps) {
            _fromIndex = _toIndex;
            from = _frames.at(_fromIndex);
            _currentKeyFrameIndex = from->getFrameIndex();
            _toIndex = _fromIndex + 1 == n ? 0 : _fromIndex + 1;
            to = _frames.at(_toIndex);
            edited = false;
            if (frameIndex == from->getFrameIndex() ||
                (frameIndex > from->getFrameIndex() && frameIndex < to->getFrameIndex()))
                break;
            if (!from->isEnterWhenPassed())
                continue;
            const unsigned int edits = _edits;
            const unsigned int entered = from->getFrameIndex();
            {
                veved2d::KeepAlive holdFrom(from), holdTo(to);
                from->onEnter(to, static_cast<int>(entered));
            }
            if (_edits == edits)
                continue;
            edited = true;
            n = static_cast<int>(_frames.size());
            if (n == 0) {
                findPlace(entered);
                return;
            }
            // Position 0 when nothing follows the entered frame, which wraps the scan to the
            // start.
            _toIndex = positionAfter(entered);
        }
        if (edited) {
            // Out of steps right after an edit: land before where the scan
            // would go on.
            _fromIndex = _toIndex == 0 ? n - 1 : _toIndex - 1;
            from = _frames.at(_fromIndex);
            _currentKeyFrameIndex = from->getFrameIndex();
            _toIndex = _fromIndex + 1 == n ? 0 : _fromIndex + 1;
            to = _frames.at(_toIndex);
        }
        // The frame after the last one is the wrapped first; subtracting its index would give an
        // unsigned wraparound instead of 0.
        if (_fromIndex == n - 1)
            to = from;
        _betweenDuration = to->getFrameIndex() - from->getFrameIndex();
    }

    _currentKeyFrame = from;
    enterAndKeepPlace(from, to, frameIndex, static_cast<int>(frameIndex));
}

} // namespace timeline
} // namespace vevedstudio
