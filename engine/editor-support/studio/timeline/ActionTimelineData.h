#pragma once

// The editor data a timeline keeps of its node: the action tag.

#include "engine/base/Ref.h"

namespace vevedstudio {
namespace timeline {

class ActionTimelineData : public veved2d::Ref {
public:
    static ActionTimelineData* create(int actionTag);

    ActionTimelineData() = default;
    virtual bool init(int actionTag);

    virtual void setActionTag(int actionTag) { _actionTag = actionTag; }
    virtual int getActionTag() const { return _actionTag; }

protected:
    int _actionTag = 0;
};

} // namespace timeline
} // namespace vevedstudio
