/*
 * Checks how a motion streak records, ages and draws its trail. A probe subclass opens the
 * streak's arrays, and its step() moves the head and runs one update, so a test chooses both the
 * path and the time that passes. An update first ages the points already there and drops the
 * expired ones, then may add a point at the head, and the expected numbers below depend on that
 * order. Most cases read the arrays straight after a step; the last two draw, one through whole
 * frames and one by calling the draw function directly.
 */
#include "engine/base/math/Mat4.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene3d/nodes/MotionStreak3D.h"

#include "support/GLTestFixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

using testsupport::GLCallCounter::count;
using veved2d::Color3B;
using veved2d::MotionStreak3D;
using veved2d::Vec2;
using veved2d::Vec3;

// Opens the arrays to the tests.
class StreakProbe : public MotionStreak3D {
public:
    // The result is autoreleased, so callers never delete it; a test that runs frames must have it
    // owned elsewhere, by a scene for example.
    static StreakProbe* make(float fade, float minSeg, float stroke, const Color3B& color)
    {
        auto* streak = new StreakProbe();
        // The cast picks the overload that takes a texture over the one that takes a file name.
        if (!streak->initWithFade(fade, minSeg, stroke, color, static_cast<veved2d::Texture2D*>(nullptr))) {
            delete streak;
            return nullptr;
        }
        streak->autorelease();
        return streak;
    }
    unsigned capacity() const { return _maxPoints; }
    unsigned points() const { return _pointCount; }
    float minSegSquared() const { return _minSegSquared; }
    float fadeDelta() const { return _fadeDelta; }
    const Vec3& position(unsigned i) const { return _pointPositions[i]; }
    float state(unsigned i) const { return _pointStates[i]; }
    // Point i owns entries 2i and 2i + 1 here and in the colours and texture coordinates, so these
    // three take a vertex index, while position and state take a point index.
    const Vec3& vertex(unsigned i) const { return _vertices[i]; }
    const veved2d::Color4B& color(unsigned i) const { return _colors[i]; }
    const veved2d::Tex2F& texCoord(unsigned i) const { return _texCoords[i]; }
    // Bypasses the renderer's queue, so the GL state the draw leaves behind can be queried right
    // after the call.
    void drawNow() { onDraw(veved2d::Mat4::IDENTITY, 0); }

    // Moves the head and runs one update.
    void step(const Vec3& head, float delta)
    {
        // The head moves before the update so that this update already samples it. With a delta of
        // 0 a step can add a point without ageing the others.
        setPosition3D(head);
        update(delta);
    }
};

// Returns what fn prints to stdout. Calls must not nest, since googletest allows one stdout
// capture at a time.
template <class Fn>
std::string logOf(Fn fn)
{
    ::testing::internal::CaptureStdout();
    fn();
    return ::testing::internal::GetCapturedStdout();
}

void expectVec(const Vec3& actual, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
    EXPECT_FLOAT_EQ(actual.z, z);
}

using MotionStreak3DGL = testsupport::GLTestFixture;

TEST_F(MotionStreak3DGL, CapacityMinimumSegmentAndFadeFromInit)
{
    // The capacities fit 60 points per second of fade plus 2: 0.5 gives 32, 1 gives 62, 2 gives
    // 122, and 0 still leaves room for 2. The segment of -1 expects 4, the square of a fifth of
    // the stroke 10.
    struct Case {
        float fade, minSeg, stroke;
        unsigned capacity;
        float minSegSquared;
    } cases[] = {
        {0.5f, 3.0f, 10.0f, 32, 9.0f},
        {1.0f, -1.0f, 10.0f, 62, 4.0f},
        {2.0f, 0.0f, 1.0f, 122, 0.0f},
        {0.0f, 1.0f, 1.0f, 2, 1.0f},
    };
    for (const auto& c : cases) {
        auto* streak = StreakProbe::make(c.fade, c.minSeg, c.stroke, Color3B(1, 2, 3));
        ASSERT_NE(streak, nullptr);
        EXPECT_EQ(streak->capacity(), c.capacity) << c.fade;
        EXPECT_FLOAT_EQ(streak->minSegSquared(), c.minSegSquared) << c.fade;
        EXPECT_EQ(streak->points(), 0u);
        EXPECT_FALSE(streak->isStartingPositionInitialized());
        EXPECT_EQ(streak->getBlendFunc().src, static_cast<uint32_t>(GL_SRC_ALPHA));
        EXPECT_EQ(streak->getBlendFunc().dst, static_cast<uint32_t>(GL_ONE_MINUS_SRC_ALPHA));
        EXPECT_EQ(streak->getTexture(), nullptr);
    }
    // The fade delta is the share of life lost per second: 1 / 0.25 = 4.
    EXPECT_FLOAT_EQ(StreakProbe::make(0.25f, 1, 1, Color3B())->fadeDelta(), 4.0f);
}

TEST_F(MotionStreak3DGL, BadFadeFailsWithOneLogLine)
{
    // 1e30 is finite, but at 60 points per second its capacity would be far beyond an unsigned.
    for (float fade : {-1.0f, std::nanf(""), std::numeric_limits<float>::infinity(), 1e30f}) {
        MotionStreak3D* streak = nullptr;
        const std::string log = logOf([&] {
            streak = MotionStreak3D::create(fade, 1, 1, Color3B(), static_cast<veved2d::Texture2D*>(nullptr));
        });
        EXPECT_EQ(streak, nullptr) << fade;
        // rfind with start 0 can match only at the beginning, so this is a prefix test.
        EXPECT_EQ(log.rfind("MotionStreak3D::initWithFade", 0), 0u) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
}

TEST_F(MotionStreak3DGL, SecondInitReplacesArraysAndDropsPoints)
{
    auto* streak = StreakProbe::make(1.0f, 1, 2, Color3B(9, 9, 9));
    streak->step(Vec3(0, 0, 0), 0);
    streak->step(Vec3(5, 0, 0), 0);
    ASSERT_EQ(streak->points(), 2u);
    // The fade drops from 1 to 0.5, so the capacity must go from 62 to 32 and not keep the larger
    // arrays' size.
    ASSERT_TRUE(streak->initWithFade(0.5f, 1, 2, Color3B(9, 9, 9), static_cast<veved2d::Texture2D*>(nullptr)));
    EXPECT_EQ(streak->capacity(), 32u);
    EXPECT_EQ(streak->points(), 0u);
    EXPECT_FALSE(streak->isStartingPositionInitialized());
    // A missing texture file leaves the streak without a texture.
    EXPECT_TRUE(streak->initWithFade(1, 1, 1, Color3B(), std::string("no-such-streak.png")));
    EXPECT_EQ(streak->getTexture(), nullptr);
}

TEST_F(MotionStreak3DGL, NothingHappensBeforeTheFirstPosition)
{
    auto* streak = StreakProbe::make(1.0f, 1, 2, Color3B());
    streak->update(0.5f);
    EXPECT_EQ(streak->points(), 0u);
    // Setting the flag by hand lets the update sample the head although no position was given,
    // hence a point at the origin.
    streak->setStartingPositionInitialized(true);
    streak->update(0.0f);
    EXPECT_EQ(streak->points(), 1u);
    expectVec(streak->position(0), 0, 0, 0);
}

TEST_F(MotionStreak3DGL, PointVerticesColoursAndTextureCoordinates)
{
    auto* streak = StreakProbe::make(1.0f, 1, 4, Color3B(10, 20, 30));
    streak->step(Vec3(1, 2, 3), 0);
    ASSERT_EQ(streak->points(), 1u);
    EXPECT_FLOAT_EQ(streak->state(0), 1.0f);
    // Half the stroke of 4 goes to either side along the default axis, y: 2 + 2 = 4 and 2 - 2 = 0.
    expectVec(streak->vertex(0), 1, 4, 3);
    expectVec(streak->vertex(1), 1, 0, 3);
    for (unsigned v : {0u, 1u}) {
        EXPECT_EQ(streak->color(v), veved2d::Color4B(10, 20, 30, 255));
    }
    EXPECT_FLOAT_EQ(streak->texCoord(0).u, 0.0f);
    EXPECT_FLOAT_EQ(streak->texCoord(1).u, 1.0f);

    // The sweep axis spreads the next point.
    streak->setSweepAxis(Vec3(0, 0, 1));
    streak->step(Vec3(11, 2, 3), 0);
    ASSERT_EQ(streak->points(), 2u);
    expectVec(streak->vertex(2), 11, 2, 5);
    expectVec(streak->vertex(3), 11, 2, 1);
    for (unsigned v = 0; v < 4; ++v) {
        EXPECT_FLOAT_EQ(streak->texCoord(v).u, v % 2 ? 1.0f : 0.0f) << v;
        // v is the point's index over the point count, so the second of two points gets 1 / 2.
        EXPECT_FLOAT_EQ(streak->texCoord(v).v, v < 2 ? 0.0f : 0.5f) << v;
    }
}

TEST_F(MotionStreak3DGL, BothDistanceRulesDecideOnANewPoint)
{
    // Minimum segment 2: 4 from the last point, 8 from the one before it.
    auto* streak = StreakProbe::make(1.0f, 2, 1, Color3B());
    // The rules compare squared distances, so the 4 and 8 above are squares: 1.9 gives 3.61 and
    // fails, 2 gives 4 and passes. With one point so far, only the first rule applies.
    streak->step(Vec3(0, 0, 0), 0);
    streak->step(Vec3(1.9f, 0, 0), 0);
    EXPECT_EQ(streak->points(), 1u) << "closer than the minimum segment";
    streak->step(Vec3(2, 0, 0), 0);
    EXPECT_EQ(streak->points(), 2u) << "exactly the minimum segment";
    // Squared, this is 8 from (2, 0, 0), which is enough, but only 4 from (0, 0, 0), where 8 is
    // needed.
    streak->step(Vec3(0, 2, 0), 0);
    EXPECT_EQ(streak->points(), 2u) << "far from the last, near the last-but-one";
    // Now 13 from the last point and 9 from the one before, so both rules hold.
    streak->step(Vec3(0, 3, 0), 0);
    EXPECT_EQ(streak->points(), 3u);
    expectVec(streak->position(2), 0, 3, 0);
}

TEST_F(MotionStreak3DGL, FadingRemovesAndCompacts)
{
    auto* streak = StreakProbe::make(1.0f, 1, 2, Color3B(50, 60, 70));
    streak->step(Vec3(0, 0, 0), 0);
    // Only the first point ages by the half second; the new one is added afterwards with full
    // alpha. 0.5 * 255 = 127.5 is cut to 127.
    streak->step(Vec3(10, 0, 0), 0.5f);
    ASSERT_EQ(streak->points(), 2u);
    EXPECT_FLOAT_EQ(streak->state(0), 0.5f);
    EXPECT_EQ(streak->color(0).a, 127);
    EXPECT_EQ(streak->color(1).a, 127);
    EXPECT_EQ(streak->color(2).a, 255);

    // The first point reaches exactly 0 and goes; the second moves down.
    streak->tintWithColor(Color3B(1, 2, 3));
    // The count stays 2 because one point goes and one arrives: the states 0.5 and 1 become 0 and
    // 0.5, then the head is added.
    streak->step(Vec3(20, 0, 0), 0.5f);
    ASSERT_EQ(streak->points(), 2u);
    expectVec(streak->position(0), 10, 0, 0);
    expectVec(streak->vertex(0), 10, 1, 0);
    expectVec(streak->vertex(1), 10, -1, 0);
    EXPECT_FLOAT_EQ(streak->state(0), 0.5f);
    EXPECT_EQ(streak->color(0), veved2d::Color4B(1, 2, 3, 127));
    EXPECT_EQ(streak->color(1), veved2d::Color4B(1, 2, 3, 127));
    expectVec(streak->position(1), 20, 0, 0);
    EXPECT_EQ(streak->color(3), veved2d::Color4B(1, 2, 3, 255));

    // A still head: the streak shrinks to one point, then re-gains none.
    streak->update(0.5f);
    // The point at 10 falls from 0.5 to 0 and goes, the one at 20 is left with 0.5, and the head
    // on top of it is too near to add another.
    EXPECT_EQ(streak->points(), 1u);
    expectVec(streak->position(0), 20, 0, 0);
    streak->reset();
    EXPECT_EQ(streak->points(), 0u);
    // reset drops the points but not the starting flag, so the next update records the head again.
    streak->update(0);
    EXPECT_EQ(streak->points(), 1u);
}

// A fade of 0 over a frame of no time ages nothing; the next frame that
// takes time drops every point.
TEST_F(MotionStreak3DGL, ZeroFadeOverAFrameOfNoTimeLeavesNoNaNPoints)
{
    // With a fade of 0 the loss per second is infinite, and infinity times a delta of 0 is NaN, a
    // state that would never compare as expired.
    auto* streak = StreakProbe::make(0.0f, 1, 2, Color3B());
    ASSERT_NE(streak, nullptr);
    streak->step(Vec3(0, 0, 0), 0);
    streak->step(Vec3(10, 0, 0), 0);
    ASSERT_EQ(streak->points(), 2u);
    // An exact comparison also rules out NaN, which equals nothing.
    EXPECT_EQ(streak->state(0), 1.0f);
    EXPECT_EQ(streak->color(0).a, 255);
    // The capacity is 2, so both old points must go before the head finds room.
    streak->step(Vec3(20, 0, 0), 1.0f / 60.0f);
    ASSERT_EQ(streak->points(), 1u);
    expectVec(streak->position(0), 20, 0, 0);
}

TEST_F(MotionStreak3DGL, TintKeepsAlphas)
{
    auto* streak = StreakProbe::make(1.0f, 1, 2, Color3B(50, 60, 70));
    streak->step(Vec3(0, 0, 0), 0);
    // The first point keeps 0.75 of its life, and 0.75 * 255 = 191.25 is cut to 191. The tint must
    // change the colour and leave that alpha alone.
    streak->step(Vec3(5, 0, 0), 0.25f);
    streak->tintWithColor(Color3B(200, 100, 0));
    EXPECT_EQ(streak->color(0), veved2d::Color4B(200, 100, 0, 191));
    EXPECT_EQ(streak->color(1), veved2d::Color4B(200, 100, 0, 191));
    EXPECT_EQ(streak->color(2), veved2d::Color4B(200, 100, 0, 255));
    EXPECT_EQ(streak->getDisplayedColor(), Color3B(200, 100, 0));
}

TEST_F(MotionStreak3DGL, FullArraysAddNothingUntilPointsFade)
{
    auto* streak = StreakProbe::make(1.0f, 1, 2, Color3B());
    for (int i = 0; i < 70; ++i)
        streak->step(Vec3(static_cast<float>(i) * 10.0f, 0, 0), 0);
    EXPECT_EQ(streak->points(), 62u);
    // Steps 0 to 61 fill the 62 places and the last eight add nothing, so the final point is at 61
    // * 10, and its first vertex is 2 * 61 = 122.
    expectVec(streak->position(61), 610, 0, 0);
    EXPECT_FLOAT_EQ(streak->texCoord(122).v, 61.0f / 62.0f);
    // Two seconds outlast the fade of 1, so all 62 points go and the head is added in the same
    // update.
    streak->step(Vec3(5000, 0, 0), 2.0f);
    EXPECT_EQ(streak->points(), 1u);
    expectVec(streak->position(0), 5000, 0, 0);
}

TEST_F(MotionStreak3DGL, PositionOverridesMoveTheHeadOnly)
{
    auto* streak = StreakProbe::make(1.0f, 1, 2, Color3B());
    streak->setPosition3D(Vec3(1, 2, 3));
    streak->setPosition(4.0f, 5.0f);
    streak->update(0);
    // Setting x and y alone keeps the head's z of 3, which shows in the recorded point, while
    // getPosition3D reports a z of 0.
    expectVec(streak->position(0), 4, 5, 3);
    expectVec(streak->getPosition3D(), 4, 5, 0);
    EXPECT_EQ(streak->getPosition(), Vec2(4, 5));
    float x = 0, y = 0;
    streak->getPosition(&x, &y);
    EXPECT_EQ(x, 4.0f);
    EXPECT_EQ(y, 5.0f);

    streak->setPosition(Vec2(7, 8));
    streak->setPositionX(9);
    streak->update(0);
    expectVec(streak->position(1), 9, 8, 0);
    streak->setPositionY(-1);
    EXPECT_EQ(streak->getPositionX(), 9.0f);
    EXPECT_EQ(streak->getPositionY(), -1.0f);

    // The node stays at its parent's origin; rotation and opacity are ignored.
    streak->setRotation3D(Vec3(10, 20, 30));
    streak->setOpacity(10);
    const veved2d::Mat4 toParent = streak->getNodeToParentTransform();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(toParent.m[i], veved2d::Mat4::IDENTITY.m[i]) << i;
    EXPECT_EQ(streak->getOpacity(), 0);
    EXPECT_FALSE(streak->isOpacityModifyRGB());
}

TEST_F(MotionStreak3DGL, DrawsOneStripOfTwoVerticesPerPoint)
{
    auto* scene = veved2d::Scene::create();
    director->runWithScene(scene);
    frame();
    // A single point has just two vertices, too few for a triangle, so no draw call is expected
    // for it.
    for (unsigned n : {1u, 2u, 5u}) {
        // A long fade and a still head: the frame's update changes no count.
        auto* streak = StreakProbe::make(100.0f, 1, 4, Color3B(255, 255, 255));
        for (unsigned i = 0; i < n; ++i)
            streak->step(Vec3(40.0f + 10.0f * static_cast<float>(i), 60, 0), 0);
        ASSERT_EQ(streak->points(), n);
        // The scene now owns the streak, which is still read after the frame.
        scene->addChild(streak);
        testsupport::GLCallCounter::reset();
        frame();
        EXPECT_EQ(streak->points(), n);
        EXPECT_EQ(count("glDrawArrays"), n > 1 ? 1 : 0) << n;
        if (n > 1) {
            EXPECT_EQ(renderer()->getDrawnVertices(), static_cast<ssize_t>(2 * n)) << n;
            EXPECT_EQ(renderer()->getDrawnBatches(), 1) << n;
        }
        // Otherwise the next pass would count this streak's draw call as well.
        scene->removeChild(streak);
    }
}

TEST_F(MotionStreak3DGL, DrawWithoutTextureUsesClientArraysAndTextureZero)
{
    auto* streak = keep(StreakProbe::make(1.0f, 1, 4, Color3B()));
    streak->step(Vec3(0, 0, 0), 0);
    streak->step(Vec3(10, 0, 0), 0);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    // With a buffer bound, GL would read client array pointers as offsets into it, so the draw has
    // to unbind this one first.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    streak->drawNow();
    // Starting from -1 keeps a query that wrote nothing from passing as 0.
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    GLint texture = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    EXPECT_EQ(texture, 0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteBuffers(1, &buffer);
}

} // namespace
