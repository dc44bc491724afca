/*
 * Tests the armature runtime with a live GL renderer, from registered data through built bones and
 * displays to queued commands and drawn pixels. Hand-built tests register sprite frames and
 * texture data first, then armature and animation data, and then create the armature, because the
 * build looks displays and pivots up by name; the file-based ones load an ExportJson document
 * written to a temporary directory. The data sits in singletons that the fixture drops around each
 * test, so names can repeat between tests. Objects are reference counted, and those a test must
 * hold on to go through keep(), which TearDown balances. The later tests bound how many objects
 * one file can make a build produce, and check object lifetime during event delivery.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/ReadBudget.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/AffineTransform.h"
#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/ArmatureAnimation.h"
#include "engine/editor-support/studio/armature/ArmatureDataManager.h"
#include "engine/editor-support/studio/armature/BatchNode.h"
#include "engine/editor-support/studio/armature/Bone.h"
#include "engine/editor-support/studio/armature/ColliderDetector.h"
#include "engine/editor-support/studio/armature/DisplayFactory.h"
#include "engine/editor-support/studio/armature/DisplayManager.h"
#include "engine/editor-support/studio/armature/Skin.h"
#include "engine/editor-support/studio/armature/Tween.h"
#include "engine/platform/ImageTestSupport.h"
#include "engine/renderer/commands/GroupCommand.h"
#include "engine/scene2d/nodes/Layer.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/scene2d/particles/ParticleSystemQuad.h"
#include "support/ExportJsonWriter.h"
#include "support/GLTestFixture.h"
#include "support/HeldMemory.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <chrono>
#include <string>
#include <vector>

using namespace vevedstudio;

namespace {

// One bone of hand-built armature data: its parent and sprite displays.
struct BoneSpec {
    std::string name;
    std::string parent;
    // Display names in index order; a bone without any gets key frames with display index -1, so
    // it shows nothing.
    std::vector<std::string> displays;
    // Position of the first key frame; the second stands 10 further on.
    float x = 0.0f;
};

} // namespace

// Fixture shared by the armature tests: it owns the data setup and the helpers that write sheets
// and register armatures, while the base class supplies the director, frame drawing and pixel
// reading.
class ArmatureGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes up first. The manager is then destroyed and fetched again, so the
        // test starts with no armature data left by earlier code in the process.
        GLTestFixture::SetUp();
        ArmatureDataManager::destroyInstance();
        manager = ArmatureDataManager::getInstance();
    }
    // Takes things down from users to providers: kept objects, then scene children, then the
    // singletons whose data they refer to, and the base fixture last.
    void TearDown() override
    {
        // An entry in kept stands for one reference owed. A test that releases an object itself
        // must take its entry out too, or it is released twice here.
        for (auto* object : kept)
            object->release();
        kept.clear();
        if (director->getRunningScene())
            director->getRunningScene()->removeAllChildren();
        ArmatureDataManager::destroyInstance();
        veved2d::SpriteFrameCache::destroyInstance();
        GLTestFixture::TearDown();
    }

    // A 16x8 sheet "<name>.plist": an opaque red 8x8 frame red.png and a
    // green one green.png (also named a.b.png).
    std::string sheet(const std::string& name = "sheet")
    {
        // Filled with 255 so that alpha is already opaque; the loop below writes only the three
        // colour bytes.
        imagetest::Bytes pixels(16 * 8 * 4, 255);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 16; ++x) {
                // Four bytes per pixel in rows of 16: x = 8, y = 1 starts at byte (16 + 8) * 4 =
                // 96, the first green pixel of the second row.
                unsigned char* p = &pixels[static_cast<size_t>(y * 16 + x) * 4];
                p[0] = x < 8 ? 255 : 0;
                p[1] = x < 8 ? 0 : 255;
                p[2] = 0;
            }
        }
        const imagetest::Bytes png = imagetest::encodeRGBAPNG(16, 8, pixels);
        dir.write(name + ".png", std::string(png.begin(), png.end()));
        std::string frames;
        // The third name reuses the green rectangle; its inner dot tests how the extension is cut
        // off a display name.
        const char* entries[][2] = {{"red.png", "{{0,0},{8,8}}"}, {"green.png", "{{8,0},{8,8}}"},
                                    {"a.b.png", "{{8,0},{8,8}}"}};
        for (const auto& entry : entries) {
            frames += std::string("<key>") + entry[0] + "</key><dict><key>frame</key><string>" + entry[1] +
                      "</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                      "<key>sourceSize</key><string>{8,8}</string></dict>";
        }
        const std::string plist = dir.write(
            name + ".plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
                "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
                "<string>" + name + ".png</string></dict></dict></plist>");
        // The frames must be in the cache before an armature naming them is created, since a
        // display whose frame is not found gets no node.
        veved2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
        return plist;
    }

    // Armature and animation data named `name`; the movement "move" moves
    // every bone from x to x + 10 over 11 frames.
    void define(const std::string& name, const std::vector<BoneSpec>& bones, float version = 0.2f)
    {
        auto* armature = ArmatureData::create();
        armature->name = name;
        armature->version = version;
        auto* animation = AnimationData::create();
        animation->name = name;
        auto* move = MovementData::create();
        move->name = "move";
        // Frames 0 to 10 inclusive make 11, so the second key frame is the last frame of the
        // movement.
        move->duration = 11;
        for (const BoneSpec& spec : bones) {
            auto* bone = BoneData::create();
            bone->name = spec.name;
            bone->parentName = spec.parent;
            for (const std::string& display : spec.displays) {
                auto* data = SpriteDisplayData::create();
                data->displayName = display;
                bone->addDisplayData(data);
            }
            armature->addBoneData(bone);
            auto* movementBone = MovementBoneData::create();
            movementBone->name = spec.name;
            // With key frames at 0 and 10 and x growing by the frame index, the tweened x at frame
            // f is spec.x + f. A bone with x = 30 is at 35 on frame 5, which the tests use to
            // predict positions.
            for (int f : {0, 10}) {
                auto* frame = FrameData::create();
                frame->frameIndex = f;
                frame->x = spec.x + static_cast<float>(f);
                // Key frames choose the display as they play: -1 hides it and 0 shows the first
                // one. A test that adds a display to a bone defined without any must force it, or
                // the movement hides it again.
                frame->displayIndex = spec.displays.empty() ? -1 : 0;
                movementBone->addFrameData(frame);
            }
            move->addMovementBoneData(movementBone);
        }
        animation->addMovement(move);
        // Both halves go under the same name, which is how a created armature finds its animation.
        manager->addArmatureData(name, armature);
        manager->addAnimationData(name, animation);
    }

    // The name is the display name without its last extension, "red" for "red.png". The pivot
    // becomes the anchor of the skin, and a contour gives the bone a collider detector.
    void texture(const std::string& name, float pivotX, float pivotY, bool contour)
    {
        auto* data = TextureData::create();
        data->name = name;
        data->pivotX = pivotX;
        data->pivotY = pivotY;
        if (contour) {
            // A triangle over the lower right half of an 8x8 frame; vertex 1 is the corner (8, 0).
            auto* shape = ContourData::create();
            shape->addVertex(veved2d::Vec2(0, 0));
            shape->addVertex(veved2d::Vec2(8, 0));
            shape->addVertex(veved2d::Vec2(8, 8));
            data->addContourData(shape);
        }
        manager->addTextureData(name, data);
    }

    // Starts a scene on first use and returns the same one afterwards. A frame is drawn after
    // runWithScene() so that the director has taken the scene up before it is asked for it.
    veved2d::Scene* scene()
    {
        if (!director->getRunningScene()) {
            director->runWithScene(veved2d::Scene::create());
            frame();
        }
        return director->getRunningScene();
    }

    testsupport::TempDir dir;
    // Not owned: it points at the singleton and is valid from SetUp until TearDown destroys the
    // instance.
    ArmatureDataManager* manager = nullptr;
};

TEST_F(ArmatureGL, CreateRegistersAnEmptyArmature)
{
    Armature* armature = Armature::create();
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getName(), "new_armature");
    // Creating without a name registers fresh data under "new_armature", and the armature shares
    // that registered object rather than holding a copy.
    EXPECT_EQ(manager->getArmatureData("new_armature"), armature->getArmatureData());
    EXPECT_NE(manager->getAnimationData("new_armature"), nullptr);
    // An unknown name gives null instead of an empty armature.
    EXPECT_EQ(Armature::create("nothing"), nullptr);

    // Bones without animation data: built, and nothing plays.
    auto* data = ArmatureData::create();
    auto* bone = BoneData::create();
    bone->name = "b";
    data->addBoneData(bone);
    manager->addArmatureData("still", data);
    Armature* still = Armature::create("still");
    ASSERT_NE(still, nullptr);
    ASSERT_NE(still->getBone("b"), nullptr);
    // With no animation data there is no movement to find by name or by index. Both calls must
    // leave the animation complete, and the update must run without one.
    still->getAnimation()->play("move");
    still->getAnimation()->playWithIndex(0);
    still->update(1.0f / 60.0f);
    EXPECT_TRUE(still->getAnimation()->isComplete());
}

TEST_F(ArmatureGL, ParentsAreBuiltFirstAndLoopsEnd)
{
    // Covers a chain listed child first, a loop of two, a bone that is its own parent and a parent
    // that does not exist.
    define("tree", {{"leaf", "mid", {}}, {"mid", "root", {}}, {"root", "", {}}, {"a", "b", {}}, {"b", "a", {}},
                    {"self", "self", {}}, {"orphan", "missing", {}}});
    Armature* armature = Armature::create("tree");
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getBoneDic().size(), 7);
    EXPECT_EQ(armature->getBone("leaf")->getParentBone(), armature->getBone("mid"));
    EXPECT_EQ(armature->getBone("mid")->getParentBone(), armature->getBone("root"));
    // One bone of the loop closes it as a top-level bone.
    Bone* a = armature->getBone("a");
    Bone* b = armature->getBone("b");
    // Comparing the two results with != demands exactly one surviving link: a under b or b under
    // a, but neither both nor none.
    EXPECT_TRUE((a->getParentBone() == b) != (b->getParentBone() == a));
    EXPECT_EQ(armature->getBone("self")->getParentBone(), nullptr);
    EXPECT_EQ(armature->getBone("orphan")->getParentBone(), nullptr);
    // A bone whose parent is not found must join the top-level list, since the update starts from
    // there and would otherwise never reach it.
    EXPECT_TRUE(armature->getTopBoneList().contains(armature->getBone("orphan")));
    armature->getAnimation()->play("move");
    // The update walks down the bone tree, so a loop left in it would keep this call from
    // returning.
    armature->update(1.0f / 60.0f);
}

TEST_F(ArmatureGL, DetachedBonesStopUpdating)
{
    define("pair", {{"root", "", {}}, {"child", "root", {}}});
    Armature* armature = keep(Armature::create("pair"));
    Bone* child = armature->getBone("child");
    // Detaching takes the bone from its parent without making it top-level. It stays in the
    // dictionary, found by name, but the walk of the update no longer meets it.
    armature->changeBoneParent(child, "");
    EXPECT_EQ(armature->getBone("child"), child);
    EXPECT_EQ(child->getParentBone(), nullptr);
    EXPECT_FALSE(armature->getTopBoneList().contains(child));
    EXPECT_TRUE(armature->getBone("root")->getChildBones().empty());
    // The value goes in by hand, with the dirty mark that asks for a recalculation. While the bone
    // is detached nothing acts on the mark, so 42 does not reach the world info.
    child->getTweenData()->x = 42.0f;
    child->setTransformDirty(true);
    armature->update(0.0f);
    EXPECT_NE(child->getWorldInfo()->x, 42.0f);
    armature->changeBoneParent(child, "root");
    // The mark is still set after the bone is put back, so this update computes the world
    // position: root at 0 plus 42.
    armature->update(0.0f);
    EXPECT_FLOAT_EQ(child->getWorldInfo()->x, 42.0f);

    armature->removeBone(child, true);
    EXPECT_EQ(armature->getBone("child"), nullptr);
    // Removal also clears the link from the bone to its armature, not just the dictionary entry.
    EXPECT_EQ(child->getArmature(), nullptr);
}

TEST_F(ArmatureGL, ContentSizeAnchorBoundingBoxAndHitTest)
{
    define("bare", {{"b", "", {}}});
    Armature* bare = Armature::create("bare");
    // A bone without a display adds nothing to the bounds, so the size is zero and the anchor
    // stays at the origin.
    EXPECT_EQ(bare->getContentSize().width, 0.0f);
    EXPECT_EQ(bare->getContentSize().height, 0.0f);
    EXPECT_EQ(bare->getAnchorPoint(), veved2d::Vec2(0, 0));

    sheet();
    texture("red", 0.5f, 0.5f, false);
    // No movement is played in this test: the bone already stands at the x of its first key frame,
    // 20, when create() returns.
    define("shown", {{"b", "", {"red.png"}, 20.0f}});
    Armature* armature = Armature::create("shown");
    ASSERT_NE(armature, nullptr);
    ASSERT_NE(armature->getBone("b")->getDisplayRenderNode(), nullptr);
    const veved2d::Rect box = armature->getBoundingBox();
    // The 8x8 frame is centred on the bone at (20, 0) by its pivot, so the box runs from 20 - 4 =
    // 16 to 24 in x and from -4 to 4 in y.
    EXPECT_FLOAT_EQ(box.origin.x, 16.0f);
    EXPECT_FLOAT_EQ(box.origin.y, -4.0f);
    EXPECT_FLOAT_EQ(armature->getContentSize().width, 8.0f);
    EXPECT_FLOAT_EQ(armature->getContentSize().height, 8.0f);
    // The offset is the box origin negated, which moves the lower left corner of the content to
    // (0, 0).
    EXPECT_EQ(armature->getOffsetPoints(), veved2d::Vec2(-16.0f, 4.0f));
    EXPECT_EQ(armature->getBoneAtPoint(20.0f, 0.0f), armature->getBone("b"));
    // (24, 4) is the far corner of the box, so the hit test counts the edges as inside.
    EXPECT_EQ(armature->getBoneAtPoint(24.0f, 4.0f), armature->getBone("b"));
    EXPECT_EQ(armature->getBoneAtPoint(10.0f, 0.0f), nullptr);
}

TEST_F(ArmatureGL, AdditiveBoneDrawsAdditively)
{
    sheet();
    texture("red", 0.0f, 0.0f, false);
    define("glow", {{"b", "", {"red.png"}}});
    scene();
    // The background is neither black nor white, so that replacing and adding colours give
    // different pixels.
    veved2d::LayerColor* gray = veved2d::LayerColor::create(veved2d::Color4B(100, 100, 100, 255));
    scene()->addChild(gray);
    Armature* normal = Armature::create("glow");
    Armature* additive = Armature::create("glow");
    // With pivot 0 the frames cover 8 pixels up and right from these positions; the pixels read at
    // (24, 24) and (64, 24) are their middles.
    normal->setPosition(20, 20);
    additive->setPosition(60, 20);
    scene()->addChild(normal);
    scene()->addChild(additive);
    additive->getBone("b")->setBlendFunc({770, 1});
    frame();
    EXPECT_TRUE(near(pixel(24, 24), 255, 0, 0, 2));
    // Red added to the gray: 255 + 100 is clamped to 255, and 0 + 100 leaves 100 in green and
    // blue. The normal armature covers the gray and stays pure red.
    EXPECT_TRUE(near(pixel(64, 24), 255, 100, 100, 2));
    EXPECT_TRUE(near(pixel(40, 24), 100, 100, 100, 2));
}

// Consecutive armatures in a batch node share a group command, and a child of another kind ends
// the run. Here the sprite stands between two armatures, so two groups are expected.
TEST_F(ArmatureGL, BatchNodeGroupsRunsOfArmatures)
{
    sheet();
    define("unit", {{"b", "", {"red.png"}}});
    BatchNode* batch = BatchNode::create();
    Armature* first = Armature::create("unit");
    batch->addChild(first);
    batch->addChild(veved2d::Sprite::createWithSpriteFrameName("green.png"));
    batch->addChild(Armature::create("unit"));
    EXPECT_EQ(first->getBatchNode(), batch);

    // The queue is emptied first so that what it holds afterwards comes from this visit alone;
    // nothing is drawn.
    renderer()->clean();
    batch->visit(renderer(), veved2d::Mat4::IDENTITY, 0);
    const veved2d::RenderQueue& top = renderer()->getRenderQueue(0);
    std::vector<int> groups;
    size_t others = 0;
    for (ssize_t i = 0; i < top.size(); ++i) {
        // A group command holds no drawing itself but the id of the queue its commands went to, so
        // the ids are collected and those queues are looked into below.
        if (top[i]->getType() == veved2d::RenderCommand::Type::GROUP_COMMAND)
            groups.push_back(static_cast<veved2d::GroupCommand*>(top[i])->getRenderQueueID());
        else
            ++others;
    }
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_NE(groups[0], groups[1]);
    // The sprite between them stays outside the groups.
    EXPECT_EQ(others, 1u);
    // An armature here has one bone with one skin, which makes one command in its group.
    for (int id : groups)
        EXPECT_EQ(renderer()->getRenderQueue(id).size(), 1);
    // Drops the queued commands before the children they came from change.
    renderer()->clean();

    batch->removeChild(first);
    // The back link must go with the child, or the armature would still draw as part of a batch it
    // has left.
    EXPECT_EQ(first->getBatchNode(), nullptr);
}

TEST_F(ArmatureGL, DisplayNamesChooseFramesAndTextureData)
{
    sheet();
    texture("red", 0.25f, 0.75f, true);
    texture("a.b", 0.1f, 0.1f, false);
    // The cases are a full frame name, one without its extension, one with an inner dot, a display
    // with no name and a frame that is not in the cache.
    define("names", {{"full", "", {"red.png"}}, {"bare", "", {"red"}}, {"dots", "", {"a.b.png"}}, {"none", "", {""}},
                     {"lost", "", {"missing.png"}}});
    Armature* armature = keep(Armature::create("names"));
    // Gives null both for a bone that shows nothing and for a display that is not a skin.
    auto skinOf = [&](const std::string& bone) {
        return dynamic_cast<Skin*>(armature->getBone(bone)->getDisplayRenderNode());
    };
    ASSERT_NE(skinOf("full"), nullptr);
    EXPECT_EQ(skinOf("full")->getDisplayName(), "red.png");
    EXPECT_EQ(skinOf("full")->getAnchorPoint(), veved2d::Vec2(0.25f, 0.75f));
    EXPECT_NE(armature->getBone("full")->getColliderDetector(), nullptr);
    ASSERT_NE(skinOf("bare"), nullptr);
    // The extension is added when the data leaves it out, so "red" finds the frame "red.png".
    EXPECT_EQ(skinOf("bare")->getDisplayName(), "red.png");
    ASSERT_NE(skinOf("dots"), nullptr);
    // Only the last extension is cut: "a.b.png" looks up "a.b". Cutting at the first dot would
    // look for "a" and miss this pivot.
    EXPECT_EQ(skinOf("dots")->getAnchorPoint(), veved2d::Vec2(0.1f, 0.1f));
    ASSERT_NE(skinOf("none"), nullptr);
    EXPECT_EQ(skinOf("none")->getDisplayName(), "");
    EXPECT_EQ(skinOf("none")->getTextureRect().size.width, 0.0f);
    EXPECT_EQ(armature->getBone("lost")->getDisplayRenderNode(), nullptr);
    // The display that could not be built still has its entry, so the display indices in key
    // frames keep pointing at the right ones.
    EXPECT_EQ(armature->getBone("lost")->getDisplayManager()->getDecorativeDisplayList().size(), 1);
}

TEST_F(ArmatureGL, ChangingAddingAndRemovingDisplays)
{
    sheet();
    define("swap", {{"b", "", {"red.png", "green.png"}}});
    Armature* armature = keep(Armature::create("swap"));
    Bone* bone = armature->getBone("b");
    DisplayManager* displays = bone->getDisplayManager();
    ASSERT_EQ(displays->getCurrentDisplayIndex(), 0);

    displays->changeDisplayWithIndex(-1, false);
    EXPECT_EQ(displays->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(displays->getDisplayRenderNodeType(), DisplayNone);
    // Asking for the index already current must change nothing.
    displays->changeDisplayWithIndex(-1, false);
    EXPECT_EQ(displays->getCurrentDisplayIndex(), -1);

    // Past the list: only the flag.
    displays->changeDisplayWithIndex(7, true);
    EXPECT_EQ(displays->getCurrentDisplayIndex(), -1);
    EXPECT_TRUE(displays->isForceChangeDisplay());
    EXPECT_EQ(displays->getDecorativeDisplayByIndex(7), nullptr);
    // An index past the end is ignored; both displays stay.
    displays->removeDisplay(7);
    EXPECT_EQ(displays->getDecorativeDisplayList().size(), 2);

    // A forced display ignores the key frames.
    displays->changeDisplayWithIndex(1, true);
    // The key frames of "move" carry display index 0, which would switch the bone back if the
    // display were not forced.
    armature->getAnimation()->play("move", 0);
    armature->update(1.0f / 60.0f);
    EXPECT_EQ(displays->getCurrentDisplayIndex(), 1);
    // Once the flag is cleared, the next jump applies the key frame again and its display 0
    // returns.
    displays->setForceChangeDisplay(false);
    armature->getAnimation()->gotoAndPlay(5);
    EXPECT_EQ(displays->getCurrentDisplayIndex(), 0);

    // At the current index the new display shows at once; beside it, the
    // list only grows.
    Skin* replacement = Skin::createWithSpriteFrameName("green.png");
    // Index 0 is in the list, so the entry there is replaced and the length stays 2.
    bone->addDisplay(replacement, 0);
    EXPECT_EQ(bone->getDisplayRenderNode(), replacement);
    Skin* extra = Skin::createWithSpriteFrameName("red.png");
    // Index 5 is past the two entries, so the display is appended at index 2, with no gap filled
    // in.
    bone->addDisplay(extra, 5);
    EXPECT_EQ(bone->getDisplayRenderNode(), replacement);
    EXPECT_EQ(displays->getDecorativeDisplayList().size(), 3);

    bone->changeDisplayWithName("green.png", false);
    // The skin put at index 0 was made from the same frame, yet the name selects index 1, the
    // entry from the armature data.
    EXPECT_EQ(displays->getCurrentDisplayIndex(), 1);
    bone->changeDisplayWithName("nothing", false);
    EXPECT_EQ(displays->getCurrentDisplayIndex(), 1);
    // Removing the display that is showing leaves the bone showing nothing; the next one does not
    // move up into view.
    bone->removeDisplay(1);
    EXPECT_EQ(bone->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(displays->getDecorativeDisplayList().size(), 2);
}

TEST_F(ArmatureGL, NestedArmatureAndParticleDisplaysFollowTheirBones)
{
    sheet();
    define("inner", {{"i", "", {"red.png"}}});
    define("outer", {{"o", "", {}, 30.0f}});
    Armature* outer = keep(Armature::create("outer"));
    Bone* bone = outer->getBone("o");
    auto* nestedData = ArmatureDisplayData::create();
    nestedData->displayName = "inner";
    bone->addDisplay(nestedData, 0);
    // Forced, because the bone was defined without displays and its key frames say -1, which would
    // hide the nested armature during play.
    bone->changeDisplayWithIndex(0, true);
    Armature* inner = bone->getChildArmature();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getParentBone(), bone);
    outer->getAnimation()->play("move", 0);
    outer->getAnimation()->gotoAndPause(5);
    const veved2d::Mat4& innerMatrix = inner->getBone("i")->getNodeToArmatureTransform();
    // The outer bone is at 30 + 5 = 35 on frame 5 and the inner bone at 0 in its own armature;
    // element 12 is the x translation, so the parent bone has been carried into the matrix.
    EXPECT_NEAR(innerMatrix.m[12], 35.0f, 1e-4);

    // Kept by the test so that the particle system outlives the armature and its parent link can
    // still be read at the end.
    veved2d::ParticleSystemQuad* particles = keep(veved2d::ParticleSystemQuad::createWithTotalParticles(4));
    bone->addDisplay(particles, 1);
    bone->changeDisplayWithIndex(1, true);
    EXPECT_EQ(bone->getChildArmature(), nullptr);
    EXPECT_EQ(particles->getParent(), outer);
    // The particle system points to the armature as its parent without being in the child list, so
    // the ordinary removal of children would not clear that pointer.
    EXPECT_FALSE(outer->getChildren().contains(particles));
    outer->getAnimation()->gotoAndPause(8);
    // 30 + 8 on frame 8, set as the node position rather than through a bone matrix.
    EXPECT_NEAR(particles->getPositionX(), 38.0f, 1e-4);

    // A particle file that does not load gives no display; an armature
    // naming its own owner gives none either.
    auto* badParticle = ParticleDisplayData::create();
    badParticle->displayName = dir / "none.plist";
    bone->addDisplay(badParticle, 2);
    EXPECT_EQ(bone->getDisplayManager()->getDecorativeDisplayByIndex(2)->getDisplay(), nullptr);
    // Building "outer" inside "outer" would nest without end, so the display is refused while its
    // entry keeps its index.
    auto* selfData = ArmatureDisplayData::create();
    selfData->displayName = "outer";
    bone->addDisplay(selfData, 3);
    EXPECT_EQ(bone->getDisplayManager()->getDecorativeDisplayByIndex(3)->getDisplay(), nullptr);

    // Dropped with the armature, the particle system keeps no parent link.
    outer->removeBone(bone, true);
    // The outer armature was the first object kept, so it is the first entry. It is taken off the
    // list and released by hand, which ends it here and stops TearDown from releasing it again.
    kept.erase(kept.begin());
    outer->release();
    EXPECT_EQ(particles->getParent(), nullptr);
}

TEST_F(ArmatureGL, ColliderVerticesFollowAMovingBone)
{
    sheet();
    texture("red", 0.0f, 0.0f, true);
    define("hit", {{"b", "", {"red.png"}}});
    Armature* armature = keep(Armature::create("hit"));
    ColliderDetector* detector = armature->getBone("b")->getColliderDetector();
    ASSERT_NE(detector, nullptr);
    EXPECT_TRUE(detector->getActive());
    armature->getAnimation()->play("move", 0);
    armature->getAnimation()->gotoAndPause(0);
    // Vertex 1 is the contour corner (8, 0). Comparing two frames cancels its own offset and
    // leaves the movement of the bone, from x = 0 to x = 6.
    const float before = detector->getColliderBodyList().at(0)->getCalculatedVertexList()[1].x;
    armature->getAnimation()->gotoAndPause(6);
    const float after = detector->getColliderBodyList().at(0)->getCalculatedVertexList()[1].x;
    EXPECT_NEAR(after - before, 6.0f, 1e-3);
    // The outlines go straight to GL.
    armature->drawContour();
}

TEST_F(ArmatureGL, ExportJsonArmatureDrawsAndMovesItsSkins)
{
    // Frames named after the writer's displays, bone0.png to bone2.png.
    imagetest::Bytes pixels(8 * 8 * 4, 255);
    // Red and alpha keep their 255, which makes the frame opaque magenta, a colour that stands out
    // in the pixel checks.
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i + 1] = 0;
        pixels[i + 2] = 255;
    }
    const imagetest::Bytes png = imagetest::encodeRGBAPNG(8, 8, pixels);
    dir.write("bones.png", std::string(png.begin(), png.end()));
    std::string frames;
    for (int b = 0; b < 3; ++b)
        frames += "<key>" + exportjson::boneName(b) +
                  ".png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key>"
                  "<string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{8,8}</string></dict>";
    dir.write("bones.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
                  "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
                  "<string>bones.png</string></dict></dict></plist>");
    exportjson::Shape shape;
    shape.sheets = {"bones.png"};
    const std::string path = dir.write("hero.ExportJson", exportjson::write(shape));
    // The image, its plist and the skeleton are registered together, so the frames are known when
    // the armature is created.
    manager->addArmatureFileInfo(dir / "bones.png", dir / "bones.plist", path);

    scene();
    Armature* armature = Armature::create("hero");
    ASSERT_NE(armature, nullptr);
    armature->setPosition(60, 60);
    scene()->addChild(armature);
    armature->getAnimation()->play("move0");
    Skin* skin = dynamic_cast<Skin*>(armature->getBone("bone0")->getDisplayRenderNode());
    ASSERT_NE(skin, nullptr);
    frame();
    // The box of the skin is in armature space, so its middle is taken through the armature's
    // world transform to find the pixel. It is worked out anew at each call because the skin
    // moves.
    auto centre = [&] {
        const veved2d::Rect box = skin->getBoundingBox();
        return veved2d::applyTransformToPoint(veved2d::Vec2(box.getMidX(), box.getMidY()),
                                              armature->getNodeToWorldTransform());
    };
    const veved2d::Vec2 first = centre();
    EXPECT_TRUE(near(pixel(static_cast<int>(first.x), static_cast<int>(first.y)), 255, 0, 255, 2));
    for (int i = 0; i < 20; ++i)
        frame();
    const veved2d::Vec2 later = centre();
    EXPECT_GT(later.distance(first), 0.5f);
    // Reading the pixel at the new centre shows that the drawn quad followed the transform, not
    // just the numbers.
    EXPECT_TRUE(near(pixel(static_cast<int>(later.x), static_cast<int>(later.y)), 255, 0, 255, 2));
}

namespace {

// Counts the armatures below the given one at any depth, leaving itself out. Two per level over
// three levels gives 2 + 4 + 8 = 14. A refused display holds a null node, which the cast passes
// over.
int nestedArmatures(Armature* armature)
{
    int count = 0;
    for (const auto& entry : armature->getBoneDic())
        for (DecorativeDisplay* display : entry.second->getDisplayManager()->getDecorativeDisplayList())
            if (auto* nested = dynamic_cast<Armature*>(display->getDisplay()))
                count += 1 + nestedArmatures(nested);
    return count;
}

} // namespace

// A build makes its nested armatures within a budget of the file's size:
// a small file asking for 2^23 of them gets an armature, with one log line.
TEST_F(ArmatureGL, NestedArmaturesStayWithinTheBudgetOfTheirFile)
{
    // Two-fold over 22 levels asks for 2 + 4 + ... + 2^22 = 2^23 - 2 nested armatures from a short
    // text.
    const std::string fanOut = exportjson::fanOut("F", 22, 2);
    const std::string path = dir.write("fan.ExportJson", fanOut);
    manager->addArmatureFileInfo(path);
    Armature* armature = nullptr;
    const auto begin = std::chrono::steady_clock::now();
    const std::string out = testsupport::logOf([&] { armature = Armature::create("F0"); });
    // The time limit catches a build that walks the whole tree even if it makes few objects.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    ASSERT_NE(armature, nullptr);
    // However many displays are refused, the build reports it once.
    EXPECT_EQ(testsupport::lineCount(out), 1) << out;
    EXPECT_NE(out.find("fan.ExportJson"), std::string::npos) << out;
    const int nested = nestedArmatures(armature);
    // One path down the 22 levels takes 22 nested armatures, so more than that shows the build
    // went on to other branches.
    EXPECT_GT(nested, 22);
    EXPECT_LT(nested, static_cast<int>(veved2d::ReadBudget::kBaseUnits +
                                       veved2d::ReadBudget::kUnitsPerByte * fanOut.size()));

    // Two-fold, three levels deep: all 14 nested armatures, no log line.
    manager->addArmatureFileInfo(dir.write("small.ExportJson", exportjson::fanOut("S", 3, 2)));
    const std::string quiet = testsupport::logOf([&] { armature = Armature::create("S0"); });
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(nestedArmatures(armature), 14);
    EXPECT_EQ(quiet, "");
    // each build has its own budget
    EXPECT_EQ(testsupport::logOf([&] { EXPECT_NE(Armature::create("S0"), nullptr); }), "");
}

namespace {

// The objects a build made: armatures, bones, display nodes and skins.
struct Made {
    size_t armatures = 0, bones = 0, displays = 0, skins = 0;
    size_t total() const { return armatures + bones + displays + skins; }
};

// Adds up the objects in the whole tree. A nested armature counts twice, as the display of its
// bone and as an armature in its own right, just as a sprite counts as display and skin. Case W
// gives 1 armature + 1 bone + 300 displays + 300 skins = 602.
void countMade(Armature* armature, Made& made)
{
    ++made.armatures;
    for (const auto& entry : armature->getBoneDic()) {
        ++made.bones;
        for (DecorativeDisplay* display : entry.second->getDisplayManager()->getDecorativeDisplayList()) {
            veved2d::Node* node = display->getDisplay();
            // A refused display has an entry but no node, so it costs nothing in the count.
            if (!node)
                continue;
            ++made.displays;
            if (dynamic_cast<Skin*>(node))
                ++made.skins;
            if (auto* nested = dynamic_cast<Armature*>(node))
                countMade(nested, made);
        }
    }
}

} // namespace

// Displays count in the budget of a build: armatures showing empty sprite
// displays through nested armatures make no more objects than the budget's
// figure of their file (plus the bones of the last armature admitted, one
// here), with one log line naming the file, the armature and the bone; a
// refused display keeps its place, empty. The larger rows are read at one
// unit per byte, which keeps their memory small; their figure scales with it.
TEST_F(ArmatureGL, DisplaysStayWithinTheBudgetOfTheirFile)
{
    struct Case {
        const char* name;
        int depth, fan, leafDisplays;
        size_t unitsPerByte;
        // Whether the build is expected to run out of budget and say so.
        bool refused;
    };
    // T asks for 2^11 * 300 = 614,400 sprite displays and U for twice that, V for 1500 * 1500 =
    // 2,250,000 from a wide, flat file. W fits its budget and must come through whole and silent.
    const Case cases[] = {
        {"T", 11, 2, 300, veved2d::ReadBudget::kUnitsPerByte, true},
        {"U", 11, 2, 600, veved2d::ReadBudget::kUnitsPerByte, true},
        {"V", 1, 1500, 1500, 1, true},
        {"W", 0, 0, 300, veved2d::ReadBudget::kUnitsPerByte, false},
    };
    // Growth and file size for T at index 0 and U at index 1, compared after the loop.
    long grown[2] = {0, 0};
    size_t bytes[2] = {0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = exportjson::fanOut(c.name, c.depth, c.fan, c.leafDisplays);
        const std::string file = std::string(c.name) + ".ExportJson";
        manager->addArmatureFileInfo(dir.write(file, text));
        // Objects still waiting in the pool are freed before the first reading, so they do not
        // blur the growth measured for this build.
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        DisplayFactory::buildBudget().setUnitsPerByte(c.unitsPerByte);
        const long before = testsupport::heldBytes();
        Armature* armature = nullptr;
        const std::string out = testsupport::logOf([&] { armature = Armature::create(std::string(c.name) + "0"); });
        const long growth = testsupport::heldBytes() - before;
        // The budget object is shared by later builds, so the rate is put back before the
        // assertions, which may leave the test early.
        DisplayFactory::buildBudget().setUnitsPerByte(veved2d::ReadBudget::kUnitsPerByte);
        ASSERT_NE(armature, nullptr);
        Made made;
        countMade(armature, made);
        // The extra 1 is the single bone of the last armature admitted.
        EXPECT_LE(made.total(), veved2d::ReadBudget::kBaseUnits + c.unitsPerByte * text.size() + 1)
            << made.armatures << " armatures, " << made.skins << " skins";
        if (c.refused) {
            EXPECT_EQ(testsupport::lineCount(out), 1) << out;
            EXPECT_NE(out.find(file), std::string::npos) << out;
            EXPECT_NE(out.find("bone \"b\""), std::string::npos) << out;
            // The quote is left open on purpose: the level number follows the letter, and the
            // budget may run out at any level.
            EXPECT_NE(out.find("Armature \"" + std::string(c.name)), std::string::npos) << out;
        } else {
            EXPECT_EQ(out, "");
            EXPECT_EQ(made.skins, static_cast<size_t>(c.leafDisplays));
        }
        // Every display keeps its place in its bone's list, refused ones empty.
        const auto& list = armature->getBone("b")->getDisplayManager()->getDecorativeDisplayList();
        EXPECT_EQ(list.size(), static_cast<ssize_t>(c.depth == 0 ? c.leafDisplays : c.fan));
        // Case V: the budget is spent before the last of the 1500 nested armatures. Its entry has
        // no node but still has its data, naming "V1".
        if (c.depth == 1) {
            EXPECT_EQ(list.back()->getDisplay(), nullptr);
            ASSERT_NE(list.back()->getDisplayData(), nullptr);
            EXPECT_EQ(list.back()->getDisplayData()->displayName, std::string(c.name) + "1");
        }
        if (c.name[0] == 'T' || c.name[0] == 'U') {
            const int at = c.name[0] == 'T' ? 0 : 1;
            grown[at] = growth;
            bytes[at] = text.size();
        }
        // Nothing else holds the armature, so this frees it before the next case takes its first
        // reading; it must not be used after this line.
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
    // 200 MiB, an absolute limit for T; the ratio below would not notice if both builds were
    // equally wasteful.
    EXPECT_LT(grown[0], 200l << 20);
    // Twice the displays: about twice the memory.
    EXPECT_LT(static_cast<double>(grown[1]) / static_cast<double>(grown[0]),
              1.25 * static_cast<double>(bytes[1]) / static_cast<double>(bytes[0]))
        << grown[0] << " and " << grown[1] << " bytes";
}

// The parent holds the only reference; a frame-event handler takes the
// armature out: the update that delivered the event ends on it, and it
// goes with the autorelease pool.
TEST_F(ArmatureGL, AFrameEventHandlerMayRemoveItsArmature)
{
    manager->addArmatureFileInfo(dir.write("hero.ExportJson", exportjson::write(exportjson::Shape())));
    auto* parent = keep(veved2d::Node::create());
    Armature* armature = Armature::create("hero");
    ASSERT_NE(armature, nullptr);
    parent->addChild(armature);
    int events = 0;
    // Runs inside update(), so the armature loses its parent's reference while its own code is
    // still on the stack. It may run again in that update, when there is no parent left to remove
    // it from.
    armature->getAnimation()->setFrameEventCallFunc([&](Bone*, const std::string&, int, int) {
        ++events;
        armature->removeFromParent();
    });
    armature->getAnimation()->play("move0", -1, 1);
    // Drops the pool's reference from create(). Without this the pool would keep the armature
    // alive through the removal and the test would prove nothing.
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    // Watches the armature without holding it, so it does not add to the references under test.
    veved2d::WeakRef<Armature> weak(armature);
    // At most 120 steps, two seconds of animation. The event count is checked before each step, so
    // no update is started on an armature that has been removed.
    for (int i = 0; i < 120 && events == 0; ++i)
        armature->update(1 / 60.0f);
    EXPECT_GT(events, 0); // the update delivers its other events too
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    // The update left its last reference in the pool; clearing it must destroy the armature, which
    // the weak reference shows by turning null.
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(weak.get(), nullptr);
}
