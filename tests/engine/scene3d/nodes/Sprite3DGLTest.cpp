/*
 * Draws small generated models in a live scene and judges them by pixels read back, by counted
 * draw calls and by the state of meshes, materials and attach nodes. The tests share one path:
 * write puts a model file on disk, place makes a sprite from it in the scene, and frame draws. The
 * program a mesh uses is chosen while drawing, so it is checked after a frame. Several tests drop
 * an owner on purpose, keep one part of it alive and then draw or change that part again, which
 * exercises the engine's reference counts.
 */
#include "engine/base/math/Mat4.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/materials/Pass.h"
#include "engine/renderer/materials/Technique.h"
#include "engine/scene2d/nodes/Light.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene3d/skeleton/AttachNode.h"
#include "engine/scene3d/nodes/Mesh.h"
#include "engine/scene3d/skeleton/MeshSkin.h"
#include "engine/scene3d/skeleton/Skeleton3D.h"

#include "ModelFixture.h"
#include "support/LogCapture.h"
#include "support/ObjGrid.h"
#include "support/VAOSwitch.h"

#include <memory>

namespace modeltest {
namespace {

using veved2d::Color4B;
using veved2d::Sprite3D;
using veved2d::Sprite3DMaterial;
using veved2d::Vec3;
using Kind = Sprite3DMaterial::MaterialType;

// The built-in program the mesh draws with; a sprite built from the cache
// starts with clones of the first sprite's program states.
std::string programOf(veved2d::Mesh* mesh)
{
    veved2d::GLProgramState* state = mesh->getGLProgramState();
    // Programs are compared by address with the cache's entries, so a key comes back only if the
    // mesh draws with that very shared program. A null state, or a program under some other key,
    // gives "other".
    for (const char* key : {"Shader3DPositionTexture", "Shader3DPositionNormalTexture", "Shader3DPosition"}) {
        if (state && state->getGLProgram() == veved2d::GLProgramCache::getInstance()->getGLProgram(key))
            return key;
    }
    return "other";
}

// Each format drawn as detected and with vertex array objects forced off.
class Sprite3DRenderGL : public ModelGL, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        // The switch is made after the base set-up and asks for vertex array objects only if the
        // parameter is true and the configuration reports them. Without that support the
        // "detected" run therefore draws the same way as "off".
        ModelGL::SetUp();
        vaoSwitch = std::make_unique<testsupport::VAOSwitch>(
            GetParam() && veved2d::Configuration::getInstance()->supportsVertexArrayObject());
    }
    void TearDown() override
    {
        // The base is torn down while the switch is still in place, so what it releases goes under
        // the setting it was drawn with; the switch ends after that.
        ModelGL::TearDown();
        vaoSwitch.reset();
    }
    std::unique_ptr<testsupport::VAOSwitch> vaoSwitch;
};

// Puts the same 60 x 60 quad through three file formats. The centre pixel must have the model's
// colour, while the pixel at (2, 2) must stay black, which shows that the quad covers its own area
// and not the whole window.
TEST_P(Sprite3DRenderGL, BinaryTextAndObjectModelsDrawInARunningScene)
{
    write("green.png", rgbaPNG(4, 4, 0, 255, 0));
    QuadOptions textured;
    textured.texCoords = true;
    textured.diffuse = "green.png";
    // The triangles 0,1,2 and 2,1,3 share the edge from 1 to 2 and wind the same way, so back-face
    // culling treats both halves alike.
    const std::string text = R"({"version": "0.6",
      "meshes": [{"attributes": [{"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"}],
        "vertices": [-30,-30,0, 30,-30,0, -30,30,0, 30,30,0],
        "parts": [{"id": "quad", "indices": [0,1,2, 2,1,3], "aabb": [-30,-30,0,30,30,0]}]}],
      "materials": [{"id": "m"}],
      "nodes": [{"id": "body", "transform": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1],
                 "parts": [{"meshpartid": "quad", "materialid": "m"}]}]})";
    // Wavefront indices start at 1: the faces 1 2 3 and 3 2 4 are the text model's triangles 0,1,2
    // and 2,1,3.
    const std::string object = "v -30 -30 0\nv 30 -30 0\nv -30 30 0\nv 30 30 0\nf 1 2 3\nf 3 2 4\n";
    struct Case {
        const char* name;
        std::string path;
        veved2d::Color3B tint;
        int r, g, b;
    };
    // The first case gets its green from the texture, under a white tint. The other two have no
    // texture, so their colour can come from the tint alone.
    const Case cases[] = {
        {"binary, textured", write("quad.c3b", quadFile(textured, {{"body", false, {}, {{"quad", "m", {}}}, {}}})),
         veved2d::Color3B(255, 255, 255), 0, 255, 0},
        {"text, untextured and tinted", write("quad.c3t", text), veved2d::Color3B(255, 0, 0), 255, 0, 0},
        {"Wavefront, upper-case extension", write("quad.OBJ", object), veved2d::Color3B(0, 0, 255), 0, 0, 255},
    };
    for (const Case& c : cases) {
        Sprite3D* sprite = place(c.path);
        ASSERT_NE(sprite, nullptr) << c.name;
        sprite->setColor(c.tint);
        frame();
        EXPECT_TRUE(near(centre(), c.r, c.g, c.b, 2)) << c.name;
        EXPECT_TRUE(near(pixel(2, 2), 0, 0, 0)) << c.name;
        EXPECT_NEAR(sprite->getContentSize().width, 60.0f, 1e-3f) << c.name;
        // Removed before the next case, or this quad would still lie under the centre pixel when
        // the next model is judged.
        sprite->removeFromParent();
    }
}

INSTANTIATE_TEST_SUITE_P(VAO, Sprite3DRenderGL, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "detected" : "off"; });

class Sprite3DGL : public ModelGL {};

// An object file's material with a colour and no texture (as exporters
// write them) draws its colour: through a 1 x 1 texture of it with texture
// coordinates, as a factor of the drawn colour without; it drew black.
TEST_F(Sprite3DGL, ObjectFileColoursWithoutTexturesAreDrawn)
{
    // The second material has a green Kd besides its blue map. The test expects pure blue, so the
    // map must replace the colour: green times blue would be black.
    write("c.mtl", "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 1 0\nmap_Kd blue.png\n");
    write("blue.png", rgbaPNG(2, 2, 0, 0, 255));
    const std::string corners = "mtllib c.mtl\nv -40 -40 0\nv 40 -40 0\nv 40 40 0\nv -40 40 0\n"
                                "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    struct Case {
        const char* name;
        std::string faces;
        Color4B expected;
    };
    // The first two cases use the same material and differ in whether the faces name texture
    // coordinates, which selects between the two ways of drawing a plain colour.
    const Case cases[] = {
        {"colour, texture coordinates", "usemtl red\nf 1/1 2/2 3/3 4/4\n", Color4B(255, 0, 0, 255)},
        {"colour, positions only", "usemtl red\nf 1 2 3 4\n", Color4B(255, 0, 0, 255)},
        {"texture map", "usemtl blue\nf 1/1 2/2 3/3 4/4\n", Color4B(0, 0, 255, 255)},
    };
    // The counter gives each case its own file name, so a model loaded earlier under the same name
    // cannot answer for the next case.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite3D* sprite = place(write("c" + std::to_string(n++) + ".obj", corners + c.faces));
        ASSERT_NE(sprite, nullptr);
        frame();
        const Color4B at = centre();
        EXPECT_NEAR(at.r, c.expected.r, 8);
        EXPECT_NEAR(at.g, c.expected.g, 8);
        EXPECT_NEAR(at.b, c.expected.b, 8);
        sprite->removeFromParent();
    }

    // A texture set later replaces the colour's.
    Sprite3D* sprite = place(write("later.obj", corners + cases[0].faces));
    ASSERT_NE(sprite, nullptr);
    // The model is the red one of the first case. Blue above 200 alone could still hide a mix with
    // the old colour, so red is also required to be below 50.
    sprite->setTexture("blue.png");
    frame();
    EXPECT_GT(centre().b, 200);
    EXPECT_LT(centre().r, 50);
}

// A 257 x 257 grid (two meshes of one shape) loads and draws whole. The
// second mesh holds the top two rows of cells: the grid is moved down so
// that they cross the window's middle row.
TEST_F(Sprite3DGL, ABigObjectFileShapeLoadsAndDraws)
{
    // 257 x 257 is 66049 vertices, more than the 65536 that a 16-bit index can tell apart; hence
    // the two meshes. The width is 256 because 257 vertices in a row bound 256 cells.
    Sprite3D* sprite = place(write("grid.obj", testsupport::gridObj(257)));
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->getMeshCount(), 2);
    EXPECT_FLOAT_EQ(sprite->getContentSize().width, 256.0f);
    // The grid's top edge lies 128 above its origin and so lands 1 above the middle row. The
    // second mesh then spans middle - 1 to middle + 1, and the row 10 lower belongs to the first
    // mesh.
    sprite->setPositionY(kHeight / 2.0f - 127.0f);
    auto lit = [this](int y) {
        const Color4B at = pixel(kWidth / 2, y);
        // The channels are added as int, so the sum can reach 765 without wrapping; above 600
        // means nearly white.
        return at.r + at.g + at.b > 600;
    };
    frame();
    EXPECT_TRUE(lit(kHeight / 2));
    EXPECT_TRUE(lit(kHeight / 2 - 10));
    // With the first mesh hidden, the lower row must go dark and the middle row stay lit, which
    // proves that the second mesh draws by itself.
    sprite->getMeshByIndex(0)->setVisible(false);
    frame();
    EXPECT_TRUE(lit(kHeight / 2)) << "the second mesh";
    EXPECT_FALSE(lit(kHeight / 2 - 10));
}

// Uses three sprites of one model: one follows the lights, one is cut off from them by its mask
// and one has a material set by hand. A light is added and later disabled, with a frame after each
// change, because the material is chosen again during drawing.
TEST_F(Sprite3DGL, AutomaticMaterialsFollowTheLightsUnlessPinned)
{
    QuadOptions lit;
    lit.normals = true;
    lit.texCoords = true;
    const std::string path = write("lit.c3b", quadModel(lit));
    Sprite3D* sprite = place(path);
    Sprite3D* unlitByMask = place(path);
    Sprite3D* pinned = place(path);
    ASSERT_NE(sprite, nullptr);
    unlitByMask->setLightMask(0);
    // Set before the first frame, so that the later checks can tell whether the cull face is
    // carried over each time the material is exchanged.
    sprite->setCullFace(GL_FRONT);
    veved2d::Material* custom = keep(Sprite3DMaterial::createBuiltInMaterial(Kind::UNLIT_NOTEX, false));
    pinned->setMaterial(custom);
    frame();
    EXPECT_EQ(programOf(sprite->getMesh()), "Shader3DPositionTexture");

    auto* light = veved2d::DirectionLight::create(Vec3(0, 0, -1), veved2d::Color3B(255, 255, 255));
    scene->addChild(light);
    frame();
    EXPECT_EQ(programOf(sprite->getMesh()), "Shader3DPositionNormalTexture");
    // The lit program comes with another material, and the front-face culling set on the earlier
    // one must have moved along.
    EXPECT_EQ(sprite->getMesh()->getMaterial()->getStateBlock()->getCullFaceSide(), unsigned(GL_FRONT));
    EXPECT_EQ(programOf(unlitByMask->getMesh()), "Shader3DPositionTexture");
    EXPECT_EQ(pinned->getMesh()->getMaterial(), custom);

    // A disabled light counts as no light: the sprite goes back to the unlit program although the
    // light is still a child of the scene.
    light->setEnabled(false);
    frame();
    EXPECT_EQ(programOf(sprite->getMesh()), "Shader3DPositionTexture");
    EXPECT_EQ(sprite->getMesh()->getMaterial()->getStateBlock()->getCullFaceSide(), unsigned(GL_FRONT));
    EXPECT_EQ(pinned->getMesh()->getMaterial(), custom);
}

TEST_F(Sprite3DGL, LeafSpritesAreCulledSpritesWithChildrenAreNot)
{
    Sprite3D* sprite = place(write("quad.c3b", quadModel()));
    ASSERT_NE(sprite, nullptr);
    // At x = 5000 the quad is far outside the window, so a frame without any draw call shows that
    // it was culled.
    sprite->setPosition3D(Vec3(5000, 0, 0));
    testsupport::GLCallCounter::reset();
    frame();
    EXPECT_EQ(testsupport::GLCallCounter::count("glDrawElements"), 0);

    // The child is a plain node that draws nothing, so the single call counted below is the
    // sprite's own mesh. The counter is reset first, to cover one frame only.
    sprite->addChild(veved2d::Node::create());
    testsupport::GLCallCounter::reset();
    frame();
    EXPECT_EQ(testsupport::GLCallCounter::count("glDrawElements"), 1);
}

TEST_F(Sprite3DGL, HiddenMeshesLeaveTheBoxAndActionsForceDepthWrite)
{
    // One node with a part per quad: both meshes on the sprite.
    QuadOptions o;
    // The quad's four vertices are 0 to 3; the appended ones are 4 to 7 and lie between x = 70 and
    // x = 130. The options ask for positions alone, so three floats make a vertex.
    std::vector<float> vertices = quadVertices(o);
    vertices.insert(vertices.end(), {70, -30, 0, 130, -30, 0, 70, 30, 0, 130, 30, 0});
    w::File f;
    f.minor = 7;
    f.add("meshes", w::kMeshes,
          w::meshList({{quadAttributes(o), vertices,
                        {{"left", quadIndices(), quadBox(o)}, {"right", {4, 5, 6, 6, 5, 7}, {70, -30, 0, 130, 30, 0}}}}},
                      true));
    f.add("materials", w::kMaterials, w::materials({quadMaterial(o)}));
    f.add("nodes", w::kNodes, w::nodes({{"body", false, {}, {{"left", "m", {}}, {"right", "m", {}}}, {}}}));
    Sprite3D* sprite = place(write("two.c3b", f.bytes()));
    ASSERT_NE(sprite, nullptr);
    // The box is compared in the model's own numbers, so the position that place gave the sprite
    // is taken away first.
    sprite->setPosition3D(Vec3());
    ASSERT_EQ(sprite->getMeshCount(), 2);
    EXPECT_FLOAT_EQ(sprite->getAABB()._max.x, 130.0f);
    // The box was already asked for with both meshes shown, at 130. Hiding the right mesh must
    // make the sprite work it out again, down to the left quad's 30.
    sprite->getMeshByIndex(1)->setVisible(false);
    EXPECT_FLOAT_EQ(sprite->getAABB()._max.x, 30.0f);
    EXPECT_FLOAT_EQ(sprite->getAABBRecursively()._max.x, 30.0f);

    EXPECT_FALSE(sprite->isForceDepthWrite());
    // The flag must be set as soon as the action is run: no frame is drawn in between.
    sprite->runAction(veved2d::DelayTime::create(1.0f));
    EXPECT_TRUE(sprite->isForceDepthWrite());
    sprite->stopAllActions();
}

// No program state keeps a pointer into a palette that went: the skin
// taken off a drawn mesh, or the skinned mesh itself gone while its
// material lives on.
TEST_F(Sprite3DGL, APaletteThatGoesLeavesNoPointerBehind)
{
    QuadOptions o;
    o.skinned = true;
    o.texCoords = true; // the untextured materials have no skinned form
    const std::string file = write("skinned.c3b", quadModel(o));
    Sprite3D* sprite = place(file);
    ASSERT_NE(sprite, nullptr);
    frame();
    // The frames that follow draw a mesh whose program state was last filled from the skin's
    // palette. The test expects nothing beyond successful loading; these draws are what would read
    // a pointer left behind.
    sprite->getMesh()->setSkin(nullptr);
    frame();
    frame();

    Sprite3D* other = place(file);
    ASSERT_NE(other, nullptr);
    frame();
    veved2d::Material* material = other->getMesh()->getMaterial();
    // Held across the removal of the sprite, since the mesh that owned the material may go with
    // it.
    material->retain();
    other->removeFromParent();
    frame();
    // An unskinned mesh over the first sprite's index data takes the surviving material. It is
    // drawn without a palette of its own, so the program state must no longer refer to the old
    // one.
    veved2d::Mesh* plain = veved2d::Mesh::create("plain", sprite->getMesh()->getMeshIndexData());
    plain->setMaterial(material);
    material->release();
    sprite->addMesh(plain);
    frame();
    frame();
}

TEST_F(Sprite3DGL, AttachNodesFollowTheirBonesAndSurviveChildRemoval)
{
    QuadOptions o;
    o.skinned = true;
    Sprite3D* sprite = place(write("skinned.c3b", quadModel(o)));
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->getSkin(), nullptr);
    veved2d::AttachNode* attach = sprite->getAttachNode("root");
    ASSERT_NE(attach, nullptr);
    // A second request for the same bone returns the stored node; an unknown bone gives null and
    // adds no child.
    EXPECT_EQ(sprite->getAttachNode("root"), attach);
    const ssize_t children = sprite->getChildrenCount();
    EXPECT_EQ(sprite->getAttachNode("nope"), nullptr);
    EXPECT_EQ(sprite->getChildrenCount(), children);

    veved2d::Node* weapon = veved2d::Node::create();
    attach->addChild(weapon);
    veved2d::Bone3D* bone = sprite->getSkeleton()->getBoneByName("root");
    // The second value replaces the first: at 25 the weapon is expected at the window's centre +
    // 25, not at + 35.
    for (float x : {10.0f, 25.0f}) {
        const float at[3] = {x, 0, 0};
        // Only a translation is given; the null pointers leave the other two parts of the blend
        // out. The fixture's address serves as the key of this blend.
        bone->setBlendValue(at, nullptr, nullptr, this);
        frame();
        const veved2d::Mat4 world = weapon->getNodeToWorldTransform();
        EXPECT_NEAR(world.m[12], kWidth / 2.0f + x, 1e-3f);
        // The weapon was visited under the bone: its model-view moved too.
        const veved2d::Mat4& mv = weapon->getModelViewTransform();
        const veved2d::Mat4 expected = sprite->getModelViewTransform() * bone->getWorldMat();
        EXPECT_NEAR(mv.m[12], expected.m[12], 1e-3f);
        // World to node undoes node to world, bone included.
        const veved2d::Mat4 both = attach->getWorldToNodeTransform() * attach->getNodeToWorldTransform();
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(both.m[i], veved2d::Mat4::IDENTITY.m[i], 1e-4f) << i;
    }

    // Removed as an ordinary child, the stored node is replaced on demand.
    sprite->removeAllChildren();
    // The sprite still has a record for the bone, but that node is no longer its child. A usable
    // answer must have the sprite as its parent again.
    veved2d::AttachNode* again = sprite->getAttachNode("root");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getParent(), sprite);
    sprite->removeAttachNode("root");
    EXPECT_EQ(again->getParent(), nullptr);
    // Here the order is turned round: the children go first, and removeAllAttachNode then has to
    // cope with a stored node that was already removed.
    sprite->getAttachNode("root");
    sprite->removeAllChildren();
    sprite->removeAllAttachNode();
    frame();
}

TEST_F(Sprite3DGL, ObjectsUsedBeforeAnyInitDrawNothingAndAnswerEmpty)
{
    // A sprite made without a file has no meshes. Lookups must give null for index 0, -1 and 3
    // alike, and the three setters below must simply return.
    Sprite3D* empty = Sprite3D::create();
    scene->addChild(empty);
    EXPECT_EQ(empty->getMesh(), nullptr);
    EXPECT_EQ(empty->getMeshByIndex(0), nullptr);
    EXPECT_EQ(empty->getMeshByIndex(-1), nullptr);
    EXPECT_EQ(empty->getMaterial(3), nullptr);
    EXPECT_EQ(empty->getAttachNode("x"), nullptr);
    EXPECT_TRUE(empty->getAABB().isEmpty());
    empty->setMaterial(nullptr);
    empty->setTexture("missing.png");
    empty->genMaterial(true);

    Sprite3D* model = place(write("quad.c3b", quadModel()));
    ASSERT_NE(model, nullptr);
    veved2d::Material* material = model->getMaterial(0);
    // A null material for mesh 0 and a material for mesh 5, which does not exist, both leave the
    // current material in place.
    model->setMaterial(nullptr, 0);
    model->setMaterial(keep(Sprite3DMaterial::createBuiltInMaterial(Kind::UNLIT_NOTEX, false)), 5);
    EXPECT_EQ(model->getMaterial(0), material);

    // Without a bone the attach node behaves as a plain node: x is 1 going to the world, and y is
    // -2 on the way back.
    veved2d::AttachNode* loose = veved2d::AttachNode::create(nullptr);
    loose->setPosition3D(Vec3(1, 2, 3));
    scene->addChild(loose);
    EXPECT_NEAR(loose->getNodeToWorldTransform().m[12], 1.0f, 1e-6f);
    EXPECT_NEAR(loose->getWorldToNodeTransform().m[13], -2.0f, 1e-6f);

    testsupport::GLCallCounter::reset();
    frame();
    // The one call is the model's; the empty sprite and the loose node are visited in the same
    // frame and add none.
    EXPECT_EQ(testsupport::GLCallCounter::count("glDrawElements"), 1);

    // A missing file and a file type without a loader fail the same way: null, and a single log
    // line that names the path.
    for (const char* path : {"none.c3b", "model.fbx"}) {
        const std::string out = testsupport::logOf([path] { EXPECT_EQ(Sprite3D::create(path), nullptr); });
        EXPECT_EQ(testsupport::lineCount(out), 1) << path;
        EXPECT_NE(out.find(path), std::string::npos) << out;
    }
    // A cache of its own, apart from the shared one, so that looking up and removing an unknown
    // key meets an empty table.
    auto* cache = new veved2d::Sprite3DCache();
    EXPECT_EQ(cache->getSpriteData("x"), nullptr);
    cache->removeSprite3DData("x");
    delete cache;
}

} // namespace
} // namespace modeltest

namespace modeltest {
namespace {

TEST_F(Sprite3DGL, AMeshOutlivingItsSpriteNoLongerReachesIt)
{
    veved2d::Mesh* mesh = nullptr;
    {
        Sprite3D* sprite = Sprite3D::create(write("quad.c3b", quadModel()));
        ASSERT_NE(sprite, nullptr);
        // The mesh is kept before the reload, which replaces the sprite's meshes and would
        // otherwise free it.
        mesh = keep(sprite->getMesh());
        sprite->initWithFile("quad.c3b");
        // Dropped by the reload: hiding it must not reach the sprite's box.
        mesh->setVisible(false);
        mesh = keep(sprite->getMesh());
    }
    // The sprite was never added to a scene, so clearing the pool destroys it while the kept mesh
    // lives on. Changing the mesh's visibility afterwards must not call back into the sprite.
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    mesh->setVisible(false);
    mesh->setVisible(true);
}

} // namespace
} // namespace modeltest
