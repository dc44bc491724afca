/*
 * Checks how material scripts become PUMaterial objects in the process-wide cache. A file is
 * compiled into nodes, the translators fill a material from its passes and texture units, and the
 * cache hands it out by name. The tests cover folder scans, defaults, the blend table, the effect
 * of malformed lines, and materials written inside a particle script. Since cache, compiler and
 * translate manager outlive a test, the fixture destroys them after each one.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene3d/particles/PUScriptTestSupport.h"
#include "engine/scene3d/particles/script/PUMaterialTranslator.h"
#include "engine/scene3d/particles/script/PUScriptCompiler.h"
#include "engine/scene3d/particles/script/PUTranslateManager.h"
#include "engine/scene3d/particles/system/PUMaterialCache.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace veved2d {
namespace {

// Keeps process-wide state from leaking between tests: the file search paths are saved before a
// test and put back after it, and the three singletons are dropped, then whatever waits in the
// autorelease pool.
class PUMaterialTest : public ::testing::Test {
protected:
    void SetUp() override { searchPaths = FileUtils::getInstance()->getSearchPaths(); }
    void TearDown() override
    {
        FileUtils::getInstance()->setSearchPaths(searchPaths);
        PUMaterialCache::destroyInstance();
        PUScriptCompiler::destroyInstance();
        PUTranslateManager::destroyInstance();
        pool.clear();
    }

    // A material of its own name whose one pass has the given body.
    PUMaterial* pass(const std::string& body)
    {
        // The first material of a name wins, so a repeated name would return the settings of an
        // earlier call.
        const std::string name = "M" + std::to_string(n++);
        const std::string path =
            dir.write(name + ".material", "material " + name + "\n{\n technique\n {\n  pass\n  {\n" + body +
                                              "\n  }\n }\n}\n");
        EXPECT_TRUE(PUMaterialCache::Instance()->loadMaterials(path));
        return PUMaterialCache::Instance()->getMaterial(name);
    }

    AutoreleasePool pool;
    testsupport::TempDir dir;
    std::vector<std::string> searchPaths;
    int n = 0;
};

TEST_F(PUMaterialTest, FolderScanFirstNameWinsAndCompiledFilesAreNotTranslatedAgain)
{
    // Shared stands in both files with opposite lighting, so the flag tells which file was read
    // first. The upper-case ending of the other file also checks that the extension matches in
    // either case.
    dir.write("mats/b.material", "material Shared { technique { pass { lighting on } } }\nmaterial B { }\n");
    dir.write("mats/A.MATERIAL", "material Shared { technique { pass { lighting off } } }\n");
    // The next entries must add nothing: another extension, a file without materials, a folder
    // that merely has a material file's name, and an empty folder.
    dir.write("mats/notes.txt", "material Notes { }\n");
    dir.write("mats/empty.material", "// nothing\n");
    dir.makeDir("mats/folder.material");
    dir.makeDir("bare");
    // Lets the relative name "mats" be found through the search paths.
    FileUtils::getInstance()->addSearchPath(dir.path());

    PUMaterialCache* cache = PUMaterialCache::Instance();
    EXPECT_TRUE(cache->loadMaterialsFromSearchPaths("mats"));
    // Shared counted once, and B.
    ASSERT_EQ(cache->getMaterials().size(), 2u);
    PUMaterial* shared = cache->getMaterial("Shared");
    ASSERT_NE(shared, nullptr);
    EXPECT_FALSE(shared->isEnabledLight); // A.MATERIAL sorts first
    EXPECT_NE(cache->getMaterial("B"), nullptr);
    EXPECT_EQ(cache->getMaterial("Notes"), nullptr);
    EXPECT_EQ(cache->getMaterial("nobody"), nullptr);

    // Starts as true so that the false below must come from compile: the file was compiled during
    // the scan, and the stored node list comes back.
    bool first = true;
    const PUAbstractNodeList* nodes = PUScriptCompiler::Instance()->compile("mats/b.material", first);
    ASSERT_NE(nodes, nullptr);
    EXPECT_FALSE(first);
    // A translation stores its result in the node's context. The same pointer after a second load
    // means the nodes were not translated again, although the load still reports success.
    void* context = nodes->front()->context;
    EXPECT_TRUE(cache->loadMaterials("mats/b.material"));
    EXPECT_EQ(nodes->front()->context, context);
    EXPECT_EQ(cache->getMaterials().size(), 2u);

    // False means that no material was found, whether the file is empty, the folder is missing or
    // it exists without material files.
    EXPECT_FALSE(cache->loadMaterials("mats/empty.material"));
    EXPECT_FALSE(cache->loadMaterialsFromSearchPaths("missing"));
    EXPECT_FALSE(cache->loadMaterialsFromSearchPaths("bare"));
    EXPECT_FALSE(cache->loadMaterialsFromSearchPaths(dir.path() + "missing"));
}

TEST_F(PUMaterialTest, MaterialWithoutSettingsKeepsTheDefaults)
{
    const std::string path = dir.write("plain.material", pu_script_test::materialScript());
    ASSERT_TRUE(PUMaterialCache::Instance()->loadMaterials(path));
    PUMaterial* plain = PUMaterialCache::Instance()->getMaterial("Plain");
    ASSERT_NE(plain, nullptr);
    // A material remembers the path it was loaded with.
    EXPECT_EQ(plain->fileName, path);
    EXPECT_TRUE(plain->isEnabledLight);
    EXPECT_EQ(plain->ambientColor, Vec4(1, 1, 1, 1));
    EXPECT_EQ(plain->diffuseColor, Vec4(1, 1, 1, 1));
    EXPECT_EQ(plain->specularColor, Vec4(0, 0, 0, 0));
    EXPECT_EQ(plain->emissiveColor, Vec4(0, 0, 0, 0));
    EXPECT_EQ(plain->shininess, 0.0f);
    // The same pair as "replace" in the blend table, so a material draws opaque unless told
    // otherwise.
    EXPECT_EQ(plain->blendFunc, (BlendFunc{1, 0}));
    EXPECT_TRUE(plain->depthTest);
    EXPECT_TRUE(plain->depthWrite);
    EXPECT_EQ(plain->textureFile, "");
    // The value that tex_address_mode clamp gives; Flare's 10497 below is the one for repeat.
    EXPECT_EQ(plain->wrapMode, 33071u);

    PUMaterial* flare = PUMaterialCache::Instance()->getMaterial("Flare");
    ASSERT_NE(flare, nullptr);
    EXPECT_FALSE(flare->isEnabledLight);
    EXPECT_FALSE(flare->depthWrite);
    EXPECT_EQ(flare->blendFunc, (BlendFunc{770, 771}));
    EXPECT_EQ(flare->ambientColor, Vec4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(flare->specularColor, Vec4(1, 0, 0, 1));
    EXPECT_EQ(flare->shininess, 20.0f);
    EXPECT_EQ(flare->textureFile, "flare.png");
    EXPECT_EQ(flare->wrapMode, 10497u);
}

TEST_F(PUMaterialTest, SceneBlendTable)
{
    // One word sets source and destination together. Two words each supply the first number of
    // their own pair: "alpha_blend dest_colour" takes 770 from 770, 771 and 774 from 774, 0. With
    // a third word only the first one counts, so "add zero x" is plain add. An unknown word leaves
    // the default 1, 0.
    const struct {
        const char* values;
        unsigned src, dst;
    } cases[] = {
        {"add", 1, 1},
        {"alpha_blend", 770, 771},
        {"colour_blend", 768, 769},
        {"modulate", 774, 0},
        {"replace", 1, 0},
        {"src_colour", 768, 0},
        {"dest_colour", 774, 0},
        {"unknown", 1, 0},
        {"one zero", 1, 0},
        {"add zero", 1, 0},
        {"src_colour one", 768, 1},
        {"alpha_blend dest_colour", 770, 774},
        {"modulate src_colour", 774, 768},
        {"add zero x", 1, 1},
        {"one", 1, 0},
    };
    // Each row gets a new material, so a value left from the row before cannot pass for a result.
    for (const auto& c : cases) {
        PUMaterial* material = pass(std::string("scene_blend ") + c.values);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->blendFunc, (BlendFunc{c.src, c.dst})) << c.values;
    }
}

TEST_F(PUMaterialTest, PassAndTextureUnitProperties)
{
    // Each row pairs a pass body with a condition on the finished material. Ambient needs four
    // numbers or is ignored whole, while specular takes three or more and skips a bad component by
    // itself, which then stays 0. The fifth specular number is the shininess, and a sixth is
    // ignored. A repeated property takes the last valid line, so "lighting maybe" does not undo
    // "lighting off".
    const struct {
        const char* body;
        std::function<bool(const PUMaterial&)> holds;
    } cases[] = {
        {"lighting off", [](const PUMaterial& m) { return !m.isEnabledLight; }},
        {"lighting off\nlighting maybe", [](const PUMaterial& m) { return !m.isEnabledLight; }},
        {"ambient 0.1 0.2 0.3 0.4", [](const PUMaterial& m) { return m.ambientColor == Vec4(0.1f, 0.2f, 0.3f, 0.4f); }},
        {"ambient 0.1 0.2 0.3", [](const PUMaterial& m) { return m.ambientColor == Vec4(1, 1, 1, 1); }},
        {"ambient 0.1 0.2 x 1", [](const PUMaterial& m) { return m.ambientColor == Vec4(1, 1, 1, 1); }},
        {"diffuse 0 0 1 1", [](const PUMaterial& m) { return m.diffuseColor == Vec4(0, 0, 1, 1); }},
        {"emissive 1 0 0 1", [](const PUMaterial& m) { return m.emissiveColor == Vec4(1, 0, 0, 1); }},
        {"specular 1 1 1", [](const PUMaterial& m) { return m.specularColor == Vec4(1, 1, 1, 0) && m.shininess == 0; }},
        {"specular 1 0 0 1 20 30",
         [](const PUMaterial& m) { return m.specularColor == Vec4(1, 0, 0, 1) && m.shininess == 20; }},
        {"specular 1 x 1 1 x", [](const PUMaterial& m) { return m.specularColor == Vec4(1, 0, 1, 1) && m.shininess == 0; }},
        {"depth_check off\ndepth_write off", [](const PUMaterial& m) { return !m.depthTest && !m.depthWrite; }},
        {"depth_check off\ndepth_check on", [](const PUMaterial& m) { return m.depthTest; }},
        {"texture_unit\n{\n texture a.png b.png\n}", [](const PUMaterial& m) { return m.textureFile == "a.png"; }},
        {"texture_unit { texture }", [](const PUMaterial& m) { return m.textureFile.empty(); }},
        {"texture_unit { tex_address_mode repeat\n}", [](const PUMaterial& m) { return m.wrapMode == 10497u; }},
        {"texture_unit { tex_address_mode mirror\n}", [](const PUMaterial& m) { return m.wrapMode == 33648u; }},
        {"texture_unit { tex_address_mode repeat\ntex_address_mode clamp\n}",
         [](const PUMaterial& m) { return m.wrapMode == 33071u; }},
        {"texture_unit { tex_address_mode wrap\n}", [](const PUMaterial& m) { return m.wrapMode == 33071u; }},
        {"unknown 1\nother { lighting off }", [](const PUMaterial& m) { return m.isEnabledLight; }},
    };
    for (const auto& c : cases) {
        PUMaterial* material = pass(c.body);
        ASSERT_NE(material, nullptr) << c.body;
        EXPECT_TRUE(c.holds(*material)) << c.body;
    }

    // Later passes write over earlier ones.
    const std::string path = dir.write("two.material", "material Two { technique {\n"
                                                       " pass { lighting off\n scene_blend add }\n"
                                                       " pass { scene_blend modulate }\n"
                                                       " other { pass { depth_write off } } } }\n");
    ASSERT_TRUE(PUMaterialCache::Instance()->loadMaterials(path));
    PUMaterial* two = PUMaterialCache::Instance()->getMaterial("Two");
    // The second pass does not mention lighting, so the first pass's "off" remains, while its
    // blend is replaced. The pass inside the unknown block is not read, hence depth writing stays
    // on.
    EXPECT_FALSE(two->isEnabledLight);
    EXPECT_EQ(two->blendFunc, (BlendFunc{774, 0}));
    EXPECT_TRUE(two->depthWrite);
}

TEST_F(PUMaterialTest, MaterialInAParticleScriptGoesToTheProcessWideCache)
{
    const std::string path = dir.write("fx.pu", "system s { }\nmaterial InScript { }\n");
    bool first = false;
    const PUAbstractNodeList* nodes = PUScriptCompiler::Instance()->compile(path, first);
    ASSERT_NE(nodes, nullptr);
    // Each top-level node finds its own translator, so a system and a material can share one file.
    for (PUAbstractNode* node : *nodes) {
        PUScriptTranslator* translator = PUTranslateManager::Instance()->getTranslator(node);
        ASSERT_NE(translator, nullptr);
        translator->translate(PUScriptCompiler::Instance(), node);
    }
    EXPECT_NE(PUMaterialCache::Instance()->getMaterial("InScript"), nullptr);
    // A null system and null nodes are accepted; the test passes if both calls simply return.
    PUTranslateManager::Instance()->translateSystemNodes(nullptr, nodes);
    PUTranslateManager::Instance()->translateMaterialNodes(nullptr, nullptr);
}

} // namespace
} // namespace veved2d
