/*
 * Checks the immediate drawing functions, which issue their GL calls at once instead of filling a
 * node's buffers. A test hands drawFrame() a body; PrimitiveCanvas queues a custom command for it,
 * and the renderer runs the body in mid-frame with the model-view matrix set. Pixels are read
 * after the frame, while uniforms and most counters are read inside the body between calls and
 * compared afterwards. The drawing module keeps its colour, point size and program from call to
 * call and from test to test, so a value one test leaves behind is what the next one starts with.
 */
#include "engine/base/legacy/DeprecatedDraw.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/drawing/DrawPrimitives.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/actions/SplineActions.h"

#include "support/GLTestFixture.h"
#include "support/LogCapture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using veved2d::Color4F;
using veved2d::Director;
using veved2d::Vec2;
namespace DP = veved2d::DrawPrimitives;

// Runs its body inside its own custom command, with the node's transform
// on the director's model-view stack, as immediate drawing must.
class PrimitiveCanvas : public veved2d::Node {
public:
    // The command's function keeps a bare pointer to the canvas. The command is a member and goes
    // with it, but the canvas has to stay alive until the renderer has run its queue; drawFrame()
    // sees to that by leaving it in the scene for the whole frame.
    static PrimitiveCanvas* create(std::function<void()> body)
    {
        auto* canvas = new PrimitiveCanvas();
        canvas->init();
        canvas->_body = std::move(body);
        canvas->_command.func = [canvas]() { canvas->run(); };
        canvas->autorelease();
        return canvas;
    }

    void draw(veved2d::Renderer* renderer, const veved2d::Mat4& transform, std::uint32_t flags) override
    {
        // run() is called later, when the renderer works through its queue, so the matrix is
        // copied here for it. The command is queued by address, which is why it is a member and
        // not a local.
        _transform = transform;
        _command.init(_globalZOrder, transform, flags);
        renderer->addCommand(&_command);
    }

private:
    // Loads the node's matrix on a pushed level and pops it afterwards, so whatever is drawn next
    // finds the stack as it was.
    void run()
    {
        auto* director = Director::getInstance();
        director->pushMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        director->loadMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _transform);
        if (_body)
            _body();
        director->popMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    }

    std::function<void()> _body;
    veved2d::CustomCommand _command;
    veved2d::Mat4 _transform;
};

class DrawPrimitivesGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        renderer()->setClearColor(Color4F(0, 0, 0, 1));
        director->runWithScene(veved2d::Scene::create());
        // drawFrame() adds its canvas to the running scene, so a frame is run here first to let
        // the director take the scene up.
        frame();
    }

    // One frame in which the body draws.
    void drawFrame(std::function<void()> body)
    {
        // The body may capture locals of the test by reference, as it runs inside frame() and has
        // finished before this returns. The canvas is taken out again so that later frames do not
        // repeat the body.
        auto* canvas = PrimitiveCanvas::create(std::move(body));
        director->getRunningScene()->addChild(canvas);
        frame();
        canvas->removeFromParent();
    }

    static veved2d::GLProgram* program()
    {
        return veved2d::GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor");
    }

    // The program's current value of a float uniform (1 or 4 components).
    static std::vector<float> uniform(const char* name, int components)
    {
        // glGetUniformfv writes as many floats as the uniform has and is told no size, so the
        // buffer has room for four and is cut down afterwards. The -1 fill shows up in a
        // comparison if GL writes nothing.
        std::vector<float> values(4, -1.0f);
        glGetUniformfv(program()->getProgram(), program()->getUniformLocation(name), values.data());
        values.resize(components);
        return values;
    }
};

// First in the file: the module state is still the initial one.
TEST_F(DrawPrimitivesGL, ShapesAreOpaqueWhiteBeforeAnyColourIsSet)
{
    std::vector<float> colour;
    drawFrame([&]() {
        DP::drawSolidCircle(Vec2(40, 60), 20, 0, 32);
        colour = uniform("u_color", 4);
    });
    EXPECT_TRUE(near(pixel(40, 60), 255, 255, 255));
    EXPECT_EQ(colour, (std::vector<float>{1, 1, 1, 1}));
    EXPECT_TRUE(near(pixel(70, 60), 0, 0, 0));
}

TEST_F(DrawPrimitivesGL, ShapesDrawTheirPixelsInTheModuleColour)
{
    const Vec2 triangle[3] = {Vec2(100, 10), Vec2(150, 10), Vec2(125, 40)};
    // Coordinates ending in .5 go through pixel centres, so the line at y = 100.5 lights row 100
    // and not a neighbour. The control points of the Bezier and of the spline lie on horizontal
    // lines, so the curves are straight and the rows to look at are known.
    drawFrame([&]() {
        DP::drawColor4F(0, 1, 0, 1);
        DP::drawLine(Vec2(5, 100.5f), Vec2(155, 100.5f));
        DP::drawRect(Vec2(10.5f, 10.5f), Vec2(50.5f, 40.5f));
        // The polygon's red is an argument and must not stick: the Bezier drawn after it is
        // expected in green.
        DP::drawSolidPoly(triangle, 3, Color4F(1, 0, 0, 1));
        DP::drawQuadBezier(Vec2(5, 80.5f), Vec2(80, 80.5f), Vec2(155, 80.5f), 16);
        auto* spline = veved2d::PointArray::createWithCapacity(3);
        for (float x : {10.0f, 80.0f, 150.0f})
            spline->addPoint(Vec2(x, 110.5f));
        DP::drawCatmullRom(spline, 24);
        // At size 5 the point at (80.5, 60.5) spans 78 to 83 across and 58 to 63 up, so pixel (82,
        // 62) is lit and (85, 60) is not.
        DP::setPointSize(5);
        DP::drawPoint(Vec2(80.5f, 60.5f));
        DP::setPointSize(1);
    });
    EXPECT_TRUE(near(pixel(80, 100), 0, 255, 0)) << "line";
    EXPECT_TRUE(near(pixel(30, 10), 0, 255, 0)) << "rect bottom";
    EXPECT_TRUE(near(pixel(50, 25), 0, 255, 0)) << "rect right";
    EXPECT_TRUE(near(pixel(30, 25), 0, 0, 0)) << "rect inside stays empty";
    EXPECT_TRUE(near(pixel(125, 20), 255, 0, 0)) << "solid polygon in its own colour";
    EXPECT_TRUE(near(pixel(40, 80), 0, 255, 0)) << "quadratic Bezier";
    EXPECT_TRUE(near(pixel(80, 110), 0, 255, 0)) << "spline through its middle point";
    EXPECT_TRUE(near(pixel(80, 60), 0, 255, 0)) << "point";
    EXPECT_TRUE(near(pixel(82, 62), 0, 255, 0)) << "point of size 5";
    EXPECT_TRUE(near(pixel(85, 60), 0, 0, 0));
}

TEST_F(DrawPrimitivesGL, SolidShapesKeepTheModuleColourAndBytesAreScaled)
{
    std::vector<float> afterRect, afterBytes;
    drawFrame([&]() {
        DP::drawColor4F(0, 1, 0, 1);
        DP::drawSolidRect(Vec2(10, 10), Vec2(40, 40), Color4F(0, 0, 1, 1));
        // This circle has no colour of its own, so it shows whether the rectangle's blue replaced
        // the module's green.
        DP::drawSolidCircle(Vec2(100, 60), 15, 0, 24);
        afterRect = uniform("u_color", 4);
        DP::drawColor4B(255, 0, 0, 128);
        // The colour is read back from the program, so a shape is drawn first to have the new
        // value sent there. An alpha byte of 128 becomes 128 / 255 = 0.50196.
        DP::drawLine(Vec2(0, 0), Vec2(1, 1));
        afterBytes = uniform("u_color", 4);
    });
    EXPECT_TRUE(near(pixel(25, 25), 0, 0, 255));
    EXPECT_TRUE(near(pixel(100, 60), 0, 255, 0));
    EXPECT_EQ(afterRect, (std::vector<float>{0, 1, 0, 1}));
    ASSERT_EQ(afterBytes.size(), 4u);
    EXPECT_FLOAT_EQ(afterBytes[0], 1.0f);
    EXPECT_FLOAT_EQ(afterBytes[1], 0.0f);
    EXPECT_NEAR(afterBytes[3], 0.50196f, 1e-5f);
    // The module's state outlives the test, and a later one expects a white circle without setting
    // a colour.
    DP::drawColor4F(1, 1, 1, 1);
}

TEST_F(DrawPrimitivesGL, PointSizeIsScaledByTheContentScaleFactor)
{
    // The factor is 2 only while the size is set. Reading 3 x 2 = 6 after it went back to 1 shows
    // that the scaling happens in setPointSize(), not at the drawing call.
    director->setContentScaleFactor(2.0f);
    DP::setPointSize(3);
    director->setContentScaleFactor(1.0f);
    std::vector<float> size;
    drawFrame([&]() {
        DP::drawPoint(Vec2(10, 10));
        size = uniform("u_pointSize", 1);
    });
    EXPECT_EQ(size, std::vector<float>{6.0f});
    DP::setPointSize(1);
}

TEST_F(DrawPrimitivesGL, EachCallCountsOneBatchAndItsVerticesAndEmptyCallsDrawNothing)
{
    const Vec2 points[4] = {Vec2(1, 1), Vec2(5, 1), Vec2(5, 5), Vec2(1, 5)};
    auto* spline = veved2d::PointArray::createWithCapacity(3);
    spline->addPoint(Vec2(0, 0));
    spline->addPoint(Vec2(20, 20));
    spline->addPoint(Vec2(40, 0));
    auto* empty = veved2d::PointArray::createWithCapacity(1);
    struct Case {
        const char* what;
        std::function<void()> call;
        long batches, vertices;
    };
    // A curve or circle of n segments is one draw of n + 1 vertices, so 10 segments give 11, and
    // the line to the centre adds a twelfth. The outlined rectangle differs, as it is drawn in
    // four separate lines: 4 batches of 2 vertices. The last eight cases are empty or null input,
    // which must not reach GL as a draw of zero vertices.
    const std::vector<Case> cases = {
        {"circle", [] { DP::drawCircle(Vec2(50, 50), 10, 0, 10, false); }, 1, 11},
        {"circle to centre", [] { DP::drawCircle(Vec2(50, 50), 10, 0, 10, true, 2, 1); }, 1, 12},
        {"solid circle", [] { DP::drawSolidCircle(Vec2(50, 50), 10, 0, 10); }, 1, 11},
        {"rect", [] { DP::drawRect(Vec2(1, 1), Vec2(9, 9)); }, 4, 8},
        {"solid rect", [] { DP::drawSolidRect(Vec2(1, 1), Vec2(9, 9), Color4F(1, 0, 0, 1)); }, 1, 4},
        {"points", [&] { DP::drawPoints(points, 3); }, 1, 3},
        {"open polygon", [&] { DP::drawPoly(points, 4, false); }, 1, 4},
        {"quadratic", [] { DP::drawQuadBezier(Vec2(0, 0), Vec2(5, 9), Vec2(9, 0), 8); }, 1, 9},
        {"cubic", [] { DP::drawCubicBezier(Vec2(0, 0), Vec2(3, 9), Vec2(6, 9), Vec2(9, 0), 7); }, 1, 8},
        {"cardinal", [&] { DP::drawCardinalSpline(spline, 0.2f, 12); }, 1, 13},
        {"no segments", [] { DP::drawCircle(Vec2(50, 50), 10, 0, 0, true); }, 0, 0},
        {"no solid segments", [] { DP::drawSolidCircle(Vec2(50, 50), 10, 0, 0); }, 0, 0},
        {"no Bezier segments", [] { DP::drawCubicBezier(Vec2(0, 0), Vec2(3, 9), Vec2(6, 9), Vec2(9, 0), 0); }, 0, 0},
        {"no points", [&] { DP::drawPoints(points, 0); }, 0, 0},
        {"no corners", [&] { DP::drawSolidPoly(points, 0, Color4F(1, 0, 0, 1)); }, 0, 0},
        {"null corners", [] { DP::drawPoly(nullptr, 3, true); }, 0, 0},
        {"no control points", [&] { DP::drawCatmullRom(empty, 10); }, 0, 0},
        {"null control points", [] { DP::drawCardinalSpline(nullptr, 0.5f, 10); }, 0, 0},
    };
    std::vector<long> batches, vertices, drawCalls;
    drawFrame([&]() {
        for (const Case& c : cases) {
            // The counters run on through the whole frame, so each case is measured as the
            // difference across its own call.
            const long b = static_cast<long>(renderer()->getDrawnBatches());
            const long v = static_cast<long>(renderer()->getDrawnVertices());
            const int calls = testsupport::GLCallCounter::count("glDrawArrays");
            c.call();
            batches.push_back(static_cast<long>(renderer()->getDrawnBatches()) - b);
            vertices.push_back(static_cast<long>(renderer()->getDrawnVertices()) - v);
            drawCalls.push_back(testsupport::GLCallCounter::count("glDrawArrays") - calls);
        }
    });
    // Also fails if the body never ran, in which case the loop below would index empty vectors.
    ASSERT_EQ(batches.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(batches[i], cases[i].batches) << cases[i].what;
        EXPECT_EQ(vertices[i], cases[i].vertices) << cases[i].what;
        EXPECT_EQ(drawCalls[i], cases[i].batches) << cases[i].what;
    }
}

// Curves of up to 100,000 segments are drawn; past that nothing, with one
// line for each function however often it is called.
TEST_F(DrawPrimitivesGL, SegmentsPastTheBoundDrawNothingWithOneLineEachFunction)
{
    auto* spline = veved2d::PointArray::createWithCapacity(3);
    spline->addPoint(Vec2(0, 0));
    spline->addPoint(Vec2(20, 20));
    spline->addPoint(Vec2(40, 0));
    spline->retain(); // past the frames
    const struct {
        // Serves as the label and as the text searched for in the log, so it must match the name
        // the function reports. drawCatmullRom has to report itself, not the cardinal spline.
        const char* name;
        std::function<void(unsigned int)> draw;
    } shapes[] = {
        {"drawCircle", [](unsigned int n) { DP::drawCircle(Vec2(50, 50), 10, 0, n, false); }},
        {"drawSolidCircle", [](unsigned int n) { DP::drawSolidCircle(Vec2(50, 50), 10, 0, n); }},
        {"drawQuadBezier", [](unsigned int n) { DP::drawQuadBezier(Vec2(0, 0), Vec2(5, 9), Vec2(9, 0), n); }},
        {"drawCubicBezier",
         [](unsigned int n) { DP::drawCubicBezier(Vec2(0, 0), Vec2(3, 9), Vec2(6, 9), Vec2(9, 0), n); }},
        {"drawCardinalSpline", [&](unsigned int n) { DP::drawCardinalSpline(spline, 0.2f, n); }},
        {"drawCatmullRom", [&](unsigned int n) { DP::drawCatmullRom(spline, n); }},
    };
    for (const auto& shape : shapes) {
        long most = 0;
        long past = 0;
        const std::string log = testsupport::logOf([&] {
            drawFrame([&]() {
                long v = static_cast<long>(renderer()->getDrawnVertices());
                shape.draw(DP::MOST_SEGMENTS);
                most = static_cast<long>(renderer()->getDrawnVertices()) - v;
                v = static_cast<long>(renderer()->getDrawnVertices());
                // The billion comes first because each function logs just once: the line looked
                // for below has to name 1000000000, and the call one past the bound has to add no
                // second line.
                shape.draw(1000000000u);
                shape.draw(DP::MOST_SEGMENTS + 1);
                past = static_cast<long>(renderer()->getDrawnVertices()) - v;
            });
        });
        EXPECT_EQ(most, 100001) << shape.name; // segments + 1 vertices
        EXPECT_EQ(past, 0) << shape.name;
        EXPECT_EQ(testsupport::lineCount(log), 1) << shape.name << log;
        EXPECT_NE(log.find(std::string("DrawPrimitives::") + shape.name + ": 1000000000 segments"), std::string::npos)
            << log;
    }
    spline->release();
}

TEST_F(DrawPrimitivesGL, TheOlderNamesForwardToTheDrawingFunctions)
{
    const Vec2 corners[3] = {Vec2(100, 10), Vec2(150, 10), Vec2(125, 40)};
    long batches = 0, vertices = 0;
    std::vector<float> colour, size;
    drawFrame([&]() {
        veved2d::ccDrawInit();
        const long b = static_cast<long>(renderer()->getDrawnBatches());
        const long v = static_cast<long>(renderer()->getDrawnVertices());
        veved2d::ccDrawColor4B(0, 255, 0, 255);
        veved2d::ccDrawSolidCircle(Vec2(40, 60), 15, 0, 20);   // 21
        veved2d::ccDrawCircle(Vec2(40, 60), 20, 0, 10, true);  // 12
        veved2d::ccDrawSolidPoly(corners, 3, Color4F(0, 0, 1, 1));
        veved2d::ccDrawRect(Vec2(1, 1), Vec2(5, 5));           // 4 batches, 8
        veved2d::ccDrawCubicBezier(Vec2(0, 0), Vec2(1, 1), Vec2(2, 1), Vec2(3, 0), 5); // 6
        veved2d::ccPointSize(4);
        veved2d::ccDrawPoint(Vec2(80, 100));
        // Read after the point, the last shape drawn, and before the resets below. The blue
        // polygon in between must not have changed the module's green.
        colour = uniform("u_color", 4);
        size = uniform("u_pointSize", 1);
        veved2d::ccDrawColor4F(1, 1, 1, 1);
        veved2d::ccPointSize(1);
        batches = static_cast<long>(renderer()->getDrawnBatches()) - b;
        vertices = static_cast<long>(renderer()->getDrawnVertices()) - v;
    });
    // The rectangle takes 4 batches and the five other shapes one each.
    EXPECT_EQ(batches, 9);
    EXPECT_EQ(vertices, 21 + 12 + 3 + 8 + 6 + 1);
    EXPECT_EQ(colour, (std::vector<float>{0, 1, 0, 1}));
    EXPECT_EQ(size, std::vector<float>{4.0f});
    EXPECT_TRUE(near(pixel(40, 60), 0, 255, 0));
    EXPECT_TRUE(near(pixel(125, 20), 0, 0, 255));
    veved2d::ccDrawFree();
}

TEST_F(DrawPrimitivesGL, FreeDropsTheProgramAndTheDirectorsResetFreesIt)
{
    veved2d::GLProgram* first = program();
    // The test's own reference keeps the program alive after the cache and the module let go of
    // it; without it, the count of 1 after the reset would be read from a deleted object.
    first->retain();
    drawFrame([]() { DP::init(); });
    EXPECT_EQ(first->getReferenceCount(), 3u) << "cache, module and test";
    DP::free();
    EXPECT_EQ(first->getReferenceCount(), 2u);
    drawFrame([]() { DP::drawSolidCircle(Vec2(80, 60), 10, 0, 16); });
    EXPECT_EQ(first->getReferenceCount(), 3u) << "fetched again by the next drawing call";
    EXPECT_TRUE(near(pixel(80, 60), 255, 255, 255));

    stopDirector();
    EXPECT_EQ(first->getReferenceCount(), 1u) << "the reset released the module's program";
    first->release();

    startDirector();
    // What SetUp() arranged belonged to the stopped director, so the clear colour and the scene
    // are made again, with a frame before drawFrame() needs the running scene.
    renderer()->setClearColor(Color4F(0, 0, 0, 1));
    director->runWithScene(veved2d::Scene::create());
    frame();
    drawFrame([]() { DP::drawSolidCircle(Vec2(80, 60), 10, 0, 16); });
    EXPECT_TRUE(near(pixel(80, 60), 255, 255, 255)) << "the new director's program draws";
}

} // namespace
