/*
 * Draws into a 40 x 30 render texture and checks what reaches the texture, the screen, the images
 * read back and the saved files. Calls between begin and end only queue work, which runs when the
 * next frame renders, so most tests queue, call frame() and then read pixels. Saving takes two
 * frames: the file is written while the first one renders, and the callback runs after that. One
 * fixture puts the texture in a running scene, and a second one adds a temporary folder as the
 * writable path for the saving tests.
 */
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/commands/RenderQueue.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/drawing/RenderTexture.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"

#include "engine/scene2d/gl/SpriteTestSupport.h"
#include "engine/scene2d/gl/StencilWindowFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>

namespace render_texture_gl_test {

using veved2d::Color4B;
using veved2d::Director;
using veved2d::RenderTexture;

const Color4B kRed(255, 0, 0, 255);

// Every channel of an image pixel (row 0 first) within the tolerance.
::testing::AssertionResult imagePixel(const veved2d::Image& image, int x, int y, int r, int g, int b,
                                      int tolerance = 1)
{
    const size_t bytes = static_cast<size_t>(image.getBitPerPixel() / 8); // JPEG decodes to RGB
    // Rows are packed without padding: pixel (5, 25) of a 40 pixel wide RGBA image starts at byte
    // (25 * 40 + 5) * 4 = 4020. The point must lie inside the image. Alpha is not compared.
    const unsigned char* p = image.getData() + (static_cast<size_t>(y) * image.getWidth() + x) * bytes;
    if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "image pixel (" << x << ", " << y << ") is (" << int(p[0]) << ", "
                                         << int(p[1]) << ", " << int(p[2]) << "), not (" << r << ", " << g
                                         << ", " << b << ")";
}

// An exact comparison of the bytes without a tolerance: a matrix that was put back must be the
// same one, not a recomputed near match. Even 0 and -0 count as different.
bool sameMatrix(const veved2d::Mat4& a, const veved2d::Mat4& b)
{
    return std::memcmp(a.m, b.m, sizeof(a.m)) == 0;
}

// True for anything stat can find, a folder as well as a file.
bool fileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// A 40 x 30 render texture shown at the window's centre (screen x 60 to
// 100, y 45 to 75) in a running scene on black.
class RenderTextureGL : public stenciltest::StencilWindowFixture {
protected:
    // The frame before the texture is created lets the new scene become the running one. The depth
    // and stencil format is needed by the tests that clear and read the stencil. If the assertion
    // fails, the test body is not run.
    void SetUp() override
    {
        StencilWindowFixture::SetUp();
        renderer()->setClearColor(veved2d::Color4F(0, 0, 0, 1));
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
        frame();
        rt = RenderTexture::create(40, 30, veved2d::Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8);
        ASSERT_NE(rt, nullptr);
        rt->setPosition(kWidth / 2.0f, kHeight / 2.0f);
        scene->addChild(rt);
    }

    // A red 10 x 10 sprite at the texture's bottom left.
    veved2d::Sprite* redSquare()
    {
        // With the anchor at the corner, the sprite's position is its bottom left, so unmoved it
        // covers 0 to 10 on both axes.
        auto* s = keep(veved2d::Sprite::createWithTexture(
            spritetest::twoColourTexture("rt-red-square", 10, 10, kRed, kRed)));
        s->setAnchorPoint(veved2d::Vec2(0, 0));
        return s;
    }

    // Blue cleared, a red square drawn inside, then one frame.
    void paintBlueWithRedSquare()
    {
        // The visit must fall between begin and end, or the square would be drawn to the screen
        // instead. Afterwards the red square appears at screen x 60 to 70 and y 45 to 55, with
        // blue around it.
        veved2d::Sprite* square = redSquare();
        rt->beginWithClear(0, 0, 1, 1);
        square->visit();
        rt->end();
        frame();
    }

    // Plain pointers that own nothing: the scene's child list keeps the texture alive, so a test
    // that removes the texture must stop using rt.
    veved2d::Scene* scene = nullptr;
    RenderTexture* rt = nullptr;
};

class RenderTextureProjectionGL : public RenderTextureGL,
                                  public ::testing::WithParamInterface<Director::Projection> {
};

// Runs once for each projection. The picture must be the same in both, because begin puts a
// projection of its own in place of the director's.
TEST_P(RenderTextureProjectionGL, ASpriteDrawnInsideLandsInTheTextureAndNotOnTheScreen)
{
    director->setProjection(GetParam());
    frame();
    paintBlueWithRedSquare();

    // The texture's sprite shows it the right way up.
    EXPECT_TRUE(near(pixel(63, 48), 255, 0, 0));
    // Subtract (60, 45) to get the texture's own coordinates: this is (8, 8), still in the square,
    // while (73, 48) is (13, 3) and (63, 58) is (3, 13), just past its right and top edges.
    EXPECT_TRUE(near(pixel(68, 53), 255, 0, 0));
    EXPECT_TRUE(near(pixel(73, 48), 0, 0, 255));
    EXPECT_TRUE(near(pixel(63, 58), 0, 0, 255));
    EXPECT_TRUE(near(pixel(97, 72), 0, 0, 255));
    EXPECT_TRUE(near(pixel(5, 5), 0, 0, 0)); // not drawn at the screen's origin
    EXPECT_TRUE(near(pixel(57, 60), 0, 0, 0));

    // The caller owns the images from newImage and has to release them. Unflipped, row 0 is the
    // texture's bottom; flipped, row y becomes 29 - y, so the red seen in row 5 is found in row
    // 24.
    veved2d::Image* bottomUp = rt->newImage(false);
    veved2d::Image* topDown = rt->newImage(true);
    // Asserted rather than expected, since reading pixels from an image of another size could run
    // past its data.
    ASSERT_EQ(bottomUp->getWidth(), 40);
    ASSERT_EQ(bottomUp->getHeight(), 30);
    EXPECT_TRUE(imagePixel(*bottomUp, 5, 5, 255, 0, 0));
    EXPECT_TRUE(imagePixel(*bottomUp, 5, 25, 0, 0, 255));
    EXPECT_TRUE(imagePixel(*bottomUp, 15, 5, 0, 0, 255));
    EXPECT_TRUE(imagePixel(*topDown, 5, 24, 255, 0, 0));
    EXPECT_TRUE(imagePixel(*topDown, 5, 4, 0, 0, 255));
    bottomUp->release();
    topDown->release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Projections, RenderTextureProjectionGL,
                         ::testing::Values(Director::Projection::_2D, Director::Projection::_3D));

// The other children are drawn with the render texture's transform, so
// (-80, -60) is the texture's bottom left. The sprite is queued before the
// texture is redrawn: the screen shows the previous frame's picture.
TEST_F(RenderTextureGL, AutoDrawRendersTheOtherChildrenIntoTheTextureEveryFrame)
{
    // Each position needs two frames: the first draws the square into the texture, the second
    // shows that picture on the screen.
    rt->setAutoDraw(true);
    rt->setClearFlags(GL_COLOR_BUFFER_BIT);
    rt->setClearColor(veved2d::Color4F(0, 1, 0, 1));
    veved2d::Sprite* square = redSquare();
    square->setPosition(-80, -60);
    rt->addChild(square);
    frame();
    frame();
    EXPECT_TRUE(near(pixel(63, 48), 255, 0, 0));
    EXPECT_TRUE(near(pixel(90, 70), 0, 255, 0));
    EXPECT_TRUE(near(pixel(15, 15), 0, 0, 0)); // not on the screen itself

    // Relative to (-80, -60) the square is now at (30, 20), so it covers screen x 90 to 100 and y
    // 65 to 75. The old place turns green because the texture is cleared before each redraw.
    square->setPosition(-50, -40);
    frame();
    frame();
    EXPECT_TRUE(near(pixel(63, 48), 0, 255, 0));
    EXPECT_TRUE(near(pixel(93, 68), 255, 0, 0));
}

TEST_F(RenderTextureGL, KeepMatrixLeavesTheProjectionAsItWas)
{
    // A copy, so it still holds the old values once begin has changed the top of the stack.
    const veved2d::Mat4 before = director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    rt->begin();
    EXPECT_FALSE(sameMatrix(director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION), before));
    rt->end();
    rt->setKeepMatrix(true);
    rt->begin();
    EXPECT_TRUE(sameMatrix(director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION), before));
    rt->end();
    // The end must leave the projection as it found it in this mode too. The frame that follows
    // runs the commands queued by both pairs.
    EXPECT_TRUE(sameMatrix(director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION), before));
    frame();
}

TEST_F(RenderTextureGL, ClearStencilActsAtOnceOnTheBoundFrameBuffer)
{
    glClearStencil(0);
    // An unchanged queue size shows that the clear did not become a command, and the pixel is read
    // without rendering a frame. With no begin open, the value lands in the frame buffer bound at
    // that moment. The clear value set beforehand must come back as 0.
    const ssize_t queued = renderer()->getRenderQueue(0).size();
    rt->clearStencil(5);
    EXPECT_EQ(renderer()->getRenderQueue(0).size(), queued);
    GLubyte stencil = 0;
    glReadPixels(10, 10, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    EXPECT_EQ(stencil, 5);
    GLint clearValue = -1;
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &clearValue);
    EXPECT_EQ(clearValue, 0);
}

// The frame buffer of a render texture, for reading its stencil.
struct FrameBufferOf : RenderTexture {
    // Naming the member through the derived struct satisfies the access rule for protected
    // members, yet the pointer has the base class's type. It can therefore be applied to any
    // RenderTexture, and no FrameBufferOf object is needed.
    static GLuint of(RenderTexture* texture)
    {
        auto member = &FrameBufferOf::_FBO;
        return texture->*member;
    }
};

TEST_F(RenderTextureGL, TheClearRunsWithTheFrameAndPutsTheClearValuesBack)
{
    // A clear value of 2 differs both from the 7 used below and from GL's default of 0, so putting
    // the old value back can be told from merely resetting it.
    glClearStencil(2);
    rt->beginWithClear(0, 1, 0, 1, 1.0f, 7);
    rt->end();
    veved2d::Image* before = rt->newImage();
    EXPECT_TRUE(imagePixel(*before, 20, 15, 0, 0, 0)); // nothing yet
    before->release();

    frame();
    veved2d::Image* after = rt->newImage();
    EXPECT_TRUE(imagePixel(*after, 20, 15, 0, 255, 0));
    after->release();

    // The stencil can only be read through the texture's own frame buffer, so that one is bound
    // for the read and the previous one is bound again afterwards.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, FrameBufferOf::of(rt));
    GLubyte stencil = 0;
    glReadPixels(20, 15, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    EXPECT_EQ(stencil, 7);

    GLint stencilClear = -1;
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencilClear);
    EXPECT_EQ(stencilClear, 2);
    GLfloat colourClear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colourClear);
    EXPECT_FLOAT_EQ(colourClear[1], 0.0f); // the window's black, not the texture's green
    // Back to GL's default, so the 2 does not carry over into later GL work.
    glClearStencil(0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Each begin needs its end: a begin of any kind, or a clear, while one is
// open is refused, and so is an end without a begin.
TEST_F(RenderTextureGL, ABeginWhileOneIsOpenAndAStrayEndAreRefusedWithOneLogLine)
{
    // The projection is taken before the first begin, to be compared once the refused calls are
    // over.
    veved2d::Sprite* square = redSquare();
    const veved2d::Mat4 projection = director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    rt->beginWithClear(0, 0, 1, 1);
    const std::function<void()> nested[] = {
        [&] { rt->begin(); },
        [&] { rt->beginWithClear(0, 1, 0, 1); },
        [&] { rt->clear(0, 1, 0, 1); },
        [&] { rt->clearDepth(1); },
    };
    // A refused call logs one line and leaves the open begin untouched. If one of these clears
    // took effect, the green would replace the blue checked below.
    for (const auto& call : nested) {
        const std::string log = testsupport::logOf(call);
        EXPECT_EQ(testsupport::lineCount(log), 1) << log;
    }
    square->visit();
    rt->end();
    const std::string stray = testsupport::logOf([&] { rt->end(); });
    EXPECT_EQ(testsupport::lineCount(stray), 1) << stray;
    // A refused begin that still pushed a matrix, or a stray end that popped one, would show here
    // as a changed projection.
    EXPECT_TRUE(sameMatrix(director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION), projection));
    frame();
    EXPECT_TRUE(near(pixel(63, 48), 255, 0, 0));
    EXPECT_TRUE(near(pixel(73, 48), 0, 0, 255));

    // After its end the texture begins again.
    rt->beginWithClear(0, 1, 0, 1);
    rt->end();
    frame();
    EXPECT_TRUE(near(pixel(63, 48), 0, 255, 0));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Sizes in points become pixels through the content scale factor; the
// sprite keeps the size in points.
TEST_F(RenderTextureGL, PowerOfTwoAndOtherSizesKeepTheirPixels)
{
    struct Case {
        int w, h;
        float scale;
        int pixelsWide, pixelsHigh;
    };
    // At scale 2, 100 x 50 points give a texture and an image of 200 x 100 pixels, while the
    // sprite still reports 100 x 50.
    for (const Case& c : {Case{64, 32, 1, 64, 32}, Case{40, 30, 1, 40, 30}, Case{100, 50, 2, 200, 100}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        director->setContentScaleFactor(c.scale);
        RenderTexture* t = RenderTexture::create(c.w, c.h);
        // The factor belongs to the shared director. It goes back to 1 before the assertion, which
        // may leave the test early and would otherwise leave the factor changed.
        director->setContentScaleFactor(1);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getSprite()->getTexture()->getPixelsWide(), c.pixelsWide);
        EXPECT_EQ(t->getSprite()->getTexture()->getPixelsHigh(), c.pixelsHigh);
        EXPECT_EQ(t->getSprite()->getContentSize().width, static_cast<float>(c.w));
        EXPECT_EQ(t->getSprite()->getContentSize().height, static_cast<float>(c.h));
        veved2d::Image* image = t->newImage();
        EXPECT_EQ(image->getWidth(), c.pixelsWide);
        EXPECT_EQ(image->getHeight(), c.pixelsHigh);
        image->release();
    }
}

// Zero, negative and oversized values all end the same way: a null result and a single log line,
// so a failure is not reported again at a second level.
TEST_F(RenderTextureGL, ANonPositiveOrTooLargeSizeFailsWithOneLogLine)
{
    for (auto size : {std::make_pair(0, 10), std::make_pair(10, 0), std::make_pair(-4, 10),
                      std::make_pair(100000, 10)}) { // past the largest texture
        RenderTexture* t = nullptr;
        const std::string log = testsupport::logOf([&] { t = RenderTexture::create(size.first, size.second); });
        EXPECT_EQ(t, nullptr);
        EXPECT_EQ(testsupport::lineCount(log), 1) << log;
    }
}

class RenderTextureFileGL : public RenderTextureGL {
protected:
    void SetUp() override
    {
        RenderTextureGL::SetUp();
        // The writable path is a setting of the shared FileUtils, so the old one is kept for
        // TearDown.
        savedWritablePath = veved2d::FileUtils::getInstance()->getWritablePath();
        veved2d::FileUtils::getInstance()->setWritablePath(dir.path());
    }
    void TearDown() override
    {
        // Put back while dir still exists: it is a member, so it is destroyed after TearDown.
        veved2d::FileUtils::getInstance()->setWritablePath(savedWritablePath);
        RenderTextureGL::TearDown();
    }

    testsupport::TempDir dir;
    std::string savedWritablePath;
};

TEST_F(RenderTextureFileGL, PngAndJpegFilesHoldThePixelsAndTheCallbackGetsThePath)
{
    ASSERT_EQ(::mkdir((dir / "shots").c_str(), 0755), 0);
    paintBlueWithRedSquare();

    struct Case {
        const char* name;
        int tolerance;
    };
    // The capital extension checks that the file kind is found regardless of case. JPEG is lossy
    // and needs the wider tolerance.
    for (const Case& c : {Case{"shots/picture.PNG", 1}, Case{"picture.jpg", 12}}) {
        SCOPED_TRACE(c.name);
        std::string calledWith;
        // The callback writes to calledWith by reference, so both frames must run before the loop
        // body ends and the string goes away.
        ASSERT_TRUE(rt->saveToFile(c.name, true, [&](RenderTexture* t, const std::string& path) {
            EXPECT_EQ(t, rt);
            calledWith = path;
        }));
        EXPECT_FALSE(fileExists(dir / c.name)); // written when the frame renders
        frame();
        EXPECT_TRUE(fileExists(dir / c.name));
        EXPECT_EQ(calledWith, ""); // called after the frame, not inside its render
        frame();
        EXPECT_EQ(calledWith, dir / c.name);

        veved2d::Image image;
        ASSERT_TRUE(image.initWithImageFile(dir / c.name));
        ASSERT_EQ(image.getWidth(), 40);
        ASSERT_EQ(image.getHeight(), 30);
        // The saved picture has the texture's top in row 0, so the red square at the bottom left
        // fills rows 20 to 29. Both samples lie several pixels from the colour border, where JPEG
        // blurs.
        EXPECT_TRUE(imagePixel(image, 4, 25, 255, 0, 0, c.tolerance));
        EXPECT_TRUE(imagePixel(image, 30, 10, 0, 0, 255, c.tolerance));
    }
}

TEST_F(RenderTextureFileGL, RefusedNamesWriteNothingAndFailedWritesStillCallBack)
{
    const std::string outside = dir / "outside.png";
    // An absolute path is refused even though it points into the writable folder, and so is a
    // \"..\" segment at the start, in the middle, between backslashes or alone. A refusal returns
    // false, logs one line and does not run the callback in the next frame.
    for (const std::string& name :
         {outside, std::string("../escape.png"), std::string("shots/../../escape.png"),
          std::string("a\\..\\escape.png"), std::string("..")}) {
        SCOPED_TRACE(name);
        bool called = false;
        bool saved = true;
        const std::string log = testsupport::logOf(
            [&] { saved = rt->saveToFile(name, true, [&](RenderTexture*, const std::string&) { called = true; }); });
        EXPECT_FALSE(saved);
        EXPECT_EQ(testsupport::lineCount(log), 1) << log;
        frame();
        EXPECT_FALSE(called);
    }
    EXPECT_FALSE(fileExists(outside));

    // Names with dots that are not ".." segments stay.
    bool called = false;
    EXPECT_TRUE(rt->saveToFile("..picture.png", true, [&](RenderTexture*, const std::string&) { called = true; }));
    frame();
    frame();
    EXPECT_TRUE(called);
    EXPECT_TRUE(fileExists(dir / "..picture.png"));

    // An unwritable kind: logged, the callback still runs.
    called = false;
    // The call only queues the save, so it returns true, and the failure appears in the log of the
    // frame that tries to write. A callback that runs is therefore no proof that the file exists.
    EXPECT_TRUE(rt->saveToFile("picture.bmp", true, [&](RenderTexture*, const std::string&) { called = true; }));
    const std::string log = testsupport::logOf([&] { frame(); });
    frame();
    EXPECT_TRUE(called);
    EXPECT_NE(log.find("picture.bmp"), std::string::npos) << log;
    EXPECT_FALSE(fileExists(dir / "picture.bmp"));

    // A second save in the same frame is refused; the first one is written.
    EXPECT_TRUE(rt->saveToFile("first.png", true, nullptr));
    // The refusal lasts only while the first save is pending: the same name is accepted once the
    // frame has run. A null callback is allowed.
    const std::string second = testsupport::logOf([&] { EXPECT_FALSE(rt->saveToFile("second.png", true, nullptr)); });
    EXPECT_EQ(testsupport::lineCount(second), 1) << second;
    frame();
    EXPECT_TRUE(fileExists(dir / "first.png"));
    EXPECT_FALSE(fileExists(dir / "second.png"));
    EXPECT_TRUE(rt->saveToFile("second.png", true, nullptr));
    frame();
    EXPECT_TRUE(fileExists(dir / "second.png"));

    // A save whose command is dropped unrun blocks no later one.
    EXPECT_TRUE(rt->saveToFile("dropped.png", true, nullptr));
    // Empties the queue without running the save. Its pending state must not depend on the command
    // having run, or the texture would refuse each later save.
    renderer()->clean();
    frame();
    EXPECT_FALSE(fileExists(dir / "dropped.png"));
    EXPECT_TRUE(rt->saveToFile("after.png", true, nullptr));
    frame();
    EXPECT_TRUE(fileExists(dir / "after.png"));
}

// A callback that saves again, then removes and drops its texture: the
// texture lives until the callback returns, and no frame is harmed.
TEST_F(RenderTextureFileGL, CallbackMaySaveAgainAndRemoveItsTexture)
{
    rt->setAutoDraw(true);
    rt->addChild(redSquare());
    frame(); // the scene holds the texture's only reference
    int calls = 0;
    // Removing the texture drops the scene's reference, so the count can be at least 1 here only
    // because something else holds the texture during the call. The callback uses its argument t,
    // as rt is null by the time it runs.
    ASSERT_TRUE(rt->saveToFile("gone.png", true, [&](RenderTexture* t, const std::string&) {
        ++calls;
        t->saveToFile("again.png", true, nullptr);
        t->removeFromParent();
        EXPECT_GE(t->getReferenceCount(), 1u);
    }));
    // The callback lets go of the texture, after which this pointer could dangle. The three frames
    // write the file, run the callback and then render with the texture out of the scene. The save
    // made inside has no callback, so calls stays at 1.
    rt = nullptr;
    frame();
    frame();
    frame();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(fileExists(dir / "gone.png"));
}

} // namespace render_texture_gl_test
