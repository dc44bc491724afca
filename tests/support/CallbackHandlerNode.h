#pragma once

// A node that hands out widget callbacks to the scene loader: the click
// callback "go" (counting its clicks), and a note of every name asked for.

#include "engine/editor-support/studio/loader/CSLoader.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/ui/widget/Widget.h"

#include <string>
#include <vector>

namespace testsupport {

class CallbackHandlerNode : public veved2d::Node, public vevedstudio::WidgetCallBackHandlerProtocol {
public:
    static CallbackHandlerNode* create()
    {
        auto* n = new CallbackHandlerNode();
        n->init();
        n->autorelease();
        return n;
    }
    veved2d::ui::Widget::ccWidgetClickCallback clickCallbackFor(const std::string& name) override
    {
        asked.push_back(name);
        if (name != "go")
            return nullptr;
        return [this](veved2d::Ref*) { ++clicks; };
    }

    int clicks = 0;
    std::vector<std::string> asked;
};

} // namespace testsupport
