#include "engine/base/AutoreleasePool.h"
#include "engine/base/process/AsyncTaskPool.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene3d/skeleton/AttachNode.h"
#include "engine/scene3d/nodes/Mesh.h"
#include "engine/scene3d/nodes/MeshIndexData.h"
#include "engine/scene3d/nodes/MeshVertexData.h"

#include "ModelFixture.h"
#include "support/LargeModels.h"
#include "support/MainThreadLoop.h"

#include <chrono>
#include <thread>

namespace modeltest {
namespace {

using veved2d::Mesh;
using veved2d::Sprite3D;
using veved2d::Sprite3DCache;
using Usage = veved2d::MaterialTextureData::Usage;

class Sprite3DBuildGL : public ModelGL {
protected:
    void SetUp() override
    {
        ModelGL::SetUp();
        write("red.png", rgbaPNG(2, 2, 255, 0, 0));
        write("blue.png", rgbaPNG(2, 2, 0, 0, 255));
    }
    void TearDown() override
    {
        // The workers go before the director whose scheduler they feed.
        veved2d::AsyncTaskPool::destroyInstance();
        ModelGL::TearDown();
    }

    // Frames until done() holds, at most about two seconds.
    bool framesUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 2000 && !done(); ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
};

TEST_F(Sprite3DBuildGL, NodeTreesBecomeSpritesNodesAndAttachedSprites)
{
    QuadOptions o;
    o.texCoords = true;
    o.diffuse = "red.png";
    const std::vector<float> moved = c3bwriter::translation(4, 5, 6);

    // One root whose part has no bones: the mesh on the sprite, named after the node.
    Sprite3D* single = Sprite3D::create(write("single.c3b", quadFile(o, {{"body", false, moved, {{"quad", "m", {}}}, {}}})));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->getName(), "body");
    ASSERT_EQ(single->getMeshCount(), 1);
    EXPECT_EQ(single->getMesh()->getName(), "body");
    EXPECT_EQ(single->getPosition3D(), veved2d::Vec3(4, 5, 6));
    EXPECT_EQ(single->getChildrenCount(), 0);

    // Two roots: a child sprite each; a plain node for a part-less record,
    // its children below it; a part naming no sub-mesh is skipped.
    const c3bwriter::Node plain{"plain", false, moved, {},
                                {{"leaf", false, {}, {{"quad", "m", {}}}, {}}, {"leaf2", false, {}, {{"quad", "m", {}}}, {}}}};
    Sprite3D* several = Sprite3D::create(write(
        "several.c3b", quadFile(o, {{"a", false, {}, {{"quad", "m", {}}}, {}},
                                    {"b", false, {}, {{"quad", "m", {}}, {"nothing", "m", {}}}, {}}, plain})));
    ASSERT_NE(several, nullptr);
    EXPECT_EQ(several->getMeshCount(), 0);
    auto* a = dynamic_cast<Sprite3D*>(several->getChildByName("a"));
    auto* b = dynamic_cast<Sprite3D*>(several->getChildByName("b"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getMeshCount(), 1);
    EXPECT_EQ(b->getMeshCount(), 1);
    veved2d::Node* node = several->getChildByName("plain");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(dynamic_cast<Sprite3D*>(node), nullptr);
    EXPECT_EQ(node->getPosition3D(), veved2d::Vec3(4, 5, 6));
    EXPECT_NE(dynamic_cast<Sprite3D*>(node->getChildByName("leaf")), nullptr);
    // Textured from the material, with its parameters.
    EXPECT_EQ(a->getMesh()->getTextureFileName(), root.fs->fullPathForFilename("red.png"));

    // A skeleton node with a part: its bone's attach node carries a sprite.
    Sprite3D* attached = Sprite3D::create(
        write("attached.c3b", quadFile(o, {{"body", false, {}, {{"quad", "m", {}}}, {}},
                                           {"hand", true, {}, {{"quad", "m", {}}}, {}}})));
    ASSERT_NE(attached, nullptr);
    veved2d::AttachNode* hand = attached->getAttachNode("hand");
    ASSERT_NE(hand, nullptr);
    ASSERT_EQ(hand->getChildrenCount(), 1);
    EXPECT_EQ(hand->getChildren().at(0)->getName(), "hand");
}

TEST_F(Sprite3DBuildGL, MaterialTexturesTransparencyAndNormalMaps)
{
    QuadOptions o;
    o.texCoords = true;
    o.diffuse = "red.png";
    o.normalMap = "blue.png";
    o.transparency = true;
    Sprite3D* full = Sprite3D::create(write("full.c3b", quadModel(o)));
    ASSERT_NE(full, nullptr);
    Mesh* mesh = full->getMesh();
    EXPECT_TRUE(mesh->isTransparent());
    ASSERT_NE(mesh->getTexture(Usage::Normal), nullptr);
    EXPECT_EQ(mesh->getTexture(Usage::Normal)->getPath(), root.fs->fullPathForFilename("blue.png"));

    // An empty material id (faces without material) takes the first
    // material's diffuse texture and stays opaque.
    write("q.mtl", "newmtl first\nmap_Kd red.png\nnewmtl second\nmap_Kd blue.png\n");
    Sprite3D* firstMaterial = Sprite3D::create(
        write("bare.obj", "mtllib q.mtl\nv -1 -1 0\nv 1 -1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n"));
    ASSERT_NE(firstMaterial, nullptr);
    EXPECT_FALSE(firstMaterial->getMesh()->isTransparent());
    EXPECT_EQ(firstMaterial->getMesh()->getTexture()->getPath(), root.fs->fullPathForFilename("red.png"));
    EXPECT_EQ(firstMaterial->getMesh()->getTexture(Usage::Normal), nullptr);

    // A material id that matches nothing leaves the mesh untextured.
    Sprite3D* untextured =
        Sprite3D::create(write("none.c3b", quadFile(o, {{"body", false, {}, {{"quad", "zz", {}}}, {}}})));
    ASSERT_NE(untextured, nullptr);
    EXPECT_EQ(untextured->getMesh()->getTexture(), nullptr);
}

TEST_F(Sprite3DBuildGL, CachedPathsShareVertexDatasWithTheirOwnProgramStates)
{
    const std::string path = write("quad.c3b", quadModel());
    Sprite3D* first = Sprite3D::create(path);
    ASSERT_NE(first, nullptr);
    // The file goes: the second sprite is built from the cache alone.
    root.tmp.write(path, "");
    Sprite3D* second = Sprite3D::create(path);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getMesh()->getMeshIndexData(), first->getMesh()->getMeshIndexData());
    EXPECT_FLOAT_EQ(second->getContentSize().width, 60.0f);
    EXPECT_NE(second->getMesh()->getGLProgramState(), first->getMesh()->getGLProgramState());
    EXPECT_EQ(second->getMesh()->getGLProgramState()->getGLProgram(),
              first->getMesh()->getGLProgramState()->getGLProgram());

    // The absolute path is another entry, which needs the file.
    EXPECT_EQ(Sprite3D::create(root.fs->fullPathForFilename(path)), nullptr);
    write(path, quadModel());
    ASSERT_NE(Sprite3D::create(root.fs->fullPathForFilename(path)), nullptr);
    EXPECT_NE(Sprite3DCache::getInstance()->getSpriteData(path), nullptr);
    EXPECT_NE(Sprite3DCache::getInstance()->getSpriteData(root.fs->fullPathForFilename(path)), nullptr);

    // Removing an entry in use: the sprites still draw, the next one reads again.
    keep(first);
    first->setPosition3D(veved2d::Vec3(kWidth / 2.0f, kHeight / 2.0f, 0));
    scene->addChild(first);
    Sprite3DCache::getInstance()->removeSprite3DData(path);
    frame();
    EXPECT_TRUE(near(centre(), 255, 255, 255, 2));
    Sprite3D* third = Sprite3D::create(path);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third->getMesh()->getMeshIndexData(), first->getMesh()->getMeshIndexData());
}

// Four times the objects or nodes take about four times the time, fresh and
// from the cache; a search per part would take sixteen times.
TEST_F(Sprite3DBuildGL, ModelsOfManyPartsBuildInLinearTime)
{
    struct Case {
        const char* what;
        std::function<std::string(int parts)> file;
    };
    const Case cases[] = {
        {"objects", [this](int n) { return write("o" + std::to_string(n) + ".obj", largemodels::objects(n)); }},
        {"objects with a material each",
         [this](int n) {
             const std::string library = "m" + std::to_string(n) + ".mtl";
             write(library, largemodels::objectMaterials(n));
             return write("om" + std::to_string(n) + ".obj", largemodels::objects(n, library));
         }},
        {"binary nodes", [this](int n) { return write("n" + std::to_string(n) + ".c3b", largemodels::nodes(n)); }},
    };
    const auto drain = [] { veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear(); };
    const int small = 2000;
    for (const Case& c : cases) {
        double fresh[2] = {0, 0};
        double cached[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const int parts = small << (2 * k);
            const std::string path = c.file(parts);
            fresh[k] = largemodels::leastSeconds([&] {
                Sprite3DCache::getInstance()->removeAllSprite3DData();
                Sprite3D* sprite = Sprite3D::create(path);
                ASSERT_NE(sprite, nullptr) << c.what;
                EXPECT_EQ(sprite->getMeshCount() + sprite->getChildrenCount(), parts) << c.what;
                drain();
            });
            cached[k] = largemodels::leastSeconds([&] {
                ASSERT_NE(Sprite3D::create(path), nullptr) << c.what;
                drain();
            });
        }
        EXPECT_LT(fresh[1] / fresh[0], 8.0) << c.what << ": " << fresh[0] << " s, then " << fresh[1] << " s";
        EXPECT_LT(cached[1] / cached[0], 8.0) << c.what << ": " << cached[0] << " s, then " << cached[1] << " s";
    }
}

// A sub-mesh id in two vertex datas and a material id given twice: the
// first of each, in order, as before.
TEST_F(Sprite3DBuildGL, DuplicateSubMeshAndMaterialIdsTakeTheFirst)
{
    const std::vector<w::Attribute> attributes = {{3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"},
                                                  {2, "GL_FLOAT", "VERTEX_ATTRIB_TEX_COORD"}};
    const std::vector<float> small = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const std::vector<float> large = {0, 0, 0, 0, 0, 9, 0, 0, 1, 0, 0, 9, 0, 0, 1};
    w::File f;
    f.minor = 7;
    f.add("meshes", w::kMeshes,
          w::meshList({{attributes, small, {{"other", {0, 1, 2}, {0, 0, 0, 1, 1, 0}}, {"twin", {0, 1, 2}, {0, 0, 0, 1, 1, 0}}}},
                       {attributes, large, {{"twin", {0, 1, 2}, {0, 0, 0, 9, 9, 0}}}}},
                      true));
    f.add("materials", w::kMaterials,
          w::materials({{"m", {{"t", "red.png", "DIFFUSE", "CLAMP", "CLAMP"}}},
                        {"m", {{"t", "blue.png", "DIFFUSE", "CLAMP", "CLAMP"}}}}));
    f.add("nodes", w::kNodes, w::nodes({{"body", false, {}, {{"twin", "m", {}}}, {}}}));
    const std::string path = write("twins.c3b", f.bytes());
    for (int load = 0; load < 2; ++load) { // the second from the cache
        Sprite3D* sprite = Sprite3D::create(path);
        ASSERT_NE(sprite, nullptr);
        ASSERT_EQ(sprite->getMeshCount(), 1);
        EXPECT_EQ(sprite->getMesh()->getMeshIndexData()->getAABB()._max, veved2d::Vec3(1, 1, 0)) << load;
        ASSERT_NE(sprite->getMesh()->getTexture(), nullptr);
        EXPECT_NE(sprite->getMesh()->getTexture()->getPath().find("red.png"), std::string::npos) << load;
    }
}

TEST_F(Sprite3DBuildGL, AsyncLoadsCompleteOnTheMainThreadAndFillTheCache)
{
    QuadOptions o;
    o.texCoords = true;
    o.diffuse = "blue.png";
    const std::string path = write("quad.c3b", quadModel(o));
    const std::thread::id mainThread = std::this_thread::get_id();
    struct Result {
        Sprite3D* sprite = nullptr;
        bool onMain = false;
        int calls = 0;
    };
    Result one, two, failed;
    auto callback = [this, mainThread](Sprite3D* sprite, void* param) {
        auto* result = static_cast<Result*>(param);
        result->sprite = keep(sprite);
        result->onMain = std::this_thread::get_id() == mainThread;
        ++result->calls;
    };
    Sprite3D::createAsync(path, "red.png", callback, &one);
    Sprite3D::createAsync(path, callback, &two);
    Sprite3D::createAsync("missing.c3b", callback, &failed);
    EXPECT_EQ(one.calls + two.calls + failed.calls, 0) << "an uncached path calls back later";
    ASSERT_TRUE(framesUntil([&] { return one.calls && two.calls && failed.calls; }));
    EXPECT_TRUE(one.onMain);
    EXPECT_TRUE(two.onMain);
    EXPECT_EQ(one.calls + two.calls + failed.calls, 3);
    ASSERT_EQ(one.sprite->getMeshCount(), 1);
    ASSERT_EQ(two.sprite->getMeshCount(), 1);
    EXPECT_EQ(one.sprite->getMesh()->getTexture()->getPath(), root.fs->fullPathForFilename("red.png"));
    EXPECT_NE(Sprite3DCache::getInstance()->getSpriteData(path), nullptr);
    EXPECT_EQ(failed.sprite->getMeshCount(), 0);
    EXPECT_EQ(failed.sprite->getChildrenCount(), 0);
    // The model's box, as create gives it (it was 0 x 0).
    EXPECT_EQ(two.sprite->getContentSize(), Sprite3D::create(path)->getContentSize());
    EXPECT_FLOAT_EQ(two.sprite->getContentSize().width, 60.0f);

    // Cached now: the callback runs before createAsync returns.
    Result cached;
    Sprite3D::createAsync(path, "red.png", callback, &cached);
    ASSERT_EQ(cached.calls, 1);
    EXPECT_FLOAT_EQ(cached.sprite->getContentSize().width, 60.0f);
    EXPECT_FLOAT_EQ(cached.sprite->getContentSize().height, 60.0f);
    EXPECT_EQ(cached.sprite->getMesh()->getTexture()->getPath(), root.fs->fullPathForFilename("red.png"));
    EXPECT_EQ(cached.sprite->getMesh()->getMeshIndexData()->getMeshVertexData(),
              Sprite3DCache::getInstance()->getSpriteData(path)->meshVertexDatas.at(0));

    one.sprite->setPosition3D(veved2d::Vec3(kWidth / 2.0f, kHeight / 2.0f, 0));
    scene->addChild(one.sprite);
    frame();
    EXPECT_TRUE(near(centre(), 255, 0, 0, 2));
}

// The callback may drop its sprite, empty and destroy the cache and load
// again, on the worker's path and on the cached one.
TEST_F(Sprite3DBuildGL, ACallbackMayDropItsSpriteAndTheCacheAndLoadAgain)
{
    const std::string path = write("quad.c3b", quadModel());
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached" : "loaded on the worker");
        Sprite3DCache::destroyInstance();
        if (cached) {
            ASSERT_NE(Sprite3D::create(path), nullptr);
        }
        int calls = 0, again = 0;
        Sprite3D::createAsync(
            path,
            [&, this](Sprite3D* sprite, void*) {
                ++calls;
                scene->addChild(sprite);
                sprite->removeFromParent();
                Sprite3DCache::getInstance()->removeAllSprite3DData();
                Sprite3DCache::destroyInstance();
                Sprite3D::createAsync(path, [&again](Sprite3D* next, void*) { again += next->getMeshCount(); },
                                      nullptr);
                EXPECT_EQ(sprite->getMeshCount(), 1);
                EXPECT_FLOAT_EQ(sprite->getContentSize().width, 60.0f);
            },
            nullptr);
        ASSERT_TRUE(framesUntil([&] { return calls == 1 && again == 1; }));
        frame();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(again, 1);
    }
}

TEST_F(Sprite3DBuildGL, ALoadDroppedByAStoppingPoolReleasesItsSprite)
{
    const std::string path = write("quad.c3b", quadModel());
    testsupport::Gate gate;
    veved2d::AsyncTaskPool* pool = veved2d::AsyncTaskPool::getInstance();
    pool->enqueue(veved2d::AsyncTaskPool::TaskType::TASK_IO, [&gate] { gate.pass(); });
    int calls = 0;
    Sprite3D::createAsync(path, [&calls](Sprite3D*, void*) { ++calls; }, nullptr);
    pool->stopTasks(veved2d::AsyncTaskPool::TaskType::TASK_IO);
    gate.open();
    veved2d::AsyncTaskPool::destroyInstance();
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(calls, 0);
    // The sprite and its records are gone: the leak check at exit tells.
}

// The load ran and its completion waits for a frame that never comes: the
// director ends first and drops it (the sprite holds the scheduler that
// holds the completion).
TEST_F(Sprite3DBuildGL, ACompletionTheDirectorNeverRunsReleasesItsSprite)
{
    testsupport::Gate loaded;
    int calls = 0;
    Sprite3D::createAsync("missing.c3b", [&calls](Sprite3D*, void*) { ++calls; }, nullptr);
    veved2d::AsyncTaskPool::getInstance()->enqueue(veved2d::AsyncTaskPool::TaskType::TASK_IO,
                                                   [&loaded] { loaded.open(); });
    ASSERT_TRUE(loaded.pass());
    stopDirector();
    EXPECT_EQ(calls, 0);
    // The sprite and its records are gone: the leak check at exit tells.
}

} // namespace
} // namespace modeltest
