/*
 * Stores the action tag inside a retained ActionTimelineData record rather than in a field of its
 * own. Objects from create get that record in init, with tag 0; objects made by the constructor
 * alone have none until setActionTag makes it.
 */
#include "engine/editor-support/studio/components/ComExtensionData.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/timeline/ActionTimelineData.h"

namespace vevedstudio {

namespace {
const veved2d::ObjectFactory::TInfo comExtensionDataFactoryRecord("ComExtensionData",
                                                                  &ComExtensionData::createInstance);
}

const char* const ComExtensionData::COMPONENT_NAME = "ComExtensionData";

ComExtensionData* ComExtensionData::create()
{
    auto* com = new ComExtensionData();
    if (com->init()) {
        com->autorelease();
        return com;
    }
    delete com;
    return nullptr;
}

veved2d::Ref* ComExtensionData::createInstance()
{
    return create();
}

ComExtensionData::ComExtensionData()
{
    _name = COMPONENT_NAME;
}

ComExtensionData::~ComExtensionData()
{
    // Released here, where ActionTimelineData is a complete type; the header only declares it.
    _timelineData.reset();
}

bool ComExtensionData::init()
{
    // An existing record is kept, so running init again does not reset a tag already set.
    if (!_timelineData)
        _timelineData = timeline::ActionTimelineData::create(0);
    return true;
}

void ComExtensionData::setActionTag(int actionTag)
{
    // Made with the constructor alone: the record comes with the first tag.
    if (!_timelineData) {
        _timelineData = timeline::ActionTimelineData::create(actionTag);
        return;
    }
    _timelineData->setActionTag(actionTag);
}

int ComExtensionData::getActionTag() const
{
    // Without a record the answer is 0, the same as for a fresh one.
    return _timelineData ? _timelineData->getActionTag() : 0;
}

} // namespace vevedstudio
