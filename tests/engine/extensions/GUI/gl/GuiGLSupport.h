#pragma once

// Extension GUI cases in the GL window: a running scene on black and four
// fingers with their own touch ids.

#include "support/Finger.h"
#include "support/GLTestFixture.h"

#include "engine/scene2d/nodes/Scene.h"

namespace guigltest {

using veved2d::Vec2;

class GuiGL : public testsupport::GLTestFixture {
protected:
    using Phase = testsupport::Finger::Phase;

    void SetUp() override
    {
        GLTestFixture::SetUp();
        renderer()->setClearColor(veved2d::Color4F(0, 0, 0, 1));
        world = veved2d::Scene::create();
        director->runWithScene(world);
        frame();
    }
    void TearDown() override
    {
        for (auto& f : fingers)
            f.lift(view, director);
        GLTestFixture::TearDown();
    }

    void touch(int i, Phase phase, const Vec2& at) { fingers[i].send(view, director, phase, at); }
    veved2d::Scene* scene() const { return world; }

    veved2d::Scene* world = nullptr;
    testsupport::Finger fingers[4] = {testsupport::Finger(1), testsupport::Finger(2), testsupport::Finger(3),
                                      testsupport::Finger(4)};
};

} // namespace guigltest
