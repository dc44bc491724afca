#pragma once

// Transition tests: a GL window, two scenes filled with one colour each that
// record their lifecycle calls, and director frames until the hand-over.

#include "engine/base/Director.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/platform/view/GLView.h"
#include "engine/scene2d/drawing/DrawNode.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/transitions/TransitionScene.h"

#include "engine/scene2d/grid/gl/GridTestSupport.h"
#include "support/GLTestFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace transitiontest {

using Calls = std::vector<std::string>;

// A scene of one colour over the window that records "<name> <call>".
class RecordingScene : public veved2d::Scene {
public:
    static RecordingScene* create(const std::string& name, Calls* calls, const veved2d::Color4F& color)
    {
        auto* scene = new RecordingScene();
        scene->init();
        scene->_name = name;
        scene->_calls = calls;
        const veved2d::Size size = veved2d::Director::getInstance()->getWinSize();
        veved2d::DrawNode* fill = veved2d::DrawNode::create();
        fill->drawSolidRect(veved2d::Vec2(0, 0), veved2d::Vec2(size.width, size.height), color);
        scene->addChild(fill);
        scene->autorelease();
        return scene;
    }

    void onEnter() override
    {
        record("enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        record("enterDone");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        record("exitStart");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override
    {
        record("exit");
        Scene::onExit();
    }
    void cleanup() override
    {
        record("cleanup");
        Scene::cleanup();
    }

private:
    void record(const char* call)
    {
        if (_calls)
            _calls->push_back(_name + " " + call);
    }

    std::string _name;
    Calls* _calls = nullptr;
};

using Factory = std::function<veved2d::TransitionScene*(float, veved2d::Scene*)>;

class TransitionFixture : public testsupport::GLTestFixture {
protected:
    // The window keeps its pixels; the design size sets the director's
    // window size in points.
    void designSize(float width, float height)
    {
        view->setDesignResolutionSize(width, height, veved2d::ResolutionPolicy::EXACT_FIT);
    }

    // A red out scene running, a blue in scene ready.
    void twoScenes()
    {
        out = keep(RecordingScene::create("out", &calls, veved2d::Color4F(1, 0, 0, 1)));
        in = keep(RecordingScene::create("in", &calls, veved2d::Color4F(0, 0, 1, 1)));
        director->runWithScene(out);
        frame();
        calls.clear();
    }

    // Frames until the scene runs; false after the limit.
    bool framesUntilRunning(veved2d::Scene* scene, int limit = 600)
    {
        for (int i = 0; i < limit; ++i) {
            if (director->getRunningScene() == scene)
                return true;
            frame();
        }
        return director->getRunningScene() == scene;
    }

    // Frames are read back through a custom event, which the transition's
    // disabled dispatcher would hold back: pixel tests let it through.
    void readFramesDuringTransition() { director->getEventDispatcher()->setEnabled(true); }

    // Pixels of the last frame that match the colour.
    int countPixels(int r, int g, int b) const
    {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                n += near(pixel(x, y), r, g, b, 8) ? 1 : 0;
        return n;
    }

    Calls calls;
    RecordingScene* out = nullptr;
    RecordingScene* in = nullptr;
};

} // namespace transitiontest
