/*
 * Loads armature files with real sprite sheets and checks which sheets reach the sprite frame
 * cache, which plists the file record lists and how many references a frame ends up with. The
 * tests write plists, PNGs and an ExportJson into a temporary folder, load them through the data
 * manager or the frame holder, and then look frames up by name. The manager and the frame cache
 * are singletons, so the fixture destroys both after each test. Asynchronous loads finish only
 * while the test keeps running frames.
 */
#include <gtest/gtest.h>

#include "engine/editor-support/studio/armature/ArmatureDataManager.h"
#include "engine/editor-support/studio/armature/DataReaderHelper.h"
#include "engine/platform/ImageTestSupport.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "support/ExportJsonWriter.h"
#include "support/GLTestFixture.h"
#include "support/TempDir.h"

#include <string>
#include <vector>

using namespace vevedstudio;

// Looks the watched frame up inside the callback itself, which is the only way to tell that a
// sheet arrived before the progress call rather than shortly after it. Set watched before starting
// the load.
class SheetProgressTarget : public veved2d::Ref {
public:
    void onProgress(float progress)
    {
        values.push_back(progress);
        // Overwritten by each call, so after several calls it describes the last one.
        framesKnownAtCall = veved2d::SpriteFrameCache::getInstance()->getSpriteFrameByName(watched) != nullptr;
    }
    std::vector<float> values;
    std::string watched;
    bool framesKnownAtCall = false;
};

namespace {

// The cast fits a member of the derived class into the callback type, so it may only be invoked on
// a SheetProgressTarget.
const veved2d::SEL_SCHEDULE kProgress = static_cast<veved2d::SEL_SCHEDULE>(&SheetProgressTarget::onProgress);

} // namespace

class ArmatureSheetsGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes up first and goes down last, so the manager and the cached frames
        // live entirely within its lifetime.
        GLTestFixture::SetUp();
        // A manager left over from earlier would still have its file records, and a file already
        // recorded is not parsed again.
        ArmatureDataManager::destroyInstance();
        manager = ArmatureDataManager::getInstance();
        target = new SheetProgressTarget();
    }
    void TearDown() override
    {
        ArmatureDataManager::destroyInstance();
        veved2d::SpriteFrameCache::destroyInstance();
        target->release();
        GLTestFixture::TearDown();
    }

    // A 4x4 sheet "<name>.plist" + "<name>.png" of two frames, <name>_a and
    // <name>_b, under sub/.
    void sheet(const std::string& name, bool withImage = true)
    {
        // Both frames cover the same 2x2 rectangle, since the tests tell them apart by name only.
        // For "body" the keys are body_a.png and body_b.png and the texture is body.png. Without
        // an image the plist names a PNG that does not exist.
        std::string frames;
        for (const char* part : {"_a", "_b"}) {
            frames += "<key>" + name + part +
                      ".png</key><dict><key>frame</key><string>{{0,0},{2,2}}</string><key>offset</key>"
                      "<string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{2,2}</string>"
                      "</dict>";
        }
        dir.write("sub/" + name + ".plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" +
                      frames + "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                               "<key>textureFileName</key><string>" +
                      name + ".png</string><key>size</key><string>{4,4}</string></dict></dict></plist>");
        if (withImage)
            image("sub/" + name + ".png");
    }
    void image(const std::string& path)
    {
        // 64 bytes are 4 x 4 pixels of 4 channels, each channel set to 200.
        const imagetest::Bytes bytes = imagetest::encodeRGBAPNG(4, 4, imagetest::Bytes(64, 200));
        dir.write(path, std::string(bytes.begin(), bytes.end()));
    }
    // Writes the file beside the sheets, so a listed "body.png" leads to sub/body.plist. The
    // returned path is also the key under which the manager keeps the file's record.
    std::string config(const std::vector<std::string>& sheets, const std::string& name = "hero")
    {
        exportjson::Shape shape;
        shape.name = name;
        shape.sheets = sheets;
        return dir.write("sub/" + name + ".ExportJson", exportjson::write(shape));
    }
    static veved2d::SpriteFrame* frameNamed(const std::string& name)
    {
        return veved2d::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }

    testsupport::TempDir dir;
    ArmatureDataManager* manager = nullptr;
    SheetProgressTarget* target = nullptr;
};

// Of the four listed names two get through: body.png, and nodot, which has no extension. The
// particle plist and the plist without its PNG are passed over without failing the load of the
// armature.
TEST_F(ArmatureSheetsGL, SynchronousLoadSkipsParticleSheetsAndMissingImages)
{
    sheet("body");
    sheet("nodot");
    sheet("lonely", false);
    // This plist has particle settings and no frames. Its PNG does exist, so a missing image
    // cannot be what keeps it out.
    dir.write("sub/fire.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>particleLifespan</key><real>1</real>"
              "</dict></plist>");
    image("sub/fire.png");
    const std::string path = config({"body.png", "fire.png", "lonely.png", "nodot"});
    manager->addArmatureFileInfo(path);
    ASSERT_NE(manager->getArmatureData("hero"), nullptr);
    EXPECT_EQ(manager->getFileRecord(path)->plistFiles,
              (std::vector<std::string>{dir / "sub/body.plist", dir / "sub/nodot.plist"}));
    ASSERT_NE(frameNamed("body_a.png"), nullptr);
    EXPECT_NE(frameNamed("nodot_b.png"), nullptr);
    EXPECT_EQ(frameNamed("lonely_a.png"), nullptr);
    // Held by the cache and the holder once the frame's pool is cleared.
    frame();
    EXPECT_EQ(frameNamed("body_a.png")->getReferenceCount(), 2u);

    // Removing the file has to undo both references, the cache's and the holder's.
    manager->removeArmatureFileInfo(path);
    EXPECT_EQ(frameNamed("body_a.png"), nullptr);
    EXPECT_EQ(SpriteFrameHolder::getInstance()->heldFramesOf(dir / "sub/body.plist"), nullptr);
}

TEST_F(ArmatureSheetsGL, WithoutAutoLoadingOnlyTheGivenSheetIsAddedEveryTime)
{
    sheet("body");
    sheet("given");
    const std::string path = config({"body.png"});
    const std::string plist = dir / "sub/given.plist";
    const std::string png = dir / "sub/given.png";
    // Naming a sheet in the call switches auto-loading off, so body.png stays out although the
    // config lists it and its files exist.
    manager->addArmatureFileInfo(png, plist, path);
    EXPECT_FALSE(manager->isAutoLoadSpriteFile());
    EXPECT_EQ(frameNamed("body_a.png"), nullptr);
    ASSERT_NE(frameNamed("given_a.png"), nullptr);
    ArmatureData* armature = manager->getArmatureData("hero");
    ASSERT_NE(armature, nullptr);

    // The file is loaded already: no data again, but the sheet once more.
    manager->addArmatureFileInfo(png, plist, path);
    EXPECT_EQ(manager->getArmatureData("hero"), armature);
    // The record gains one plist entry per call, duplicates included, while the armature is listed
    // once.
    EXPECT_EQ(manager->getFileRecord(path)->plistFiles, (std::vector<std::string>{plist, plist}));
    EXPECT_EQ(manager->getFileRecord(path)->armatures.size(), 1u);
    frame();
    // Adding the sheet again takes no further reference: the count is still one for the cache and
    // one for the holder.
    EXPECT_EQ(frameNamed("given_a.png")->getReferenceCount(), 2u);
}

TEST_F(ArmatureSheetsGL, HolderRetainsOnceAndKeepsNullEntries)
{
    sheet("body");
    const std::string plist = dir / "sub/body.plist";
    SpriteFrameHolder* holder = SpriteFrameHolder::getInstance();
    // Frames the cache does not know are held as null entries.
    holder->holdFrames(plist);
    // The plist names two frames, so the list has two entries even though neither was found in the
    // cache.
    ASSERT_NE(holder->heldFramesOf(plist), nullptr);
    EXPECT_EQ(*holder->heldFramesOf(plist), (std::vector<veved2d::SpriteFrame*>{nullptr, nullptr}));
    holder->dropFrames(plist);
    EXPECT_EQ(holder->heldFramesOf(plist), nullptr);

    holder->addFramesFromFile(plist, dir / "sub/body.png");
    frame();
    veved2d::SpriteFrame* held = frameNamed("body_a.png");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->getReferenceCount(), 2u);
    // This extra reference keeps the frame alive once cache and holder let go, so its count can
    // still be read. It goes 2, 3 after the retain, 2 after the first drop, 2 after the second,
    // and 1 after the removal.
    held->retain();
    holder->dropFrames(plist);
    EXPECT_EQ(held->getReferenceCount(), 2u);
    // Nothing is held for this plist any more, so a second drop must not release the frame again.
    holder->dropFrames(plist);
    EXPECT_EQ(held->getReferenceCount(), 2u);
    holder->removeFramesFromFile(plist);
    EXPECT_EQ(held->getReferenceCount(), 1u);
    held->release();

    // A plist that does not read holds nothing.
    holder->holdFrames(dir / "sub/none.plist");
    // An unreadable plist leaves an empty list behind, unlike a dropped one, for which
    // heldFramesOf returns null.
    EXPECT_TRUE(holder->heldFramesOf(dir / "sub/none.plist")->empty());
}

TEST_F(ArmatureSheetsGL, AsyncLoadDeliversListedSheetsBeforeTheCallback)
{
    sheet("body");
    sheet("given");
    target->watched = "body_a.png";
    const std::string path = config({"body.png"});
    manager->addArmatureFileInfoAsync(path, target, kProgress);
    // The call itself delivers nothing; the sheet shows up only once frames have run.
    EXPECT_EQ(frameNamed("body_a.png"), nullptr);
    // Gives up after 3000 rounds of at least a millisecond each, so a load that never reports
    // fails at the assertion below instead of hanging.
    for (int i = 0; i < 3000 && target->values.empty(); ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(target->values.size(), 1u);
    EXPECT_TRUE(target->framesKnownAtCall);
    EXPECT_NE(manager->getArmatureData("hero"), nullptr);
    EXPECT_EQ(manager->getFileRecord(path)->plistFiles, std::vector<std::string>{dir / "sub/body.plist"});

    // The form with a sheet adds it at once and again at delivery; with
    // auto-loading off the listed sheets stay out.
    const std::string other = config({"body.png"}, "other");
    const std::string plist = dir / "sub/given.plist";
    // Takes body's frames out of the cache again, otherwise the last check of this test would find
    // those of the first load.
    manager->removeArmatureFileInfo(path);
    target->watched = "given_a.png";
    manager->addArmatureFileInfoAsync(dir / "sub/given.png", plist, other, target, kProgress);
    EXPECT_NE(frameNamed("given_a.png"), nullptr);
    // The values of the first load are still in the list, so the second one is awaited as size 2.
    for (int i = 0; i < 3000 && target->values.size() < 2; ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(target->values.size(), 2u);
    EXPECT_EQ(manager->getFileRecord(other)->plistFiles, (std::vector<std::string>{plist, plist}));
    EXPECT_EQ(frameNamed("body_a.png"), nullptr);
}
