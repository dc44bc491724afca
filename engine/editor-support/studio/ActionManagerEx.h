#pragma once

// The process-wide store of the older UI animations, and the studio version
// of the interface file last read, which the action nodes read their frames
// by.

#include "engine/base/Ref.h"

namespace vevedstudio {

class ActionManagerEx : public veved2d::Ref {
public:
    static ActionManagerEx* getInstance();
    static void destroyInstance();

    int getStudioVersionNumber() const { return _studioVersionNumber; }

private:
    ActionManagerEx() = default;
    ~ActionManagerEx() override = default;

    int _studioVersionNumber = 0;
};

} // namespace vevedstudio
