/*
 * Draws a sprite of one colour through a progress timer and checks the result both in the pixels
 * of the rendered frame and in the timer's own vertex list. Points are given in the timer's unit
 * square, or as turns about its centre, and mapped to window pixels. A changed percentage rebuilds
 * the vertex list; a new midpoint waits for that rebuild, and a new type or direction drops the
 * list until then. Tests therefore configure the timer first, set the percentage next and render a
 * frame last. Null sprites, tinting and the progress actions are checked on the same timer.
 */
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/drawing/ProgressTimer.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/actions/ProgressActions.h"

#include "engine/scene2d/gl/SpriteTestSupport.h"
#include "support/GLTestFixture.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using veved2d::Color4B;
using veved2d::ProgressTimer;
using veved2d::Vec2;

// Opens the vertex list to the tests.
class TimerProbe : public ProgressTimer {
public:
    // The timer is autoreleased, so it lives on only if something retains it; the fixture's scene
    // does so through addChild.
    static TimerProbe* create(veved2d::Sprite* sprite)
    {
        auto* timer = new TimerProbe();
        timer->initWithSprite(sprite);
        timer->autorelease();
        return timer;
    }
    int count() const { return _vertexDataCount; }
    const veved2d::Pos2ColorTexVertex* vertices() const { return _vertexData; }
};

// Runs fn and returns what it printed to stdout. Captures cannot be nested, and a failed
// expectation inside fn prints to stdout too, so its text would be counted with the log.
template <class Fn>
std::string logOf(Fn fn)
{
    ::testing::internal::CaptureStdout();
    fn();
    return ::testing::internal::GetCapturedStdout();
}

constexpr int kSide = 80;
// Three different nonzero channels, so a swapped or tinted channel shows up and lit pixels cannot
// be taken for the black background.
constexpr int kR = 200, kG = 100, kB = 50;

// An 80 x 80 timer of one colour at the window's centre, over black.
class ProgressTimerGL : public testsupport::GLTestFixture {
protected:
    // Both texture colours are the same, so a pixel tells only whether the timer covers it, not
    // which part of the texture it shows.
    void SetUp() override
    {
        GLTestFixture::SetUp();
        renderer()->setClearColor(veved2d::Color4F(0, 0, 0, 1));
        auto* scene = veved2d::Scene::create();
        director->runWithScene(scene);
        const Color4B colour(kR, kG, kB, 255);
        sprite = veved2d::Sprite::createWithTexture(
            spritetest::twoColourTexture("progress-timer", kSide, kSide, colour, colour));
        timer = TimerProbe::create(sprite);
        timer->setPosition(kWidth / 2.0f, kHeight / 2.0f);
        scene->addChild(timer);
    }

    // The pixel at a point of the timer's unit square.
    Color4B at(float u, float v) const
    {
        // The square is centred, so u = 0.5 gives left + 40, the window's middle column. v grows
        // upwards, and the casts drop fractions of a pixel.
        const float left = kWidth / 2.0f - kSide / 2.0f;
        const float bottom = kHeight / 2.0f - kSide / 2.0f;
        return pixel(static_cast<int>(left + u * kSide), static_cast<int>(bottom + v * kSide));
    }

    // The pixel at a turn (clockwise from 12 o'clock) about the centre.
    Color4B atTurn(float turn, float radius = 0.375f) const
    {
        // Sine for x and cosine for y make turn 0 point up and turns grow clockwise: turn 0.25
        // gives at(0.875, 0.5), to the right of the centre. A negative turn mirrors the point to
        // the left.
        const float a = 6.2831855f * turn;
        return at(0.5f + radius * std::sin(a), 0.5f + radius * std::cos(a));
    }

    // Shows the percentage, rebuilding even when it is the stored one.
    void show(float percent)
    {
        // Setting the stored percentage again does nothing, so another value goes first: 1 on the
        // way to 0, and 0 on the way to anything else. Without this step a midpoint changed
        // between two equal percentages would not show.
        timer->setPercentage(percent == 0.0f ? 1.0f : 0.0f);
        timer->setPercentage(percent);
        frame();
    }

    veved2d::Sprite* sprite = nullptr;
    TimerProbe* timer = nullptr;
};

// Samples are placed relative to the sector's edge, so one loop serves each percentage. At 25 %
// and g = 0.5 the inside point is at turn 0.125 and the outside one at 0.25 + 0.5 * 0.75 = 0.625;
// the reversed sweep negates both.
TEST_F(ProgressTimerGL, RadialSweepsShowTheSpriteOnlyInsideTheSector)
{
    for (bool reverse : {false, true}) {
        timer->setReverseDirection(reverse);
        const float sign = reverse ? -1.0f : 1.0f;
        for (float percent : {10.0f, 25.0f, 40.0f, 60.0f, 90.0f}) {
            show(percent);
            const float swept = percent / 100.0f;
            // The fractions stay away from 0 and 1 to keep the samples off the sector's edges. The
            // closest, 0.15 of a 10 % sweep, is 0.015 of a turn, or nearly 3 pixels at a radius of
            // 30.
            for (float g : {0.15f, 0.5f, 0.85f}) {
                EXPECT_TRUE(near(atTurn(sign * g * swept), kR, kG, kB))
                    << percent << "% reverse " << reverse << " inside at " << g;
                EXPECT_TRUE(near(atTurn(sign * (swept + g * (1.0f - swept))), 0, 0, 0))
                    << percent << "% reverse " << reverse << " outside at " << g;
            }
        }
    }
    // Empty and full have no second region to sample, so they are checked apart, still with the
    // reversed direction of the last loop pass.
    show(0.0f);
    EXPECT_TRUE(near(at(0.5f, 0.9f), 0, 0, 0));
    show(100.0f);
    for (float turn : {0.0f, 0.3f, 0.6f, 0.95f})
        EXPECT_TRUE(near(atTurn(turn, 0.45f), kR, kG, kB)) << turn;
}

// The gap spans 0.05 of a turn, about 0.314 radians, so the dark sample at 0.28 radians about the
// midpoint falls inside it.
TEST_F(ProgressTimerGL, AReversedSweepAboutAnOffCentreMidpointCoversAllButItsRest)
{
    timer->setReverseDirection(true);
    timer->setMidpoint(Vec2(0.25f, 0.5f));
    show(95.0f);
    // The 5 % left uncovered lies just clockwise of 12 o'clock.
    EXPECT_TRUE(near(at(0.25f + 0.3f * std::sin(0.28f), 0.5f + 0.3f * std::cos(0.28f)), 0, 0, 0));
    // These points lie around the midpoint in different directions, most of them near a corner, so
    // a corner vertex that is lost or out of order would leave one of them black.
    for (Vec2 p : {Vec2(0.75f, 0.875f), Vec2(0.9f, 0.1f), Vec2(0.1f, 0.1f), Vec2(0.1f, 0.9f)})
        EXPECT_TRUE(near(at(p.x, p.y), kR, kG, kB)) << p.x << ", " << p.y;
}

TEST_F(ProgressTimerGL, BarsShowTheSpriteOnlyInsideTheBarOrOutsideItReversed)
{
    struct Case {
        const char* what;
        Vec2 rate, midpoint;
        float percent;
        Vec2 inside, outside;
    };
    // The midpoint is where the bar grows from and the rate picks the axes it grows along. Centred
    // at 30 %, the bar spans 0.35 to 0.65, so 0.5 and 0.55 are lit while 0.2 and 0.8 are dark.
    const Case cases[] = {
        {"grows from the left, shifted not clipped", {1, 0}, {0, 0.5f}, 50, {0.25f, 0.1f}, {0.75f, 0.5f}},
        {"full height", {1, 0}, {0, 0.5f}, 50, {0.4f, 0.9f}, {0.6f, 0.9f}},
        {"centred", {1, 0}, {0.5f, 0.5f}, 30, {0.5f, 0.5f}, {0.2f, 0.5f}},
        {"centred, right side", {1, 0}, {0.5f, 0.5f}, 30, {0.55f, 0.2f}, {0.8f, 0.5f}},
        {"grows from the bottom", {0, 1}, {0.5f, 0}, 75, {0.5f, 0.4f}, {0.5f, 0.9f}},
        {"both axes", {1, 1}, {0.5f, 0.5f}, 50, {0.5f, 0.5f}, {0.1f, 0.5f}},
    };
    timer->setType(ProgressTimer::Type::BAR);
    for (bool reverse : {false, true}) {
        timer->setReverseDirection(reverse);
        for (const Case& c : cases) {
            timer->setBarChangeRate(c.rate);
            timer->setMidpoint(c.midpoint);
            show(c.percent);
            // The reversed bar shows the complement, so the same two points swap roles.
            const Vec2& lit = reverse ? c.outside : c.inside;
            const Vec2& dark = reverse ? c.inside : c.outside;
            EXPECT_TRUE(near(at(lit.x, lit.y), kR, kG, kB)) << c.what << " reverse " << reverse;
            EXPECT_TRUE(near(at(dark.x, dark.y), 0, 0, 0)) << c.what << " reverse " << reverse;
        }
    }
}

TEST_F(ProgressTimerGL, VertexCountsFollowTheSegmentTheSweepEndsOn)
{
    struct Case {
        float percent;
        int vertices;
    };
    // The count is the midpoint, the top middle and the hit, plus one for each corner passed.
    // Corners lie at 12.5, 37.5, 62.5 and 87.5 %, so 10 % gives 3, 50 % passes two and gives 5,
    // and 90 % passes four and gives 7.
    for (const Case& c : {Case{0, 3}, Case{10, 3}, Case{25, 4}, Case{50, 5}, Case{75, 6}, Case{90, 7}, Case{100, 7}}) {
        show(c.percent);
        EXPECT_EQ(timer->count(), c.vertices) << c.percent << "%";
        EXPECT_EQ(renderer()->getDrawnVertices(), c.vertices) << c.percent << "%";
        EXPECT_EQ(renderer()->getDrawnBatches(), 1) << c.percent << "%";
    }

    // 25 %: midpoint, top middle, top-right corner, the hit on the right edge.
    show(25.0f);
    // Positions are in the sprite's own space with the origin at its bottom left. The red of 255
    // is the sprite's untinted colour, not the texture's 200.
    const veved2d::Pos2ColorTexVertex* v = timer->vertices();
    const Vec2 expected[] = {{40, 40}, {40, 80}, {80, 80}, {80, 40}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i].vertices.x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(v[i].vertices.y, expected[i].y, 1e-3) << i;
        EXPECT_EQ(v[i].colors.r, 255);
    }

    timer->setType(ProgressTimer::Type::BAR);
    show(50.0f);
    EXPECT_EQ(timer->count(), 4);
    EXPECT_EQ(renderer()->getDrawnBatches(), 1);
    // Reversed, the bar leaves a piece on either side of it: two of four vertices, each drawn on
    // its own, hence 8 vertices and 2 batches.
    timer->setReverseDirection(true);
    show(50.0f);
    EXPECT_EQ(timer->count(), 8);
    EXPECT_EQ(renderer()->getDrawnVertices(), 8);
    EXPECT_EQ(renderer()->getDrawnBatches(), 2);
}

TEST_F(ProgressTimerGL, TheListIsKeptWhileTheSweepStaysOnOneEdge)
{
    // From 13 to 37 % the hit stays between the corners at 12.5 and 37.5 %, so the count holds at
    // 4 and the list is rewritten in place. With one corner passed, the hit is at index 3.
    timer->setPercentage(13.0f);
    const veved2d::Pos2ColorTexVertex* list = timer->vertices();
    float lastY = list[3].vertices.y;
    for (float percent = 14.0f; percent <= 37.0f; percent += 1.0f) {
        timer->setPercentage(percent);
        ASSERT_EQ(timer->vertices(), list) << percent;
        ASSERT_EQ(timer->count(), 4) << percent;
        EXPECT_LT(timer->vertices()[3].vertices.y, lastY) << "the hit moves down the right edge";
        lastY = timer->vertices()[3].vertices.y;
    }
    // This passes the corner at 37.5 %, which adds a vertex. Pointers taken from vertices()
    // earlier should not be read after such a change.
    timer->setPercentage(40.0f);
    EXPECT_EQ(timer->count(), 5);
}

TEST_F(ProgressTimerGL, PercentagesAreClampedAndChangesOfKindWaitForARebuild)
{
    timer->setPercentage(150.0f);
    EXPECT_EQ(timer->getPercentage(), 100.0f);
    timer->setPercentage(-5.0f);
    EXPECT_EQ(timer->getPercentage(), 0.0f);

    // The same percentage again rebuilds nothing: the new midpoint waits.
    timer->setPercentage(30.0f);
    // Copied by value, because a rebuild may rewrite the same list and a pointer would then
    // compare the vertex with itself.
    const Vec2 hit = timer->vertices()[3].vertices;
    timer->setMidpoint(Vec2(0.0f, 0.0f));
    timer->setPercentage(30.0f);
    EXPECT_EQ(timer->vertices()[3].vertices, hit);
    EXPECT_EQ(timer->vertices()[0].vertices, Vec2(40, 40));
    // The next rebuild moves the fixed vertices too.
    timer->setPercentage(31.0f);
    EXPECT_EQ(timer->vertices()[0].vertices, Vec2(0, 0));

    // A change of type or direction drops the list, and the timer draws nothing until a new
    // percentage arrives. The step is added to 40 so that the second pass sets 41, which differs
    // from the stored value and does rebuild.
    for (int step = 0; step < 2; ++step) {
        if (step == 0)
            timer->setType(ProgressTimer::Type::BAR);
        else
            timer->setReverseDirection(true);
        EXPECT_EQ(timer->vertices(), nullptr);
        frame();
        EXPECT_EQ(renderer()->getDrawnVertices(), 0);
        EXPECT_TRUE(near(at(0.5f, 0.5f), 0, 0, 0));
        timer->setPercentage(40.0f + static_cast<float>(step));
        EXPECT_NE(timer->vertices(), nullptr);
    }

    // A new sprite rebuilds at once.
    timer->setMidpoint(Vec2(0.5f, 0.5f));
    // By now the timer is a reversed bar, so the rebuilt list has 8 vertices, without any call to
    // setPercentage.
    veved2d::Sprite* other = veved2d::Sprite::createWithTexture(sprite->getTexture());
    timer->setSprite(other);
    EXPECT_EQ(timer->getSprite(), other);
    EXPECT_EQ(timer->count(), 8);
}

TEST_F(ProgressTimerGL, NullSpritesAreRefusedWithALogLine)
{
    // One newline means one log line. The refused setSprite must also leave the old sprite in
    // place.
    std::string out = logOf([] { EXPECT_EQ(ProgressTimer::create(nullptr), nullptr); });
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    out = logOf([&] { timer->setSprite(nullptr); });
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(timer->getSprite(), sprite);
}

TEST_F(ProgressTimerGL, ColourAndOpacityAreTheSpritesAndTintTheVertices)
{
    // A full sweep first, so that a vertex list exists to be tinted. The texture's (200, 100, 50)
    // times pure green leaves (0, 100, 0). The new alpha is in the vertices at once, before a
    // frame is drawn.
    show(100.0f);
    timer->setColor(veved2d::Color3B(0, 255, 0));
    EXPECT_EQ(sprite->getColor(), veved2d::Color3B(0, 255, 0));
    EXPECT_EQ(timer->getColor(), veved2d::Color3B(0, 255, 0));
    frame();
    EXPECT_TRUE(near(at(0.5f, 0.5f), 0, kG, 0));
    timer->setOpacity(0);
    EXPECT_EQ(timer->getOpacity(), 0);
    EXPECT_EQ(timer->vertices()[0].colors.a, 0);
}

TEST_F(ProgressTimerGL, ProgressActionsDriveTheTimersPercentage)
{
    // The action starts from the timer's percentage at startWithTarget, so halfway from 40 to 100
    // is 70. It has no reverse and returns null, so callers must not chain on the result.
    timer->setPercentage(40.0f);
    auto* to = veved2d::ProgressTo::create(1.0f, 100.0f);
    to->startWithTarget(timer);
    to->update(0.5f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 70.0f);
    EXPECT_EQ(to->reverse(), nullptr);

    // Reversing swaps the ends and keeps the duration: 20 to 80 becomes 80 to 20 over the same 2
    // seconds.
    auto* back = veved2d::ProgressFromTo::create(2.0f, 20.0f, 80.0f)->reverse();
    EXPECT_FLOAT_EQ(back->getDuration(), 2.0f);
    back->startWithTarget(timer);
    back->update(0.0f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 80.0f);
    back->update(1.0f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 20.0f);

    // The clone must carry both duration and goal. The thirty frames have to add up to at least
    // 0.25 seconds, after which the finished action is no longer counted as running.
    timer->runAction(veved2d::ProgressTo::create(0.25f, 60.0f)->clone());
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_FLOAT_EQ(timer->getPercentage(), 60.0f);
    EXPECT_EQ(timer->getNumberOfRunningActions(), 0);
}

} // namespace
