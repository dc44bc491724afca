/*
 * Starts studio scenes through RuntimeCCSImpl::startScript and checks what the director then runs,
 * by node position and by pixel. A converted .csb must stand still at the start of its timeline,
 * while the .csd it came from must play. Both tests write their sources to a temporary directory,
 * convert them with CsbConverter, start the .csb first and the .csd second, and step frames by
 * hand before looking. Loader, converter and file utilities are singletons, so what a test changes
 * there has to be put back.
 */
#include "app/simulator/RuntimeProtocol.h"
#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/loader/CSLoader.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"

#include "support/GLTestFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both arguments go into the XML unescaped, so they must already be well formed.
std::string csd(const std::string& type, const std::string& content)
{
    return "<GameFile><PropertyGroup Name=\"s\" Type=\"" + type +
           "\" Version=\"3.10.0.0\"/><Content ctype=\"GameProjectContent\"><Content>" + content +
           "</Content></Content></GameFile>";
}

// The timeline finds its node by ActionTag 5 and takes it from x 0 at frame 0 to x 100 at frame
// 10, about 10 units a frame if evenly spread.
const char* const kScene =
    "<Animation Duration=\"10\" Speed=\"1.0\"><Timeline ActionTag=\"5\" Property=\"Position\">"
    "<PointFrame FrameIndex=\"0\" X=\"0\" Y=\"0\"/><PointFrame FrameIndex=\"10\" X=\"100\" Y=\"0\"/>"
    "</Timeline></Animation>"
    "<ObjectData Name=\"root\" ctype=\"GameNodeObjectData\"><Children>"
    "<AbstractNodeData Name=\"a\" ActionTag=\"5\" ctype=\"SingleNodeObjectData\"/>"
    "</Children></ObjectData>";

} // namespace

class StudioStartTest : public testsupport::GLTestFixture {
protected:
    void TearDown() override
    {
        veved2d::CSLoader::destroyInstance();
        // The flag sits on a singleton, so a true value would otherwise reach later tests.
        vevedstudio::CsbConverter::getInstance()->isSimulator = false;
        GLTestFixture::TearDown();
    }

    // The loaded root under the running scene.
    veved2d::Node* loaded() const
    {
        // Null when no scene runs and also when the running one has no child "root", the name
        // kScene gives its top node.
        veved2d::Scene* scene = director->getRunningScene();
        return scene ? scene->getChildByName("root") : nullptr;
    }

    testsupport::TempDir dir;
};

TEST_F(StudioStartTest, CsbShowsStillAndCsdLoopsItsTimelineReplacingTheScene)
{
    const std::string source = dir.write("scene.csd", csd("Node", kScene));
    // The converter returns its error text, so an empty string means success.
    ASSERT_EQ("", vevedstudio::CsbConverter::getInstance()->convertCsdToCsbFile(source, dir / "scene.csb"));

    RuntimeCCSImpl runtime;
    runtime.startScript(dir / "scene.csb");
    frame();
    veved2d::Node* still = loaded();
    ASSERT_NE(still, nullptr);
    ASSERT_NE(still->getChildByName("a"), nullptr);
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(still->getChildByName("a")->getPositionX(), 0.0f);
    // Kept for its address alone: the second start may free this scene, so it is compared and not
    // dereferenced.
    veved2d::Scene* first = director->getRunningScene();

    runtime.startScript(source);
    for (int i = 0; i < 6; ++i)
        frame();
    veved2d::Node* playing = loaded();
    ASSERT_NE(playing, nullptr);
    EXPECT_NE(director->getRunningScene(), first);
    const veved2d::Size visible = director->getVisibleSize();
    EXPECT_EQ(playing->getPosition(), veved2d::Vec2(visible.width / 2, visible.height / 2));
    veved2d::Node* a = playing->getChildByName("a");
    ASSERT_NE(a, nullptr);
    EXPECT_GT(a->getPositionX(), 0.0f);
    // Looping: past frame 10 it starts again.
    float least = a->getPositionX();
    // Twelve steps outlast a ten-frame pass, so the minimum catches x soon after a restart; a
    // timeline that stopped at its end would stay near 100.
    for (int i = 0; i < 12; ++i) {
        frame();
        least = std::min(least, a->getPositionX());
    }
    EXPECT_LT(least, 30.0f);
}

TEST_F(StudioStartTest, SampleSceneShowsStillFromItsCsbAndPlaysFromItsCsd)
{
    auto* files = veved2d::FileUtils::getInstance();
    const std::vector<std::string> paths = files->getSearchPaths();
    files->addSearchPath(VEVED_TEST_FIXTURES, true);
    files->addSearchPath(dir.path(), true);
    // The scene and the scene it nests, side by side as the editor keeps them.
    for (const char* name : {"timeline", "timeline-part"}) {
        const std::string csd = dir.write(std::string(name) + ".csd",
                                          files->getStringFromFile(std::string("studio/") + name + ".csd"));
        // The target has no extension here, yet timeline.csb is started below, so the converter
        // must add the suffix.
        ASSERT_EQ("", vevedstudio::CsbConverter::getInstance()->convertCsdToCsbFile(csd, dir / name));
    }

    RuntimeCCSImpl runtime;
    runtime.startScript(dir / "timeline.csb");
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_TRUE(near(pixel(20, 30), 255, 0, 0)) << "the mover still at its start";
    EXPECT_TRUE(near(pixel(130, 90), 255, 0, 0)) << "the nested scene's sprite";

    runtime.startScript(dir / "timeline.csd");
    for (int i = 0; i < 25; ++i)
        frame();
    veved2d::Scene* scene = director->getRunningScene();
    veved2d::Node* root = scene ? scene->getChildByName("Scene") : nullptr;
    ASSERT_NE(root, nullptr);
    veved2d::Node* mover = root->getChildByName("mover");
    ASSERT_NE(mover, nullptr);
    const float x = mover->getPositionX();
    EXPECT_GT(x, 50.0f);
    // The pixel is taken at the x just read, so the check follows the mover wherever 25 frames
    // have brought it.
    EXPECT_TRUE(near(pixel(static_cast<int>(x), 30), 255, 0, 0)) << "the mover on its way, at " << x;
    EXPECT_TRUE(near(pixel(20, 30), 0, 0, 0)) << "nothing where it started";
    EXPECT_TRUE(near(pixel(130, 90), 255, 0, 0)) << "the nested scene's sprite";

    files->setSearchPaths(paths);
    veved2d::SpriteFrameCache::getInstance()->removeSpriteFrames();
}
