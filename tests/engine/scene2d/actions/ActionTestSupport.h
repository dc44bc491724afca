#pragma once

// A recording interval action and a headless director fixture for the
// action tests.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/actions/Action.h"
#include "engine/scene2d/actions/ActionManager.h"
#include "support/HeadlessGLView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace veved2d {
namespace action_test {

// Appends "<name>:start", "<name>:update" and "<name>:stop" to a shared log
// and keeps the progress values it was given. Its reverse is named
// "<name>'"; a clone keeps the name and shares the values seen by all
// copies.
class RecordingAction : public ActionInterval {
public:
    static RecordingAction* create(const std::string& name, float duration, std::vector<std::string>* log)
    {
        auto* action = new RecordingAction();
        action->initWithDuration(duration);
        action->_name = name;
        action->_log = log;
        action->values = std::make_shared<std::vector<float>>();
        action->autorelease();
        return action;
    }

    void startWithTarget(Node* target) override
    {
        ActionInterval::startWithTarget(target);
        ++starts;
        _log->push_back(_name + ":start");
    }
    void update(float t) override
    {
        updates.push_back(t);
        values->push_back(t);
        _log->push_back(_name + ":update");
    }
    void stop() override
    {
        ++stops;
        _log->push_back(_name + ":stop");
        ActionInterval::stop();
    }
    RecordingAction* clone() const override
    {
        RecordingAction* copy = create(_name, _duration, _log);
        copy->values = values;
        return copy;
    }
    RecordingAction* reverse() const override { return create(_name + "'", _duration, _log); }

    const std::string& name() const { return _name; }

    std::vector<float> updates;
    std::shared_ptr<std::vector<float>> values;
    int starts = 0;
    int stops = 0;

private:
    std::string _name;
    std::vector<std::string>* _log = nullptr;
};

// A 480 x 320 window without GL and one running node; actions are stepped
// through the director's action manager with exact deltas.
class ActionTest : public ::testing::Test {
protected:
    static constexpr float kWinWidth = 480;
    static constexpr float kWinHeight = 320;

    void SetUp() override
    {
        director = Director::getInstance();
        testsupport::installHeadlessView(director, kWinWidth, kWinHeight, &record);
        manager = director->getActionManager();
        node = Node::create();
        node->retain();
        node->onEnter();
    }
    void TearDown() override
    {
        manager->removeAllActions();
        node->onExit();
        node->release();
        pool.clear();
        director->end();
        director->mainLoop();
    }

    RecordingAction* recording(const std::string& name, float duration)
    {
        return RecordingAction::create(name, duration, &log);
    }
    void tick(float dt) { manager->update(dt); }
    // Runs an action on the node through its first tick and its duration.
    void runThrough(Action* action, float duration)
    {
        node->runAction(action);
        tick(0.0f);
        tick(duration);
    }
    ssize_t running() const { return manager->getNumberOfRunningActionsInTarget(node); }

    Director* director = nullptr;
    ActionManager* manager = nullptr;
    Node* node = nullptr;
    std::vector<std::string> log;
    testsupport::ViewRecord record;
    AutoreleasePool pool;
};

} // namespace action_test
} // namespace veved2d
