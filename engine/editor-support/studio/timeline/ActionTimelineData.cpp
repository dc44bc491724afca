/*
 * Makes autoreleased holders of an action tag: create passes the tag to the virtual init and
 * deletes the object when an override refuses it.
 */
#include "engine/editor-support/studio/timeline/ActionTimelineData.h"

namespace vevedstudio {
namespace timeline {

ActionTimelineData* ActionTimelineData::create(int actionTag)
{
    auto* data = new ActionTimelineData();
    if (data->init(actionTag)) {
        data->autorelease();
        return data;
    }
    delete data;
    return nullptr;
}

bool ActionTimelineData::init(int actionTag)
{
    _actionTag = actionTag;
    return true;
}

} // namespace timeline
} // namespace vevedstudio
