/*
 * Tests utils::captureScreen against real rendered frames: what the saved file holds, and what
 * happens to requests that overlap. A request waits for the next frame, whose pixels are then
 * saved as a task on the pool's input/output queue, and the callback reports the outcome during
 * later frames. Tests therefore ask first, then draw frames until the callback has run. A second
 * request is dropped without a callback if it comes before that frame, but gets a failure if it
 * comes while the save is running.
 */
#include "engine/base/process/AsyncTaskPool.h"
#include "engine/base/Utils.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/Renderer.h"

#include "support/MainThreadLoop.h"
#include "support/TempDir.h"
#include "support/GLTestFixture.h"

#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct CaptureResult {
    // A count rather than a flag, so a test can tell a callback that never came from one that
    // reported failure.
    int calls = 0;
    bool succeeded = false;
    std::string file;
};

class CaptureScreenGL : public testsupport::GLTestFixture {
protected:
    void TearDown() override
    {
        // Ends the shared pool after each test, so that the next one starts with a pool of its
        // own.
        veved2d::AsyncTaskPool::destroyInstance();
        GLTestFixture::TearDown();
    }

    static std::function<void(bool, const std::string&)> recordInto(CaptureResult* result)
    {
        // Holds a plain pointer, so the result must outlive the request; the tests declare it
        // before asking for the capture.
        return [result](bool ok, const std::string& file) {
            ++result->calls;
            result->succeeded = ok;
            result->file = file;
        };
    }

    // Frames until the callback ran (bounded).
    bool frameUntil(const CaptureResult& result, int calls = 1)
    {
        // The save runs on another thread, so frames go on with a short sleep between them. 500
        // rounds of 2 ms allow at least a second before giving up.
        for (int i = 0; i < 500 && result.calls < calls; ++i) {
            frame();
            usleep(2000);
        }
        return result.calls >= calls;
    }

    // Clears to red and paints the top half green this frame.
    void paintTopHalfGreen()
    {
        renderer()->setClearColor(veved2d::Color4F(1.0f, 0.0f, 0.0f, 1.0f));
        paint.func = [] {
            glEnable(GL_SCISSOR_TEST);
            // GL counts rows from the bottom, so the area starting at kHeight / 2 is the upper
            // half. The scissor also limits glClear, and is switched off again so that later
            // clears cover the whole view.
            glScissor(0, kHeight / 2, kWidth, kHeight / 2);
            glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        };
        renderer()->addCommand(&paint);
    }

    testsupport::TempDir dir;
    // A member because the renderer keeps only its address until the frame is drawn, after
    // paintTopHalfGreen has returned.
    veved2d::CustomCommand paint;
};

TEST_F(CaptureScreenGL, WritesTheNextFrameAsRGBTopRowFirst)
{
    CaptureResult result;
    veved2d::utils::captureScreen(recordInto(&result), dir / "shot.png");
    paintTopHalfGreen();
    ASSERT_TRUE(frameUntil(result));
    ASSERT_TRUE(result.succeeded);
    EXPECT_EQ(result.file, dir / "shot.png");

    veved2d::Image image;
    ASSERT_TRUE(image.initWithImageFile(result.file));
    EXPECT_EQ(image.getWidth(), kWidth);
    EXPECT_EQ(image.getHeight(), kHeight);
    EXPECT_FALSE(image.hasAlpha());
    ASSERT_EQ(image.getRenderFormat(), veved2d::Texture2D::PixelFormat::RGB888);
    const unsigned char* data = image.getData();
    // Pixels are 3 bytes with no padding between rows, so (x, y) starts at (y x kWidth + x) x 3.
    // The alpha of 255 is filled in, as the file has none.
    auto at = [&](int x, int y) { return veved2d::Color4B(data[(y * kWidth + x) * 3], data[(y * kWidth + x) * 3 + 1], data[(y * kWidth + x) * 3 + 2], 255); };
    EXPECT_TRUE(near(at(5, 5), 0, 255, 0)) << "the first row is the top of the screen";
    EXPECT_TRUE(near(at(kWidth - 5, kHeight - 5), 255, 0, 0));
}

TEST_F(CaptureScreenGL, ASecondRequestBeforeTheFrameIsDroppedAndRelativeNamesGoToTheWritablePath)
{
    auto* fileUtils = veved2d::FileUtils::getInstance();
    // The file utilities are shared by the whole process, so the old path is kept and put back at
    // the end.
    const std::string savedWritable = fileUtils->getWritablePath();
    fileUtils->setWritablePath(dir.path());

    CaptureResult first, second;
    veved2d::utils::captureScreen(recordInto(&first), "relative.png");
    veved2d::utils::captureScreen(recordInto(&second), "other.png");
    ASSERT_TRUE(frameUntil(first));
    // Gives a second capture that was merely delayed five more frames to show up before its
    // absence is checked.
    for (int i = 0; i < 5; ++i)
        frame();

    EXPECT_TRUE(first.succeeded);
    EXPECT_EQ(first.file, dir / "relative.png");
    EXPECT_EQ(access((dir / "relative.png").c_str(), F_OK), 0);
    EXPECT_EQ(second.calls, 0);
    EXPECT_NE(access((dir / "other.png").c_str(), F_OK), 0);
    fileUtils->setWritablePath(savedWritable);
}

TEST_F(CaptureScreenGL, ACaptureWhileASaveIsRunningReportsFailure)
{
    // Holds the input/output queue so that the first save stays in progress.
    testsupport::Gate gate;
    // The task captures the gate by reference and blocks the queue in pass, so the gate has to
    // stay alive until it is opened.
    veved2d::AsyncTaskPool::getInstance()->enqueue(veved2d::AsyncTaskPool::TaskType::TASK_IO,
                                                   [&gate] { gate.pass(); });

    CaptureResult first, second;
    veved2d::utils::captureScreen(recordInto(&first), dir / "first.png");
    // This frame takes the first picture and puts its save behind the blocked task. Without it the
    // second request would be dropped silently instead of failing.
    frame();
    veved2d::utils::captureScreen(recordInto(&second), dir / "second.png");
    ASSERT_TRUE(frameUntil(second));
    EXPECT_FALSE(second.succeeded);
    EXPECT_EQ(second.file, dir / "second.png");
    // The second callback arrives although the first save is still held, so a refusal does not
    // wait for the queue.
    EXPECT_EQ(first.calls, 0);

    gate.open();
    ASSERT_TRUE(frameUntil(first));
    EXPECT_TRUE(first.succeeded);
}

TEST_F(CaptureScreenGL, ARequestLostWithAResetDirectorDoesNotBlockTheNextOne)
{
    CaptureResult lost, next;
    veved2d::utils::captureScreen(recordInto(&lost), dir / "lost.png");
    // No frame is drawn between the request and this stop, so the request goes with the old
    // director and its callback never runs. The next request must still be accepted.
    stopDirector();
    startDirector();

    veved2d::utils::captureScreen(recordInto(&next), dir / "next.png");
    ASSERT_TRUE(frameUntil(next));
    EXPECT_TRUE(next.succeeded);
    EXPECT_EQ(lost.calls, 0);
}

} // namespace
