/*
 * Renders a scene through several cameras and checks both who was drawn by which camera and what
 * ended up in the pixels. QuadNode logs its name and the visiting camera's flag while the scene is
 * visited, and fills its rectangle later when the renderer runs its command. The fixture's quads
 * differ in colour and camera mask, and its second camera is shifted sideways, so the picture of
 * each camera lands in a column of its own. Tests change a camera, draw one frame with a cleared
 * log, then compare the log and single pixels.
 */
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Scene.h"

#include "support/GLTestFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace scene_cameras_gl_test {

using veved2d::Camera;
using veved2d::Color4F;
using veved2d::Mat4;
using veved2d::Node;

// Fills its content rectangle with one colour through a custom command and
// logs "<name>@<visiting camera flag>" at every draw.
class QuadNode : public Node {
public:
    // The node keeps the log pointer without owning it, so the vector must outlive every draw of
    // the node.
    static QuadNode* create(const std::string& name, const Color4F& color, unsigned short mask,
        std::vector<std::string>* log)
    {
        auto* node = new QuadNode();
        node->init();
        node->setName(name);
        node->setCameraMask(mask);
        node->_color = color;
        node->_log = log;
        node->autorelease();
        return node;
    }

    void draw(veved2d::Renderer* renderer, const Mat4& transform, uint32_t flags) override
    {
        const Camera* camera = Camera::getVisitingCamera();
        _log->push_back(getName() + "@" + std::to_string(camera ? camera->getCameraFlag() : 0));
        // The renderer gets a pointer and runs the command after draw has returned, which is why
        // the command is a member and the transform is captured by value.
        _command.init(_globalZOrder, transform, flags);
        _command.func = [this, transform] { fill(transform); };
        renderer->addCommand(&_command);
        // Called after the command is queued, so a hook that changes the scene doesn't keep this
        // quad from being drawn.
        if (onDraw)
            onDraw();
    }

    std::function<void()> onDraw;

private:
    void fill(const Mat4& transform)
    {
        auto* program = veved2d::GLProgramCache::getInstance()->getGLProgram(
            veved2d::GLProgramCache::keyForKind(veved2d::GLProgramCache::kShaderType_PositionColor));
        program->use();
        program->setUniformsForBuiltins(transform);
        // With no vertex array and no buffer bound, the attribute pointers below refer to client
        // memory. The local arrays suffice, since glDrawArrays reads them before it returns.
        veved2d::GLStateCache::bindVAO(0);
        // One bit per attribute: 1 switches on attribute 0, the positions, and 2 switches on
        // attribute 1, the colours.
        veved2d::GLStateCache::enableVertexAttribs(1 | 2);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        const float w = _contentSize.width;
        const float h = _contentSize.height;
        // Lower left, lower right, upper left, upper right: the order in which a strip of two
        // triangles covers the rectangle.
        const float positions[] = {0, 0, w, 0, 0, h, w, h};
        const Color4F colors[] = {_color, _color, _color, _color};
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, positions);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, colors);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    veved2d::CustomCommand _command;
    Color4F _color;
    std::vector<std::string>* _log = nullptr;
};

// A scene of three quads in one column on the left: red for the default
// camera (mask 1), green for a second camera (mask 2, flag 2, depth 1,
// moved 80 points left so that it shows the column 80 points further
// right), blue for both (mask 3).
class SceneCamerasGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        // Black background, so a pixel no quad covers reads 0, 0, 0.
        renderer()->setClearColor(Color4F(0, 0, 0, 1));
        scene = veved2d::Scene::create();
        second = Camera::createOrthographic(kWidth, kHeight, -1024, 1024);
        second->setCameraFlag(2);
        second->setDepth(1);
        second->setPosition(-80, 0);
        scene->addChild(second);
        addQuad("red", Color4F(1, 0, 0, 1), 1, 0);
        addQuad("green", Color4F(0, 1, 0, 1), 2, 40);
        addQuad("blue", Color4F(0, 0, 1, 1), 3, 80);
        director->runWithScene(scene);
        // This frame already writes to the log, so tests go through drawFrame, which clears it
        // first.
        frame();
    }

    // Quads are 40 x 30 and start at y 0, 40 and 80, which leaves gaps of 10 and puts their
    // centres at y 15, 55 and 95.
    void addQuad(const std::string& name, const Color4F& color, unsigned short mask, float y)
    {
        QuadNode* quad = QuadNode::create(name, color, mask, &log);
        quad->setContentSize(veved2d::Size(40, 30));
        quad->setPosition(0, y);
        scene->addChild(quad);
    }

    // One frame with a fresh log.
    void drawFrame()
    {
        log.clear();
        frame();
    }

    veved2d::Scene* scene = nullptr;
    Camera* second = nullptr;
    std::vector<std::string> log;
};

TEST_F(SceneCamerasGL, EachNodeIsDrawnOnlyThroughItsCameras)
{
    drawFrame();
    // The default camera (depth 0) renders first, then the second (depth 1).
    EXPECT_EQ(log, (std::vector<std::string>{"red@1", "blue@1", "green@2", "blue@2"}));

    struct Probe {
        const char* what;
        int x, y;
        int r, g, b;
    };
    // Points lie at the quads' centres. The default camera shows the column at x 0 to 40, the
    // second one at 80 to 120, so x 20 becomes 100 there and x 60 lies between the two.
    const Probe probes[] = {
        {"red through the default camera", 20, 15, 255, 0, 0},
        {"green not through the default camera", 20, 55, 0, 0, 0},
        {"blue through the default camera", 20, 95, 0, 0, 255},
        {"red not through the second camera", 100, 15, 0, 0, 0},
        {"green through the second camera", 100, 55, 0, 255, 0},
        {"blue through the second camera", 100, 95, 0, 0, 255},
        {"nothing beside the quads", 60, 55, 0, 0, 0},
    };
    for (const Probe& p : probes) {
        EXPECT_TRUE(near(pixel(p.x, p.y), p.r, p.g, p.b)) << p.what;
    }
}

TEST_F(SceneCamerasGL, AnInvisibleCameraRendersNothing)
{
    second->setVisible(false);
    drawFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"red@1", "blue@1"}));
    EXPECT_TRUE(near(pixel(100, 95), 0, 0, 0));
    EXPECT_TRUE(near(pixel(20, 95), 0, 0, 255));
}

TEST_F(SceneCamerasGL, ACameraRemovedDuringTheRenderIsSkipped)
{
    auto* red = static_cast<QuadNode*>(scene->getChildByName("red"));
    // Runs while the default camera is drawing, before the second camera has had its turn in the
    // same frame.
    red->onDraw = [this, red] {
        second->removeFromParent();
        red->onDraw = nullptr;
    };
    drawFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"red@1", "blue@1"}));
    EXPECT_TRUE(near(pixel(100, 55), 0, 0, 0));
}

TEST_F(SceneCamerasGL, TheDefaultCameraFollowsTheDirectorsProjection)
{
    // The plane z = 0 lands on the same window points in both projections.
    for (auto projection : {veved2d::Director::Projection::_2D, veved2d::Director::Projection::_3D}) {
        director->setProjection(projection);
        // The type is read before a frame is drawn, so the camera has to change along with the
        // projection itself.
        EXPECT_EQ(scene->getDefaultCamera()->getType(), projection == veved2d::Director::Projection::_2D
                ? Camera::Type::ORTHOGRAPHIC
                : Camera::Type::PERSPECTIVE);
        drawFrame();
        EXPECT_TRUE(near(pixel(20, 15), 255, 0, 0));
        EXPECT_TRUE(near(pixel(20, 95), 0, 0, 255));
        // The green quad's place in the default column stays black, so the camera masks hold in
        // both projections.
        EXPECT_TRUE(near(pixel(20, 55), 0, 0, 0));
        EXPECT_TRUE(near(pixel(60, 15), 0, 0, 0));
        EXPECT_TRUE(near(pixel(100, 55), 0, 255, 0));
    }
}

TEST_F(SceneCamerasGL, AFrameBufferCameraRendersFirstIntoItsBuffer)
{
    using veved2d::experimental::FrameBuffer;
    FrameBuffer* buffer = FrameBuffer::create(3, 64, 64);
    ASSERT_NE(buffer, nullptr);
    // The buffer is still needed after a frame has been drawn, so the test keeps its own reference
    // until the release at the end.
    buffer->retain();
    buffer->attachRenderTarget(veved2d::experimental::RenderTarget::create(64, 64));
    Camera* offscreen = Camera::createOrthographic(64, 64, -1024, 1024);
    offscreen->setCameraFlag(4);
    offscreen->setDepth(2);
    offscreen->setFrameBufferObject(buffer);
    // The buffer's id 3 counts in steps of 256 and the depth is added: 3 * 256 + 2 = 770.
    EXPECT_EQ(offscreen->getRenderOrder(), 3 * 256 + 2);
    scene->addChild(offscreen);
    QuadNode* yellow = QuadNode::create("yellow", Color4F(1, 1, 0, 1), 4, &log);
    yellow->setContentSize(veved2d::Size(32, 32));
    yellow->setPosition(120, 0);
    scene->addChild(yellow);
    // Through the frame buffer camera the yellow quad starts at x 120.
    offscreen->setPosition(120, 0);

    drawFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"yellow@4", "red@1", "blue@1", "green@2", "blue@2"}));
    // The point lies inside the yellow quad's place in the scene, but no camera that draws to the
    // window shares its mask.
    EXPECT_TRUE(near(pixel(130, 10), 0, 0, 0)) << "not in the window";

    // glReadPixels reads from the bound frame buffer, so this one is bound for the reading and the
    // former one restored afterwards. The quad fills x and y 0 to 32 there, with 10, 10 inside.
    buffer->applyFBO();
    unsigned char inside[4] = {};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, inside);
    buffer->restoreFBO();
    EXPECT_TRUE(near(veved2d::Color4B(inside[0], inside[1], inside[2], inside[3]), 255, 255, 0));

    offscreen->setFrameBufferObject(nullptr);
    buffer->release();
}

} // namespace scene_cameras_gl_test
