#pragma once

// The component every studio node carries: the node's custom property text
// and the action tag that binds it to its timelines.

#include "engine/base/Retained.h"
#include "engine/scene2d/nodes/Component.h"

#include <string>

namespace vevedstudio {

namespace timeline {
class ActionTimelineData;
}

class ComExtensionData : public veved2d::Component {
public:
    static const char* const COMPONENT_NAME;

    static ComExtensionData* create();
    static veved2d::Ref* createInstance();

    ComExtensionData();
    ~ComExtensionData() override;

    bool init() override;
    void onEnter() override {}
    void onExit() override { onRemove(); }
    void onAdd() override {}
    void onRemove() override {}

    virtual void setCustomProperty(const std::string& text) { _customProperty = text; }
    virtual std::string getCustomProperty() const { return _customProperty; }
    virtual void setActionTag(int actionTag);
    virtual int getActionTag() const;

protected:
    std::string _customProperty;
    veved2d::Retained<timeline::ActionTimelineData> _timelineData;
};

} // namespace vevedstudio
