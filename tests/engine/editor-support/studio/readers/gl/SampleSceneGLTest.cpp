/*
 * Converts the sample .csd to a binary file, loads it and checks the node tree, in the first test
 * down to the drawn pixels. The second test repeats the load after the object factory has been
 * destroyed and expects the same tree. In both, the fixtures folder joins the search paths before
 * the conversion and the old paths are put back later. The loader is destroyed right after the
 * load, so the checks also show that the nodes do not need it any more.
 */
#include "ReadersFixture.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/loader/CSLoader.h"
#include "engine/editor-support/studio/timeline/BoneNode.h"
#include "engine/editor-support/studio/timeline/SkeletonNode.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"

namespace readerstest {
namespace {

TEST_F(ReadersTest, SampleSceneConvertsToDiskAndDrawsEachSpriteInPlace)
{
    auto* files = veved2d::FileUtils::getInstance();
    const std::vector<std::string> paths = files->getSearchPaths();
    files->addSearchPath(VEVED_TEST_FIXTURES, true);
    auto* converter = vevedstudio::CsbConverter::getInstance();
    // The target is given as .json but the file loaded next is sample.csb: the converter puts its
    // own extension in place of the given one.
    ASSERT_EQ("", converter->convertCsdToCsbFile("studio/sample.csd", dir / "sample.json"));
    int below = 0;
    // The callback runs once for each node below the root, at whatever depth; the root is not
    // counted.
    veved2d::Node* root = veved2d::CSLoader::createNode(dir / "sample.csb", [&](veved2d::Ref*) { ++below; });
    veved2d::CSLoader::destroyInstance();
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(7, below);
    ASSERT_NE(nullptr, root->getChildByName("picture"));
    auto* skeleton = dynamic_cast<vevedstudio::timeline::SkeletonNode*>(root->getChildByName("skeleton"));
    ASSERT_NE(nullptr, skeleton);
    auto* arm = dynamic_cast<vevedstudio::timeline::BoneNode*>(skeleton->getChildByName("arm"));
    ASSERT_NE(nullptr, arm);
    EXPECT_EQ(10, arm->getDebugDrawLength());
    EXPECT_EQ(1, arm->getSkins().size());
    // Half opacity, which the expected colour of the tinted pixel further down depends on.
    EXPECT_EQ(128, root->getChildByName("tinted")->getOpacity());

    veved2d::Scene* scene = veved2d::Scene::create();
    scene->addChild(root);
    director->runWithScene(scene);
    frame();
    frame();
    // Put back after the frames, so that the fixtures can be found for as long as the scene is
    // being drawn.
    files->setSearchPaths(paths);

    EXPECT_TRUE(near(pixel(22, 70), 255, 0, 0)) << "the picture's red half";
    EXPECT_TRUE(near(pixel(38, 70), 0, 255, 0)) << "the picture's green half";
    EXPECT_TRUE(near(pixel(70, 60), 0, 255, 0)) << "the sheet frame";
    // Fifteen pixels above the point just checked, so a frame drawn too large or too high would
    // show here.
    EXPECT_TRUE(near(pixel(70, 75), 0, 0, 0)) << "nothing above the frame";
    // Half of full green is 128, and an opacity of 128 leaves 128 * 128 / 255, about 64.
    const veved2d::Color4B tinted = pixel(100, 60);
    // Green tinted to half its green, drawn at half opacity over black.
    EXPECT_TRUE(near(tinted, 0, 64, 0)) << int(tinted.r) << "," << int(tinted.g) << "," << int(tinted.b);
    EXPECT_TRUE(near(pixel(135, 60), 255, 0, 0)) << "the bone's skin";
}

// The loader registers the readers it walks with: the static records are
// not needed (a process of its own: the factory's records are gone after).
TEST_F(ReadersTest, SampleSceneLoadsAfterTheObjectFactoryIsDestroyed)
{
    auto* files = veved2d::FileUtils::getInstance();
    const std::vector<std::string> paths = files->getSearchPaths();
    files->addSearchPath(VEVED_TEST_FIXTURES, true);
    ASSERT_EQ("", vevedstudio::CsbConverter::getInstance()->convertCsdToCsbFile("studio/sample.csd",
                                                                               dir / "sample.json"));
    // Both singletons go after the conversion, so the load alone has to do without the old
    // records. createNode makes a new loader, which registers what it needs.
    veved2d::CSLoader::destroyInstance();
    veved2d::ObjectFactory::destroyInstance();
    int below = 0;
    veved2d::Node* root = veved2d::CSLoader::createNode(dir / "sample.csb", [&](veved2d::Ref*) { ++below; });
    veved2d::CSLoader::destroyInstance();
    // Nothing is drawn in this test, so the paths can go back straight after the load.
    files->setSearchPaths(paths);
    ASSERT_NE(nullptr, root);
    // The same count as with the factory in place: no node was dropped for want of a reader.
    EXPECT_EQ(7, below);
    EXPECT_NE(nullptr, root->getChildByName("picture"));
    // The cast matters as much as the name, since a plain node in place of the skeleton would have
    // the right name too.
    EXPECT_NE(nullptr, dynamic_cast<vevedstudio::timeline::SkeletonNode*>(root->getChildByName("skeleton")));
}

} // namespace
} // namespace readerstest
