/*
 * Checks a MotionStreak, which records the path of its head as points that fade with time and
 * turns them into a strip with two vertices for each point. StreakProbe opens the protected lists,
 * so most tests drive the streak by hand: step() places the head, then update() ages the points,
 * drops dead ones and appends the head if it has moved far enough. The time step is passed in, and
 * zero adds points without ageing them. The last test puts a streak in a scene and lets the frames
 * do the updates.
 */
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/drawing/MotionStreak.h"
#include "engine/scene2d/nodes/Scene.h"

#include "engine/scene2d/gl/SpriteTestSupport.h"
#include "support/GLTestFixture.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using veved2d::Color3B;
using veved2d::MotionStreak;
using veved2d::Vec2;

// Opens the point lists to the tests.
class StreakProbe : public MotionStreak {
public:
    static StreakProbe* make(float fade, float minSeg, float stroke, const Color3B& color = Color3B(255, 0, 0),
                             veved2d::Texture2D* texture = nullptr)
    {
        auto* streak = new StreakProbe();
        if (!streak->initWithFade(fade, minSeg, stroke, color, texture)) {
            delete streak;
            return nullptr;
        }
        streak->autorelease();
        return streak;
    }
    std::uint32_t capacity() const { return _maxPoints; }
    std::uint32_t count() const { return _nuPoints; }
    // Gives the square of the minimum distance, the form in which the streak stores it.
    float minimumSegment() const { return _minSeg; }
    float state(int i) const { return _pointState[i]; }
    Vec2 point(int i) const { return _pointVertexes[i]; }
    Vec2 vertex(int i) const { return _vertices[i]; }
    // A point has two RGBA colours, so bytes 0 to 3 belong to one edge vertex and 4 to 7 to the
    // other. Vertices and texture coordinates pair up likewise, at 2i and 2i + 1.
    const std::uint8_t* colours(int i) const { return _colorPointer + i * 8; }
    veved2d::Tex2F texCoord(int i) const { return _texCoords[i]; }

    // Sets the head, then one update.
    void step(float x, float y, float dt = 0.0f)
    {
        setPosition(x, y);
        update(dt);
    }
};

template <class Fn>
std::string streakLogOf(Fn fn)
{
    ::testing::internal::CaptureStdout();
    fn();
    return ::testing::internal::GetCapturedStdout();
}

int streakLogLines(const std::string& text)
{
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

class MotionStreakGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        // The capacity of a streak depends on the animation interval, so it is fixed here; the
        // expected capacities hold for 60 frames a second.
        director->setAnimationInterval(1.0f / 60.0f);
    }

    StreakProbe* streak(float fade, float minSeg, float stroke)
    {
        StreakProbe* s = StreakProbe::make(fade, minSeg, stroke);
        EXPECT_NE(s, nullptr);
        return keep(s);
    }
};

TEST_F(MotionStreakGL, CapacityAndMinimumSegmentFollowTheirInputs)
{
    struct Case {
        float fade, minSeg, stroke;
        std::uint32_t capacity;
        float squaredMinimum;
    };
    // The capacity is the fade time in frames, cut to a whole number, plus 2. One second comes out
    // just under 60 frames in floats, so 59 + 2 = 61. A minimum of -1 has one derived from the
    // stroke, here 10 / 5 = 2, stored as its square 4.
    const Case cases[] = {
        {0.5f, -1.0f, 10.0f, 31, 4.0f}, // 29.999998 frames truncated
        {1.0f, 3.0f, 10.0f, 61, 9.0f},
        {0.0f, 0.0f, 2.0f, 2, 0.0f},
    };
    for (const Case& c : cases) {
        StreakProbe* s = streak(c.fade, c.minSeg, c.stroke);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->capacity(), c.capacity) << c.fade;
        EXPECT_FLOAT_EQ(s->minimumSegment(), c.squaredMinimum) << c.fade;
        EXPECT_TRUE(s->isFastMode());
        EXPECT_EQ(s->getBlendFunc().src, 0x0302u);
        EXPECT_EQ(s->getBlendFunc().dst, 0x0303u);
    }
}

TEST_F(MotionStreakGL, BadFadesAndIntervalsFailWithOneLogLine)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Zero is a valid fade, as the test above shows, so the limit lies just below it. 1e30 is
    // finite but would ask for more points than can be counted.
    for (float fade : {-1.0f, -0.001f, nan, inf, 1e30f}) {
        MotionStreak* s = nullptr;
        const std::string log = streakLogOf([&] { s = MotionStreak::create(fade, 1, 1, Color3B(255, 255, 255), nullptr); });
        EXPECT_EQ(s, nullptr) << fade;
        EXPECT_EQ(streakLogLines(log), 1) << fade << ": " << log;
    }
    for (float interval : {0.0f, -1.0f / 60.0f}) {
        director->setAnimationInterval(interval);
        MotionStreak* s = nullptr;
        const std::string log = streakLogOf([&] { s = MotionStreak::create(1, 1, 1, Color3B(255, 255, 255), nullptr); });
        EXPECT_EQ(s, nullptr) << interval;
        EXPECT_EQ(streakLogLines(log), 1) << log;
    }
    director->setAnimationInterval(1.0f / 60.0f);
}

TEST_F(MotionStreakGL, PositionMovesTheHeadNotTheNodeAndNothingIsRecordedBefore)
{
    StreakProbe* s = streak(1, 1, 4);
    s->update(0.1f);
    s->update(0.1f);
    EXPECT_EQ(s->count(), 0u);
    EXPECT_FALSE(s->isStartingPositionInitialized());

    s->setPositionX(5);
    EXPECT_TRUE(s->isStartingPositionInitialized());
    s->setPositionY(7);
    s->setPositionZ(3);
    EXPECT_EQ(s->getPosition(), Vec2(5, 7));
    EXPECT_EQ(s->getPositionX(), 5.0f);
    EXPECT_EQ(s->getPosition3D(), veved2d::Vec3(5, 7, 3));
    // The qualified call goes past the streak's override to the node's own position. It stays at
    // the origin because the vertices already hold the head's coordinates, and a moved node would
    // shift them twice.
    EXPECT_EQ(s->veved2d::Node::getPosition(), Vec2(0, 0));
    s->update(0.1f);
    ASSERT_EQ(s->count(), 1u);
    EXPECT_EQ(s->point(0), Vec2(5, 7));

    s->setOpacity(100);
    EXPECT_EQ(s->getOpacity(), 0);
    EXPECT_FALSE(s->isOpacityModifyRGB());
}

TEST_F(MotionStreakGL, AStillHeadRecordsOnePointThatFadesOut)
{
    StreakProbe* s = streak(0.5f, 2, 4);
    s->step(10, 10, 0.1f);
    ASSERT_EQ(s->count(), 1u);
    EXPECT_EQ(s->state(0), 1.0f);
    EXPECT_EQ(s->colours(0)[3], 255);
    EXPECT_EQ(s->colours(0)[0], 255) << "the node's colour";

    // With a fade of 0.5 s, 0.1 s takes 0.2 off the state. The head has not moved, so no second
    // point joins the first.
    s->update(0.1f);
    ASSERT_EQ(s->count(), 1u);
    EXPECT_NEAR(s->state(0), 0.8f, 1e-6f);
    EXPECT_EQ(s->colours(0)[3], static_cast<std::uint8_t>(s->state(0) * 255.0f));
    EXPECT_EQ(s->colours(0)[7], s->colours(0)[3]);
    for (int i = 0; i < 3; ++i)
        s->update(0.1f);
    ASSERT_EQ(s->count(), 1u);
    EXPECT_NEAR(s->state(0), 0.2f, 1e-5f);
    // The update that drops it appends the still head as a new first point.
    s->update(0.15f);
    ASSERT_EQ(s->count(), 1u);
    EXPECT_EQ(s->state(0), 1.0f);
    EXPECT_EQ(s->colours(0)[3], 255);

    s->reset();
    EXPECT_EQ(s->count(), 0u);
    s->update(0.1f);
    EXPECT_EQ(s->count(), 1u) << "the head again after a reset";
}

TEST_F(MotionStreakGL, OldPointsAreDroppedAndTheLivingMoveDown)
{
    StreakProbe* s = streak(0.5f, 1, 4);
    s->step(0, 0, 0.0f);
    s->step(10, 0, 0.2f);
    s->step(20, 0, 0.2f);
    ASSERT_EQ(s->count(), 3u);
    // Colours the three points recorded so far. The one added by the next step is not among them,
    // and the blue must travel with its point when the list is shifted.
    s->tintWithColor(Color3B(0, 0, 255));
    s->step(30, 0, 0.2f); // the first point is 0.6 s old
    ASSERT_EQ(s->count(), 3u);
    EXPECT_EQ(s->point(0), Vec2(10, 0));
    EXPECT_EQ(s->point(2), Vec2(30, 0));
    EXPECT_NEAR(s->state(0), 0.2f, 1e-5f);
    EXPECT_EQ(s->colours(0)[2], 255) << "tinted colour moved down";
    EXPECT_EQ(s->colours(0)[0], 0);
    EXPECT_EQ(s->colours(0)[3], static_cast<std::uint8_t>(s->state(0) * 255.0f));
}

TEST_F(MotionStreakGL, TheAppendTestKeepsTheMinimumDistanceAndTheCapacity)
{
    StreakProbe* s = streak(10, 10, 4); // minimum 100 squared
    s->step(0, 0);
    s->step(9, 0);
    EXPECT_EQ(s->count(), 1u) << "81 is below the minimum";
    s->step(11, 0);
    EXPECT_EQ(s->count(), 2u);
    // A new point must be far enough from the newest and also, at twice the squared minimum, from
    // the one before it: 14 squared is 196, under 200, while 14.5 squared is 210.25.
    s->step(0, 14);
    EXPECT_EQ(s->count(), 2u) << "196 from the second-newest point is below twice the minimum";
    s->step(0, 14.5f);
    EXPECT_EQ(s->count(), 3u);

    StreakProbe* small = streak(0.05f, 0, 4); // 2.9999998 frames: 4 points
    ASSERT_EQ(small->capacity(), 4u);
    // Steps of zero time never free a place, so the last two heads are turned away and the fourth
    // point stays (30, 0).
    for (int i = 0; i < 6; ++i)
        small->step(10.0f * i, 0);
    EXPECT_EQ(small->count(), 4u);
    EXPECT_EQ(small->point(3), Vec2(30, 0)) << "no append while full";
}

TEST_F(MotionStreakGL, TextureCoordinatesRunAlongTheRibbon)
{
    StreakProbe* s = streak(10, 1, 4);
    for (int i = 0; i < 4; ++i)
        s->step(10.0f * i, 0);
    ASSERT_EQ(s->count(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s->texCoord(2 * i).u, 0.0f);
        EXPECT_EQ(s->texCoord(2 * i + 1).u, 1.0f);
        // v is the point's index over the count of 4, so it runs 0, 0.25, 0.5, 0.75 and does not
        // reach 1.
        EXPECT_FLOAT_EQ(s->texCoord(2 * i).v, 0.25f * i);
        EXPECT_FLOAT_EQ(s->texCoord(2 * i + 1).v, 0.25f * i);
    }
}

TEST_F(MotionStreakGL, TheStripHasTheStrokeWidthAndNeverTwists)
{
    for (bool fast : {true, false}) {
        StreakProbe* s = streak(10, 1, 4);
        s->setFastMode(fast);
        for (float x : {0.0f, 20.0f, 40.0f, 60.0f})
            s->step(x, 5);
        ASSERT_EQ(s->count(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(s->vertex(2 * i).x, 20.0f * i) << fast;
            // The head runs along y = 5 with a stroke of 4, so the edges lie at 3 and 7:
            // difference 4, sum 10. Which comes first is left open, but the order has to stay the
            // same along the strip, or the ribbon would cross itself.
            EXPECT_FLOAT_EQ(std::fabs(s->vertex(2 * i).y - s->vertex(2 * i + 1).y), 4.0f) << fast;
            EXPECT_FLOAT_EQ(s->vertex(2 * i).y + s->vertex(2 * i + 1).y, 10.0f) << fast;
            EXPECT_EQ(s->vertex(2 * i).y, s->vertex(0).y) << fast << " point " << i << " on the same side";
        }
    }

    // A right angle: the corner's offset is along the bisector.
    StreakProbe* corner = streak(10, 1, 4);
    corner->setFastMode(false);
    for (Vec2 p : {Vec2(0, 0), Vec2(20, 0), Vec2(20, 20)})
        corner->step(p.x, p.y);
    const Vec2 a = corner->vertex(2), b = corner->vertex(3);
    // Half the stroke is 2, and along a 45 degree bisector that is the square root of 2 on each
    // axis. The product of the two offsets is -2 whichever side the vertex lies on.
    const float d = std::sqrt(2.0f);
    EXPECT_NEAR(std::fabs(a.x - 20.0f), d, 1e-5f);
    EXPECT_NEAR(std::fabs(a.y), d, 1e-5f);
    EXPECT_NEAR(a.x + b.x, 40.0f, 1e-5f);
    EXPECT_NEAR((a.x - 20.0f) * a.y, -2.0f, 1e-5f) << "on the bisector (-1, 1)";
}

TEST_F(MotionStreakGL, RepeatedPointsGiveNoWidthAndNoNaN)
{
    for (bool fast : {true, false}) {
        StreakProbe* s = streak(10, 0, 4); // no minimum: the still head repeats
        s->setFastMode(fast);
        for (int i = 0; i < 3; ++i)
            s->step(7, 3);
        ASSERT_EQ(s->count(), 3u);
        // A repeated point has no direction to widen across, so both its vertices fall on the
        // point itself.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(s->vertex(i), Vec2(7, 3)) << fast << " vertex " << i;
        s->step(17, 3);
        for (int i = 0; i < 8; ++i)
            EXPECT_FALSE(std::isnan(s->vertex(i).x) || std::isnan(s->vertex(i).y)) << fast << " vertex " << i;
    }
}

TEST_F(MotionStreakGL, TheRibbonDrawsOneStripOfTwoVerticesPerPoint)
{
    renderer()->setClearColor(veved2d::Color4F(0, 0, 0, 1));
    auto* scene = veved2d::Scene::create();
    director->runWithScene(scene);
    const veved2d::Color4B white(255, 255, 255, 255);
    // The fade of 1000 s keeps the points almost opaque over these few frames, and the white
    // texture leaves the red unchanged.
    auto* s = StreakProbe::make(1000, 1, 10, Color3B(255, 0, 0),
                                spritetest::twoColourTexture("streak-white", 8, 8, white, white));
    ASSERT_NE(s, nullptr);
    scene->addChild(s);
    frame();
    EXPECT_EQ(renderer()->getDrawnBatches(), 0) << "nothing before a position";
    s->setPosition(20, 60);
    frame();
    EXPECT_EQ(renderer()->getDrawnBatches(), 0) << "one point draws nothing";
    for (float x : {60.0f, 100.0f, 140.0f}) {
        s->setPosition(x, 60);
        frame();
    }
    ASSERT_EQ(s->count(), 4u);
    frame();
    EXPECT_EQ(renderer()->getDrawnBatches(), 1);
    EXPECT_EQ(renderer()->getDrawnVertices(), 8);
    // The strip spans x from 20 to 140 and y from 55 to 65, so the first two probes lie in it, the
    // third above it and the fourth before its start.
    EXPECT_TRUE(near(pixel(80, 60), 255, 0, 0));
    EXPECT_TRUE(near(pixel(40, 62), 255, 0, 0));
    EXPECT_TRUE(near(pixel(80, 75), 0, 0, 0));
    EXPECT_TRUE(near(pixel(10, 60), 0, 0, 0));
}

} // namespace
