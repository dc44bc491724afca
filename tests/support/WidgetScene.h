#pragma once

// Widget tests: a running scene in a headless view of kWidth x kHeight
// points (one point a pixel), frames on the test clock, and one finger that
// touches world points through the view, so the director's dispatcher walks
// the scene's cameras and sets the visiting camera. The director is purged
// when the fixture goes.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/math/Vec2.h"
#include "engine/platform/view/GLView.h"
#include "engine/scene2d/nodes/Scene.h"

#include "support/Finger.h"
#include "support/HeadlessGLView.h"
#include "support/TestClock.h"


#include <cstdint>

namespace testsupport {

class WidgetScene {
public:
    static constexpr float kWidth = 480;
    static constexpr float kHeight = 320;

    WidgetScene()
    {
        director = veved2d::Director::getInstance();
        installHeadlessView(director, kWidth, kHeight, &record);
        director->startAnimation();
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
        frame();
    }
    ~WidgetScene()
    {
        finger.lift(view(), director);
        if (veved2d::AutoreleasePool* pool = veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool())
            pool->clear();
        director->end();
        director->mainLoop();
    }

    WidgetScene(const WidgetScene&) = delete;
    WidgetScene& operator=(const WidgetScene&) = delete;

    // One director frame, microseconds later on the test clock.
    void frame(int64_t microseconds = 16667)
    {
        clock.advanceMicroseconds(microseconds);
        director->mainLoop();
    }

    // The finger at a world (GL) point.
    void begin(const veved2d::Vec2& world) { send(Phase::Begin, world); }
    void move(const veved2d::Vec2& world) { send(Phase::Move, world); }
    void end(const veved2d::Vec2& world) { send(Phase::End, world); }
    void cancel(const veved2d::Vec2& world) { send(Phase::Cancel, world); }
    void tap(const veved2d::Vec2& world)
    {
        begin(world);
        end(world);
    }

    veved2d::GLView* view() const { return director->getOpenGLView(); }

    TestClock clock;
    ViewRecord record;
    veved2d::Director* director = nullptr;
    veved2d::Scene* scene = nullptr;

private:
    using Phase = Finger::Phase;
    void send(Phase phase, const veved2d::Vec2& world) { finger.send(view(), director, phase, world); }

    Finger finger;
};

} // namespace testsupport
