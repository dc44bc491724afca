#pragma once

// The track of one animated property of one node: key frames in ascending
// order of frame index and the playhead's place among them.

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/base/WeakRef.h"
#include "engine/editor-support/studio/timeline/Frame.h"

namespace veved2d {
class Node;
namespace binder {
template <class T>
struct Construct;
}
} // namespace veved2d

namespace vevedstudio {
namespace timeline {

class ActionTimeline;

class Timeline : public veved2d::Ref {
public:
    static Timeline* create();

    ~Timeline() override;

    // A jump: finds the key frame interval by bisection.
    virtual void gotoFrame(unsigned int frameIndex);
    // A step: scans forward, entering the passed enter-when-passed frames.
    virtual void stepToFrame(unsigned int frameIndex);

    virtual const veved2d::Vector<Frame*>& getFrames() const { return _frames; }
    virtual void addFrame(Frame* frame);
    virtual void insertFrame(Frame* frame, int index);
    virtual void removeFrame(Frame* frame);

    virtual void setActionTag(int tag) { _actionTag = tag; }
    virtual int getActionTag() const { return _actionTag; }
    // Retains the node while bound to it.
    virtual void setNode(veved2d::Node* node);
    virtual veved2d::Node* getNode() const { return _node; }
    virtual void setActionTimeline(ActionTimeline* action);
    virtual ActionTimeline* getActionTimeline() const;

    virtual Timeline* clone();

protected:
    template <class>
    friend struct veved2d::binder::Construct;
    Timeline() = default;

    virtual void apply(unsigned int frameIndex);
    virtual void searchKeyFrame(unsigned int frameIndex);
    virtual void advanceKeyFrame(unsigned int frameIndex);
    // The position of the first frame above the index (bisection), 0 when
    // there is none.
    int positionAfter(unsigned int frameIndex) const;
    // After a handler edited the list: the place of the frame index in the
    // list as it is, entering nothing; an empty list leaves no place.
    void findPlace(unsigned int frameIndex);
    // Enters the frame; when its handler edits the list, the place is found
    // again for the frame index.
    void enterAndKeepPlace(Frame* from, Frame* to, unsigned int frameIndex, int currentFrameIndex);

    veved2d::Vector<Frame*> _frames;
    // One of the frames; null once the list lets it go.
    veved2d::WeakRef<Frame> _currentKeyFrame;
    unsigned int _currentKeyFrameIndex = 0;
    int _fromIndex = 0;
    int _toIndex = 0;
    unsigned int _betweenDuration = 0;
    int _actionTag = 0;
    // Counts the edits of the frame list: a scan notices a handler's.
    unsigned int _edits = 0;
    // The action holds its timelines: the link back is weak.
    veved2d::WeakRef<ActionTimeline> _actionTimeline;
    veved2d::Node* _node = nullptr;
};

} // namespace timeline
} // namespace vevedstudio
