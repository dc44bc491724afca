// The GL fixture's own checks: what a case leaves behind is reported at
// that case, and the next case finds the shared window as it was made.

#include "engine/scene2d/nodes/Scene.h"

#include "support/GLTestFixture.h"

#include <gtest/gtest-spi.h>

namespace {

using testsupport::GLTestFixture;

class SharedWindowFixture : public GLTestFixture {};

TEST_F(SharedWindowFixture, AGLErrorLeftByACaseIsReported)
{
    glEnable(0x7fff);  // not a capability: GL_INVALID_ENUM
    EXPECT_NONFATAL_FAILURE(expectNoGLError("the case"), "the case left GL errors: 0x0500");
    expectNoGLError("the check");
}

TEST_F(SharedWindowFixture, ARunningSceneLeftByACaseIsReportedAndEnded)
{
    veved2d::Scene* scene = veved2d::Scene::create();
    director->runWithScene(scene);
    frame();
    ASSERT_TRUE(scene->isRunning());
    // The next case's start finds this director still running the scene.
    scene->retain();
    EXPECT_NONFATAL_FAILURE(expectFreshDirector(director), "a running scene was left behind by an earlier case");
    EXPECT_FALSE(scene->isRunning());
    EXPECT_EQ(director->getRunningScene(), nullptr);
    scene->release();
}

// Two cases in a row: the second gets the window the first had, back in its
// made state, with a new director.
bool firstRan = false;

TEST_F(SharedWindowFixture, ACaseChangesGLStateAndTheDesignSize)
{
    firstRan = true;
    glEnable(GL_SCISSOR_TEST);
    glClearColor(1, 0, 0, 1);
    view->setDesignResolutionSize(80, 60, veved2d::ResolutionPolicy::SHOW_ALL);
}

TEST_F(SharedWindowFixture, TheNextCaseFindsThemAsMade)
{
    ASSERT_TRUE(firstRan) << "runs after ACaseChangesGLStateAndTheDesignSize";
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, kWidth);
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().height, kHeight);
    GLfloat clear[4] = {1, 1, 1, 1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.0f);
}

}  // namespace
