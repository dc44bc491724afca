/*
 * Runs the 3D readers on short XML snippets and checks the tables they write, the nodes built from
 * those tables and, at the end, the rendered picture. Sprite tests use a model that animatedQuad
 * assembles in memory and that is then written to the test directory. The game node reader
 * provides one sky box brush for the scene, and cameras loaded later can take it, so the order of
 * loads matters. The fixture destroys that reader and the 3D caches after each test. The last test
 * goes through the converter and the scene loader instead of calling readers directly.
 */
#include "engine/editor-support/studio/readers/gl/ReadersFixture.h"

#include "engine/editor-support/studio/components/ComExtensionData.h"
#include "engine/editor-support/studio/readers/nodes3d/GameNode3DReader.h"
#include "engine/editor-support/studio/readers/nodes3d/Light3DReader.h"
#include "engine/editor-support/studio/readers/nodes3d/Node3DReader.h"
#include "engine/editor-support/studio/readers/nodes3d/Particle3DReader.h"
#include "engine/editor-support/studio/readers/nodes3d/Sprite3DReader.h"
#include "engine/editor-support/studio/readers/nodes3d/UserCameraReader.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Light.h"
#include "engine/scene3d/environment/CameraBackgroundBrush.h"
#include "engine/scene3d/nodes/Sprite3D.h"
#include "engine/scene3d/nodes/Sprite3DCache.h"
#include "engine/scene3d/nodes/Sprite3DMaterial.h"
#include "engine/scene3d/skeleton/Animation3D.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"
#include "engine/scene3d/nodes/ModelFixture.h"
#include "engine/renderer/materials/RenderState.h"
#include "engine/renderer/materials/Material.h"
#include "engine/scene3d/nodes/Mesh.h"

#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/loader/CSLoader.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene3d/environment/CubeFaceFiles.h"

#include <cmath>

namespace readerstest {
namespace {

using namespace vevedstudio;
using namespace vevedstudio::csb;
namespace w = c3bwriter;

// A camera may have no background brush at all, so null counts as having no sky box.
bool skyBoxOf(const veved2d::Camera* camera)
{
    const veved2d::CameraBackgroundBrush* brush = camera->getBackgroundBrush();
    return brush && brush->getBrushType() == veved2d::CameraBackgroundBrush::BrushType::SKYBOX;
}

// A lit quad whose skeleton root moves in x over two seconds.
std::string animatedQuad()
{
    modeltest::QuadOptions o;
    o.skinned = true;
    o.normals = true;
    w::File f;
    f.minor = 7;
    f.add("meshes", w::kMeshes,
          w::meshList({{modeltest::quadAttributes(o), modeltest::quadVertices(o),
                        {{"quad", modeltest::quadIndices(), modeltest::quadBox(o)}}}},
                      true));
    f.add("materials", w::kMaterials, w::materials({modeltest::quadMaterial(o)}));
    // The sections refer to each other by name. The node part "quad" must match the mesh part
    // above, o.materialId the material written from the same options, and "root" both the skeleton
    // node and the bone that the animation moves.
    f.add("nodes", w::kNodes,
          w::nodes({{"root", true, {}, {}, {}}, {"body", false, {}, {{"quad", o.materialId, {{"root", {}}}}}, {}}}));
    // The second key has an identity rotation and unit scale, so the translation (5, 0, 0) is the
    // only change between the two keys.
    w::Animation move{"move", 2.0f, {{"root", {{0.0f, 4}, {1.0f, 4, {0, 0, 0, 1}, {1, 1, 1}, {5, 0, 0}}}}}};
    f.add("moveanimation", w::kAnimations, w::animations({move}, 0, 7));
    return f.bytes();
}

// Adds to the base reader fixture the XML helpers for 3D tests and the cleanup of the singletons
// that the 3D classes fill.
class Readers3DTest : public ReadersTest {
protected:
    // The returned element belongs to the member document, so it stays valid until the next Parse
    // or the end of the test. A local document would leave the pointer dangling.
    const tinyxml2::XMLElement* tag4()
    {
        xml.Parse("<L Tag=\"4\"/>");
        return xml.RootElement();
    }
    tinyxml2::XMLDocument xml;

    void TearDown() override
    {
        // The 3D singletons go before the base teardown, so that cached models, animations and
        // materials do not reach the next test.
        GameNode3DReader::destroyInstance();
        veved2d::Animation3DCache::destroyInstance();
        veved2d::Sprite3DCache::destroyInstance();
        veved2d::Sprite3DMaterial::releaseBuiltInMaterial();
        veved2d::Sprite3DMaterial::releaseCachedMaterial();
        ReadersTest::TearDown();
    }

    // Six face images; their XML elements.
    std::string faces(const std::string& prefix)
    {
        // This local string hides the member document of the same name. The prefix goes into the
        // file names, so two sets of faces in one test do not overwrite each other.
        std::string xml;
        for (const char* face : {"LeftImage", "RightImage", "UpImage", "DownImage", "ForwardImage", "BackImage"})
            xml += std::string("<") + face + " Type=\"Normal\" Path=\"" + png(prefix + face + ".png", 2, 2) + "\"/>";
        return xml;
    }
};

TEST_F(Readers3DTest, CommonTableAndScaleWithAndWithoutScale3D)
{
    struct Case {
        const char* what;
        std::string xml;
        CsbVector3 scale3D;
        float commonX, commonY;
    };
    // With Scale3D present, its x and y are copied into the common table's scale, here (2, 3).
    // Without it the 3D scale is stored as (0, 0, 0) while the common scale stays (1, 1).
    // ZOrder="5" is dropped in both cases, but Tag is kept.
    const Case cases[] = {
        {"Scale3D present", "<N Name=\"n\" ZOrder=\"5\" Tag=\"3\"><Position3D X=\"1\" Y=\"2\" Z=\"3\"/>"
                            "<Scale3D X=\"2\" Y=\"3\" Z=\"4\"/></N>",
         CsbVector3(2, 3, 4), 2, 3},
        {"Scale3D absent", "<N Name=\"n\" ZOrder=\"5\" Tag=\"3\"><Position3D X=\"1\" Y=\"2\" Z=\"3\"/></N>",
         CsbVector3(0, 0, 0), 1, 1},
    };
    for (const Case& c : cases) {
        Converted t = convert(Node3DReader::getInstance(), c.xml);
        const auto* props = t.as<CsbNode3DProps>();
        ASSERT_NE(nullptr, props->scale3D()) << c.what;
        EXPECT_EQ(c.scale3D.x(), props->scale3D()->x()) << c.what;
        EXPECT_EQ(c.scale3D.z(), props->scale3D()->z()) << c.what;
        const CsbNodeProps* common = props->nodeProps();
        EXPECT_EQ(c.commonX, common->scale()->scaleX()) << c.what;
        EXPECT_EQ(c.commonY, common->scale()->scaleY()) << c.what;
        EXPECT_EQ(0, common->zOrder()) << c.what;
        EXPECT_EQ(3, common->tag()) << c.what;
        ASSERT_NE(nullptr, common->layoutComponent()) << c.what;

        veved2d::Node* node = keep(Node3DReader::getInstance()->createNodeFromTable(t.table));
        // The node takes its scale from the 3D field, not from the common table. XML without
        // Scale3D therefore builds a node scaled to zero, which is why snippets elsewhere add a
        // Scale3D of 1.
        EXPECT_EQ(c.scale3D.x(), node->getScaleX()) << c.what;
        EXPECT_EQ(c.scale3D.y(), node->getScaleY()) << c.what;
        EXPECT_EQ(c.scale3D.z(), node->getScaleZ()) << c.what;
        EXPECT_EQ(veved2d::Vec3(1, 2, 3), node->getPosition3D()) << c.what;
        EXPECT_EQ(veved2d::Vec2(0, 0), node->getAnchorPoint()) << c.what;
        EXPECT_NE(nullptr, node->getComponent(ComExtensionData::COMPONENT_NAME)) << c.what;
    }
}

TEST_F(Readers3DTest, ClassTablesFromXml)
{
    Converted sprite = convert(Sprite3DReader::getInstance(),
                               "<S LightFlag=\"LIGHT3\" IsFlipped=\"True\"><FileData Type=\"Normal\" Path=\"m.c3b\"/></S>");
    // The light name becomes a bit: LIGHT3 gives 1 << 3 = 8. LIGHT13 below has no mapping and
    // gives 0.
    EXPECT_EQ(8, sprite.as<CsbSprite3DProps>()->lightFlag());
    EXPECT_EQ(1, sprite.as<CsbSprite3DProps>()->fileData()->resourceType());
    EXPECT_TRUE(sprite.as<CsbSprite3DProps>()->isFlipped());
    // The temporary result of convert lives until the end of the full expression, so the table can
    // still be read here. Keeping the pointer beyond this statement would need a named Converted,
    // as above.
    EXPECT_EQ(0, convert(Sprite3DReader::getInstance(), "<S LightFlag=\"LIGHT13\"/>").as<CsbSprite3DProps>()->lightFlag());

    struct CameraCase {
        std::string xml;
        int flag;
        bool skyBox;
    };
    // A nonzero CameraFlagData wins over the mode name: USER2 alone gives 1 << 2 = 4, but with 64
    // the flag is 64. SkyBoxValid="False" switches off an enabled sky box, while leaving that
    // attribute out does not.
    const CameraCase cameras[] = {
        {"<C UserCameraFlagMode=\"USER2\" CameraFlagData=\"0\"/>", 4, false},
        {"<C UserCameraFlagMode=\"USER2\" CameraFlagData=\"64\"/>", 64, false},
        {"<C SkyBoxEnabled=\"True\" SkyBoxValid=\"False\"/>", 0, false},
        {"<C SkyBoxEnabled=\"True\"/>", 0, true},
    };
    for (const CameraCase& c : cameras) {
        Converted t = convert(UserCameraReader::getInstance(), c.xml);
        EXPECT_EQ(c.flag, t.as<CsbUserCameraProps>()->cameraFlag()) << c.xml;
        EXPECT_EQ(c.skyBox, t.as<CsbUserCameraProps>()->skyBoxEnabled()) << c.xml;
        EXPECT_FLOAT_EQ(60, t.as<CsbUserCameraProps>()->fov()) << c.xml;
        EXPECT_FLOAT_EQ(1000, t.as<CsbUserCameraProps>()->farClip()) << c.xml;
        // The background image entry is present even though none of these snippets names an image.
        EXPECT_NE(nullptr, t.as<CsbUserCameraProps>()->backImage()) << c.xml;
    }
    // The far default of 1000 holds when the ClipPlane element is absent. An element without
    // attributes counts as given and yields 0.
    EXPECT_FLOAT_EQ(0, convert(UserCameraReader::getInstance(), "<C><ClipPlane/></C>").as<CsbUserCameraProps>()->farClip());

    struct LightCase {
        std::string xml;
        int type, flag;
        float intensity, range, outer;
        bool enable;
    };
    // The first row shows the defaults that the other rows fall back to for attributes they omit.
    // An unknown type name such as NEON ends up as type 0, the same as no type.
    const LightCase lights[] = {
        {"<L/>", 0, 0, 1, 5, 30, true},
        {"<L Type=\"SPOT\" Flag=\"LIGHT2\" Intensity=\"0.5\" Range=\"9\" OuterAngle=\"40\" Enable=\"False\"/>", 2, 4,
         0.5f, 9, 40, false},
        {"<L Type=\"AMBIENT\"/>", 3, 0, 1, 5, 30, true},
        {"<L Type=\"NEON\"/>", 0, 0, 1, 5, 30, true},
    };
    for (const LightCase& c : lights) {
        Converted converted = convert(Light3DReader::getInstance(), c.xml);
        const auto* t = converted.as<CsbLight3DProps>();
        EXPECT_EQ(c.type, t->type()) << c.xml;
        EXPECT_EQ(c.flag, t->flag()) << c.xml;
        EXPECT_FLOAT_EQ(c.intensity, t->intensity()) << c.xml;
        EXPECT_FLOAT_EQ(c.range, t->range()) << c.xml;
        EXPECT_FLOAT_EQ(c.outer, t->outerAngle()) << c.xml;
        EXPECT_EQ(c.enable, t->enable()) << c.xml;
    }

    Converted root = convert(GameNode3DReader::getInstance(), "<G Name=\"scene\" UserData=\"u\"/>");
    // The mask is 1 although the XML says nothing about it. The name is read from the game node's
    // own table, not from a nested common one.
    EXPECT_EQ(1, root.as<CsbGameNode3DProps>()->skyBoxMask());
    EXPECT_EQ("scene", root.as<CsbGameNode3DProps>()->name()->str());
}

TEST_F(Readers3DTest, LightsInTheirHolders)
{
    veved2d::Node* spot = load(Light3DReader::getInstance(),
                               "<L Type=\"SPOT\" Flag=\"LIGHT1\" Range=\"7\"><Scale3D X=\"1\" Y=\"1\" Z=\"1\"/></L>");
    // The reader returns a plain holder node with the light as its child, so code looking for the
    // light has to go one level down.
    ASSERT_EQ(1u, spot->getChildren().size());
    auto* light = dynamic_cast<veved2d::SpotLight*>(spot->getChildren().at(0));
    ASSERT_NE(nullptr, light);
    // The table holds the full cone in degrees and the light takes half of it in radians. The
    // default 30 becomes 15 degrees, which is 15 * pi / 180 = 0.2618.
    EXPECT_NEAR(0.2618f, light->getOuterAngle(), 1e-4);
    EXPECT_FLOAT_EQ(7, light->getRange());
    EXPECT_EQ(2u, light->getLightFlag());
    EXPECT_TRUE(light->isEnabled());
    EXPECT_EQ(veved2d::Color3B(255, 255, 255), light->getDisplayedColor());

    auto* point = dynamic_cast<veved2d::PointLight*>(
        load(Light3DReader::getInstance(), "<L Type=\"POINT\" Intensity=\"0.25\"/>")->getChildren().at(0));
    ASSERT_NE(nullptr, point);
    EXPECT_FLOAT_EQ(0.25f, point->getIntensity());

    // XML cannot produce an unknown light type, because unknown names become 0, so this table is
    // built by hand with type 7. The nested common table is created while the arguments are
    // evaluated, hence before the light table is started, as flatbuffers requires. The builder
    // owns the buffer and must outlive the node creation below.
    flatbuffers::FlatBufferBuilder b;
    b.Finish(CreateCsbLight3DProps(b, Node3DReader::getInstance()->createPropsFromXML(tag4(), &b).o, true, 7));
    veved2d::Node* empty =
        keep(Light3DReader::getInstance()->createNodeFromTable(flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer())));
    // An unknown type leaves the holder without a light, yet the common properties, here the tag,
    // are still applied.
    EXPECT_TRUE(empty->getChildren().empty());
    EXPECT_EQ(4, empty->getTag());
}

TEST_F(Readers3DTest, SpriteAnimatesCullsAndTakesItsLightMask)
{
    const std::string model = dir.write("walker.c3b", animatedQuad());
    const std::string file = "<FileData Type=\"Normal\" Path=\"" + model + "\"/><Scale3D X=\"1\" Y=\"1\" Z=\"1\"/>";
    auto* animated = dynamic_cast<veved2d::Sprite3D*>(
        load(Sprite3DReader::getInstance(), "<S RunAction3D=\"True\" IsFlipped=\"True\">" + file + "</S>"));
    ASSERT_NE(nullptr, animated);
    ASSERT_EQ(1, animated->getMeshCount());
    // The XML has no LightFlag, and the sprite ends up with mask 1 rather than 0, so it still
    // takes part in lighting.
    EXPECT_EQ(1u, animated->getLightMask());
    EXPECT_EQ(1, animated->getNumberOfRunningActions());
    veved2d::RenderState::StateBlock* state = animated->getMeshByIndex(0)->getMaterial()->getStateBlock();
    // IsFlipped turns culling on and selects side 1028 on the mesh material's state.
    EXPECT_TRUE(state->getCullFace());
    EXPECT_EQ(1028u, static_cast<uint32_t>(state->getCullFaceSide()));
    animated->stopAllActions();

    // Another file: the model's material is shared between its sprites.
    const std::string other = dir.write("still.c3b", animatedQuad());
    auto* still = dynamic_cast<veved2d::Sprite3D*>(load(
        Sprite3DReader::getInstance(), "<S LightFlag=\"LIGHT2\"><FileData Type=\"Normal\" Path=\"" + other + "\"/></S>"));
    EXPECT_EQ(4u, still->getLightMask());
    EXPECT_EQ(0, still->getNumberOfRunningActions());
    // Not flipped: the culling of a sprite made without the reader.
    auto* plain = keep(veved2d::Sprite3D::create(other));
    const auto* plainState = plain->getMeshByIndex(0)->getMaterial()->getStateBlock();
    const auto* stillState = still->getMeshByIndex(0)->getMaterial()->getStateBlock();
    EXPECT_EQ(plainState->getCullFace(), stillState->getCullFace());
    EXPECT_EQ(plainState->getCullFaceSide(), stillState->getCullFaceSide());
    // Equal values alone would also pass if both sprites carried the flipped side, so this rules
    // out 1028 separately.
    EXPECT_NE(1028u, stillState->getCullFaceSide());

    // A missing model gives an empty sprite.
    auto* missing = dynamic_cast<veved2d::Sprite3D*>(
        load(Sprite3DReader::getInstance(), "<S RunAction3D=\"True\"><FileData Path=\"nope.c3b\"/></S>"));
    ASSERT_NE(nullptr, missing);
    // RunAction3D is set here as well, so a request for an animation has to be harmless when no
    // model was loaded.
    EXPECT_EQ(0, missing->getMeshCount());
}

TEST_F(Readers3DTest, CamerasTakeTheAspectAndTheSharedSkyBox)
{
    auto* plain = dynamic_cast<veved2d::Camera*>(load(UserCameraReader::getInstance(), "<C UserCameraFlagMode=\"USER1\"/>"));
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(2u, static_cast<unsigned int>(plain->getCameraFlag()));
    EXPECT_EQ(veved2d::Camera::Type::PERSPECTIVE, plain->getType());
    EXPECT_FALSE(skyBoxOf(plain));

    const veved2d::Size window = director->getWinSize();
    veved2d::Mat4 expected;
    // The snippet gives no field of view or clip planes, so the projection must come from the
    // defaults 60, 1 and 1000 together with the window's aspect ratio.
    veved2d::Mat4::createPerspective(60, window.width / window.height, 1, 1000, &expected);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.m[i], plain->getProjectionMatrix().m[i], 1e-4) << i;

    // A root with a sky box: later cameras without one of their own take it.
    load(GameNode3DReader::getInstance(), "<G SkyBoxEnabled=\"True\">" + faces("root") + "</G>");
    veved2d::CameraBackgroundSkyBoxBrush* shared = GameNode3DReader::getSceneSkyBoxBrush();
    ASSERT_NE(nullptr, shared);
    auto* inside = dynamic_cast<veved2d::Camera*>(load(UserCameraReader::getInstance(), "<C/>"));
    // The pointers are equal, so the camera uses the very brush of the scene and not a copy. It
    // does so although its XML does not enable a sky box.
    EXPECT_EQ(shared, inside->getBackgroundBrush());
    auto* own = dynamic_cast<veved2d::Camera*>(
        load(UserCameraReader::getInstance(), "<C SkyBoxEnabled=\"True\">" + faces("cam") + "</C>"));
    // A camera with a complete set of faces gets its own brush, even while a shared one is
    // available.
    EXPECT_NE(shared, own->getBackgroundBrush());
    EXPECT_EQ(veved2d::CameraBackgroundBrush::BrushType::SKYBOX, own->getBackgroundBrush()->getBrushType());
    // One missing face: the camera falls back to the shared one.
    auto* broken = dynamic_cast<veved2d::Camera*>(load(
        UserCameraReader::getInstance(), "<C SkyBoxEnabled=\"True\"><LeftImage Path=\"none.png\"/></C>"));
    EXPECT_EQ(shared, broken->getBackgroundBrush());

    // The next root without a sky box clears it.
    load(GameNode3DReader::getInstance(), "<G/>");
    EXPECT_EQ(nullptr, GameNode3DReader::getSceneSkyBoxBrush());
    auto* after = dynamic_cast<veved2d::Camera*>(load(UserCameraReader::getInstance(), "<C/>"));
    // The new camera depends on the state at the time it is loaded: with the shared brush cleared,
    // it has no sky box either.
    EXPECT_FALSE(skyBoxOf(after));
}

TEST_F(Readers3DTest, ParticleSystemStartsWithOrWithoutItsScript)
{
    const std::string script = dir.write("fire.pu", "system fire\n{\n}\n");
    // A script that cannot be found must still give a particle system, and one that is already
    // running.
    for (const std::string& path : {script, std::string("missing.pu")}) {
        auto* particles = dynamic_cast<veved2d::PUParticleSystem3D*>(
            load(Particle3DReader::getInstance(), "<P><FileData Type=\"Normal\" Path=\"" + path + "\"/></P>"));
        ASSERT_NE(nullptr, particles) << path;
        EXPECT_EQ(veved2d::ParticleSystem3D::State::RUNNING, particles->getState()) << path;
    }
}

// A root node's name is set on the node itself, while its UserData ends up as the custom property
// of the extension component.
TEST_F(Readers3DTest, GameNodeNameAndExtension)
{
    veved2d::Node* root = load(GameNode3DReader::getInstance(), "<G Name=\"world\" UserData=\"data\"/>");
    EXPECT_EQ("world", root->getName());
    auto* extension = dynamic_cast<ComExtensionData*>(root->getComponent(ComExtensionData::COMPONENT_NAME));
    ASSERT_NE(nullptr, extension);
    EXPECT_EQ("data", extension->getCustomProperty());
}

TEST_F(Readers3DTest, SampleSceneShowsTheSkyBoxAroundTheLitModel)
{
    using cube_face_files::faceColors;
    // This order has to match faceColors, since both are indexed by i. The last entry is the back
    // face, which the pixel checks read again as index 5.
    const char* const names[] = {"left", "right", "up", "down", "forward", "back"};
    for (int i = 0; i < 6; ++i)
        dir.write(std::string("scene3d/") + names[i] + ".png",
                  modeltest::rgbaPNG(4, 4, faceColors()[i].r, faceColors()[i].g, faceColors()[i].b));
    dir.write("scene3d/walker.c3b", animatedQuad());
    dir.write("scene3d/fire.pu", "system fire\n{\n}\n");

    auto* files = veved2d::FileUtils::getInstance();
    // The search paths are global to the process, so the old list is saved and put back once the
    // scene has been drawn. Both additions go to the front: the test directory, added last, is
    // searched first and supplies the models and images written above.
    const std::vector<std::string> paths = files->getSearchPaths();
    files->addSearchPath(VEVED_TEST_FIXTURES, true);
    files->addSearchPath(dir.path(), true);
    ASSERT_EQ("", CsbConverter::getInstance()->convertCsdToCsbFile("studio/scene3d.csd", dir / "scene3d.csb"));
    veved2d::Node* root = keep(veved2d::CSLoader::createNode(dir / "scene3d.csb"));
    ASSERT_NE(nullptr, root);
    // From here on nodes are looked up by the names in the scene file, so renaming one there
    // breaks these checks.
    EXPECT_EQ("world", root->getName());
    auto* camera = dynamic_cast<veved2d::Camera*>(root->getChildByName("eye"));
    ASSERT_NE(nullptr, camera);
    EXPECT_TRUE(skyBoxOf(camera));
    auto* walker = dynamic_cast<veved2d::Sprite3D*>(root->getChildByName("walker"));
    ASSERT_NE(nullptr, walker);
    EXPECT_EQ(1, walker->getNumberOfRunningActions());
    auto* fire = dynamic_cast<veved2d::PUParticleSystem3D*>(root->getChildByName("fire"));
    ASSERT_NE(nullptr, fire);
    EXPECT_EQ(veved2d::ParticleSystem3D::State::RUNNING, fire->getState());

    veved2d::Scene* scene = veved2d::Scene::create();
    // The scene takes the loaded root only after the node checks, and the pixels are read after
    // the frames have been drawn.
    scene->addChild(root);
    director->runWithScene(scene);
    frame();
    frame();
    files->setSearchPaths(paths);

    // Looking down -z the camera sees the back face around the model.
    const cube_face_files::Rgba back = faceColors()[5];
    // The faces are single coloured, so a corner pixel can be compared directly, with a tolerance
    // of 8 per channel. Two opposite corners show that the sky box surrounds the model on both
    // sides.
    EXPECT_TRUE(near(pixel(4, 4), back.r, back.g, back.b, 8)) << "sky box corner";
    EXPECT_TRUE(near(pixel(kWidth - 4, kHeight - 4), back.r, back.g, back.b, 8)) << "sky box corner";
    const veved2d::Color4B model = pixel(kWidth / 2, kHeight / 2);
    // Lighting affects the exact colour of the model, so each channel is only required to be
    // bright, above 150.
    EXPECT_GT(model.r, 150) << "the lit model";
    EXPECT_GT(model.g, 150) << "the lit model";
    EXPECT_GT(model.b, 150) << "the lit model";
    walker->stopAllActions();
}

} // namespace
} // namespace readerstest
