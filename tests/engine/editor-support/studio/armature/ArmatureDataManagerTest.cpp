/*
 * Checks how the armature data manager ties data to the files it came from. Adding a file stores
 * its data by name and notes the names in a record for the path; removing the file uses that
 * record to take the data out again. Data added without a file goes into the record of the empty
 * path.
 */
#include "ArmatureFixture.h"

using namespace vevedstudio;
using armaturetest::ArmatureFixture;

namespace {

// The names go into the JSON text unescaped, so they must not contain quotes or backslashes.
std::string oneArmature(const std::string& name, const std::string& bone)
{
    return R"({"armature_data":[{"name":")" + name + R"(","bone_data":[{"name":")" + bone + R"("}]}]})";
}

} // namespace

TEST_F(ArmatureFixture, TwoFilesSharingAnArmatureName)
{
    const std::string first = writeFile("one.ExportJson", oneArmature("shared", "first"));
    const std::string second = writeFile("two.ExportJson", oneArmature("shared", "second"));
    manager->addArmatureFileInfo(first);
    manager->addArmatureFileInfo(second);
    ASSERT_NE(manager->getArmatureData("shared"), nullptr);
    // The later file replaces the entry, so the bone is "second", but the records of both files
    // keep the name.
    EXPECT_NE(manager->getArmatureData("shared")->getBoneData("second"), nullptr);
    EXPECT_EQ(manager->getFileRecord(first)->armatures, std::vector<std::string>{"shared"});
    EXPECT_EQ(manager->getFileRecord(second)->armatures, std::vector<std::string>{"shared"});
    // Removing either removes whichever entry is current.
    manager->removeArmatureFileInfo(first);
    EXPECT_EQ(manager->getArmatureData("shared"), nullptr);
    EXPECT_TRUE(manager->hasFileRecord(second));
    // Its armature is already gone, so this removal has just the record left to drop.
    manager->removeArmatureFileInfo(second);
    EXPECT_FALSE(manager->hasFileRecord(second));
}

TEST_F(ArmatureFixture, DataByHandUnderTheEmptyPathAndRemovingANeverAddedPath)
{
    auto* armature = new ArmatureData();
    armature->name = "byhand";
    manager->addArmatureData("byhand", armature);
    auto* texture = new TextureData();
    manager->addTextureData("tex", texture);
    // One reference from new and one held by the manager.
    EXPECT_EQ(armature->getReferenceCount(), 2u);
    EXPECT_EQ(manager->getFileRecord("")->armatures, std::vector<std::string>{"byhand"});

    const std::string loaded = writeFile("kept.ExportJson", oneArmature("kept", "b"));
    manager->addArmatureFileInfo(loaded);
    // Removing an unknown path creates no record for it and leaves both armatures, "byhand" and
    // "kept", in place.
    manager->removeArmatureFileInfo(dir / "never.ExportJson");
    EXPECT_FALSE(manager->hasFileRecord(dir / "never.ExportJson"));
    EXPECT_EQ(manager->getArmatureDatas().size(), 2);

    // Takes out the data added by hand, texture included, and gives back the manager's reference.
    // "kept" belongs to another record and stays.
    manager->removeArmatureFileInfo("");
    EXPECT_EQ(manager->getArmatureData("byhand"), nullptr);
    EXPECT_EQ(manager->getTextureData("tex"), nullptr);
    EXPECT_EQ(armature->getReferenceCount(), 1u);
    EXPECT_NE(manager->getArmatureData("kept"), nullptr);
    manager->removeArmatureData("kept");
    // A repeated removal of the same name has no effect.
    manager->removeArmatureData("kept");
    EXPECT_TRUE(manager->getArmatureDatas().empty());
    armature->release();
    texture->release();
}

TEST_F(ArmatureFixture, DestroyInstanceReleasesTheDataAndForgetsTheFiles)
{
    const std::string path = writeFile("hero.ExportJson", oneArmature("hero", "b"));
    manager->addArmatureFileInfo(path);
    ArmatureData* armature = manager->getArmatureData("hero");
    // Keeps the armature readable after the manager is destroyed; the count then shows that the
    // manager gave up its own reference.
    armature->retain();
    ArmatureDataManager::destroyInstance();
    EXPECT_EQ(armature->getReferenceCount(), 1u);
    armature->release();
    EXPECT_FALSE(DataReaderHelper::isFileLoaded(path));
    // The old pointer is dangling now, so the fixture's member has to be fetched again.
    manager = ArmatureDataManager::getInstance();
    EXPECT_FALSE(manager->isAutoLoadSpriteFile());
    // The same path must be read anew. If it still counted as loaded, the new manager would have
    // no "hero".
    manager->addArmatureFileInfo(path);
    EXPECT_TRUE(manager->isAutoLoadSpriteFile());
    EXPECT_NE(manager->getArmatureData("hero"), nullptr);
}
