/*
 * Tests the emitters, observers, event handlers and behaviours of the particle system, both as
 * translated from scripts and as objects called directly. Scripts are written to a temporary
 * directory and loaded as a root system whose children are the techniques; components belong to a
 * technique, and handlers belong to an observer. On an update a technique emits and moves
 * particles, its observers test them, and observers that fire call their handlers, which may
 * change particles, components or the whole system. Many cases follow objects that refer to each
 * other, such as slaves and masters or handlers and systems, and destroy them in either order.
 * Time is passed in explicitly, so the expected counts follow from rate times time.
 */
#include "engine/base/math/Mat4.h"
#include "engine/scene3d/particles/affectors/PUAppearanceAffectors.h"
#include "engine/scene3d/particles/emitters/PUEmitters.h"
#include "engine/scene3d/particles/observers/PUBehaviour.h"
#include "engine/scene3d/particles/observers/PUEventHandlers.h"
#include "engine/scene3d/particles/observers/PUObservers.h"
#include "engine/scene3d/particles/script/PUScriptCompiler.h"
#include "engine/scene3d/particles/script/PUTranslateManager.h"
#include "engine/scene3d/particles/system/PUEmitterFactory.h"
#include "engine/scene3d/particles/system/PUMaterialCache.h"
#include "engine/scene3d/particles/system/PUObserverFactory.h"
#include "engine/scene3d/particles/PUScriptTestSupport.h"
#include "engine/scene3d/particles/Particle3DTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace veved2d {
namespace {

using particle3d_test::TestAffector;
using particle3d_test::TestEmitter;

// Owns the temporary directory and the script helpers for the tests below. The loaded root is
// retained in the base fixture's field, so loading another script first releases the one before.
class PUComponentTypesTest : public particle3d_test::Particle3DTest {
protected:
    // The base goes first, while the singletons that its systems may still use exist. Destroying
    // them afterwards gives the next test empty script, translator and material tables.
    void TearDown() override
    {
        Particle3DTest::TearDown();
        PUMaterialCache::destroyInstance();
        PUScriptCompiler::destroyInstance();
        PUTranslateManager::destroyInstance();
    }

    // The system of the script, kept as the fixture's root.
    PUParticleSystem3D* load(const std::string& script)
    {
        // Each load releases the old root and writes to a new file name (s0.pu, s1.pu and so on),
        // so a script compiled earlier under the same name cannot be returned. The result is null
        // if the script does not load.
        releaseRoot();
        root = PUParticleSystem3D::create(dir.write("s" + std::to_string(files++) + ".pu", script));
        if (root)
            root->retain();
        return root;
    }

    // The script's technique "t" with the lines as its body.
    PUParticleSystem3D* loadTechnique(const std::string& body)
    {
        // Wraps the lines in a system "s" with one technique, so a test can list just components.
        // It gives null both when loading fails and when the technique is missing.
        return load("system s\n{\n technique t\n {\n" + body + "\n }\n}\n") ? techniqueNamed("t") : nullptr;
    }

    PUParticleSystem3D* techniqueNamed(const std::string& name) const
    {
        // Searches the direct children only. The first child with the name decides: if it is not a
        // particle system, the cast gives null and no later child is tried.
        for (Node* child : root->getChildren())
            if (child->getName() == name)
                return dynamic_cast<PUParticleSystem3D*>(child);
        return nullptr;
    }

    // Copies the pool's active list into a vector in the same order. The pointers still belong to
    // the pool, so they must not be used once a particle may have been recycled or its system
    // destroyed.
    static std::vector<PUParticle3D*> live(const ParticlePool& pool)
    {
        std::vector<PUParticle3D*> out;
        for (Particle3D* p : pool.getActiveDataList())
            out.push_back(static_cast<PUParticle3D*>(p));
        return out;
    }

    testsupport::TempDir dir;
    int files = 0;
};

// Gives an attribute that returns one constant value. It is made with new and not released here;
// the callers pass it straight on to an emitter's setter.
PUDynamicAttributeFixed* fixedAttribute(float value)
{
    auto* attribute = new PUDynamicAttributeFixed();
    attribute->setValue(value);
    return attribute;
}

// Translators

TEST_F(PUComponentTypesTest, TheFrameCreatesNamesAndAttaches)
{
    // Mixes known types with unlisted ones. Of four emitters just Box and Point are made, neither
    // affector is, the observer keeps one of its two handlers, and of the behaviours only Slave is
    // attached. The unknown blocks must not stop the translation of what follows them.
    PUParticleSystem3D* t = loadTechnique("  emitter Vertex v { }\n"
                                          "  emitter Box b1 { box_width 10 }\n"
                                          "  emitter Point { }\n"
                                          "  emitter NoSuchType x { }\n"
                                          "  affector Dummy01 d { }\n"
                                          "  affector Unlisted u { }\n"
                                          "  observer OnCount o1 { handler DoExpire h1 { } handler Nope { } }\n"
                                          "  behaviour Slave { }\n"
                                          "  behaviour Other { }\n");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->getEmitters().size(), 2u);
    auto* box = dynamic_cast<CCPUBoxEmitter*>(t->getEmitters().at(0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getName(), "b1");
    EXPECT_EQ(box->getEmitterType(), "Box");
    EXPECT_FLOAT_EQ(box->getWidth(), 10.0f);
    // A component without a name in the script is still created and has an empty name.
    EXPECT_EQ(t->getEmitters().at(1)->getName(), "");
    EXPECT_EQ(t->getAffectorCount(), 0);
    ASSERT_EQ(t->getObservers().size(), 1u);
    PUObserver* observer = t->getObservers().at(0);
    EXPECT_EQ(observer->getName(), "o1");
    EXPECT_EQ(observer->getObserverType(), "OnCount");
    ASSERT_EQ(observer->getNumEventHandlers(), 1u);
    EXPECT_EQ(observer->getEventHandler(0)->getName(), "h1");
    EXPECT_EQ(observer->getEventHandler(0)->getEventHandlerType(), "DoExpire");
    EXPECT_EQ(observer->getEventHandler(0)->getParentObserver(), observer);
    ASSERT_EQ(t->getBehaviourTemplates().size(), 1u);
    EXPECT_EQ(t->getBehaviourTemplates().at(0)->getBehaviourType(), "Slave");
    EXPECT_NE(dynamic_cast<PUSlaveBehaviour*>(t->getBehaviourTemplates().at(0)), nullptr);
}

TEST_F(PUComponentTypesTest, AHandlerAttachesOnlyToAnObserverBeingTranslated)
{
    // A top-level "observer" object is walked by the system translator with
    // the system as its context: its handler is made and attached to nothing.
    ASSERT_NE(load("system s\n{\n}\nobserver OnTime { handler DoScale h { scale_fraction 2 } }\n"), nullptr);
    EXPECT_TRUE(root->getObservers().empty());
}

// Loads a one-emitter technique for each row of the table and hands the emitter to the row's
// check. Rows with malformed values document what stays at its default, so a change in the
// translator's leniency shows up here.
TEST_F(PUComponentTypesTest, CommonEmitterKeywords)
{
    struct Case {
        const char* body;
        std::function<void(PUEmitter*)> check;
    };
    // Where a keyword occurs twice, the later one wins, whichever of the two is the plain number:
    // the rows with emission_rate try both orders.
    const Case cases[] = {
        {"emits emitter_particle Sparks",
         [](PUEmitter* e) {
             EXPECT_EQ(e->getEmitsType(), PUParticleType::Emitter);
             EXPECT_EQ(e->getEmitsName(), "Sparks");
         }},
        {"emits technique_particle Sparks\n emits visual_particle",
         [](PUEmitter* e) {
             // The second line names no target. It changes the type back to visual but leaves the
             // name from the first line as it was.
             EXPECT_EQ(e->getEmitsType(), PUParticleType::Visual);
             EXPECT_EQ(e->getEmitsName(), "Sparks");
         }},
        {"emits no_such_word", [](PUEmitter* e) { EXPECT_EQ(e->getEmitsType(), PUParticleType::Visual); }},
        {"texture_coords 65537", [](PUEmitter* e) { EXPECT_EQ(e->getParticleTextureCoords(), 1); }},
        {"start_texture_coords 65538\n end_texture_coords_range 3",
         [](PUEmitter* e) {
             // Coordinates are kept in 16 bits, so larger numbers wrap: 65538 - 65536 = 2, and in
             // the row above 65537 becomes 1.
             EXPECT_EQ(e->getParticleTextureCoordsRangeStart(), 2);
             EXPECT_EQ(e->getParticleTextureCoordsRangeEnd(), 3);
         }},
        {"orientation 1 0 0 0", [](PUEmitter* e) { EXPECT_TRUE(e->getParticleOrientation().isIdentity()); }},
        {"orientation 0 0 1 0",
         [](PUEmitter* e) {
             // The script gives w first, so 0 0 1 0 means w = 0 and y = 1. The row after this has
             // three numbers, too few for a quaternion, and stays at the identity.
             EXPECT_FLOAT_EQ(e->getParticleOrientation().w, 0.0f);
             EXPECT_FLOAT_EQ(e->getParticleOrientation().y, 1.0f);
         }},
        {"orientation 1 0 0", [](PUEmitter* e) { EXPECT_TRUE(e->getParticleOrientation().isIdentity()); }},
        {"emission_rate 50\n emission_rate dyn_random { min 1 max 2 }",
         [](PUEmitter* e) { EXPECT_EQ(e->getDynEmissionRate()->getType(), PUDynamicAttributeType::Random); }},
        {"emission_rate dyn_random { min 1 max 2 }\n emission_rate 50",
         [](PUEmitter* e) { EXPECT_FLOAT_EQ(e->getDynEmissionRate()->getValue(0.0f), 50.0f); }},
        {"enabled false\n keep_local true\n auto_direction true\n force_emission true",
         [](PUEmitter* e) {
             EXPECT_FALSE(e->isEnabled());
             EXPECT_TRUE(e->isKeepLocal());
             EXPECT_TRUE(e->isAutoDirection());
             EXPECT_TRUE(e->isForceEmission());
         }},
        {"position 1 2 3\n direction 0 0 2",
         [](PUEmitter* e) {
             // The position is taken as written, but the direction is normalised: (0, 0, 2)
             // becomes (0, 0, 1).
             EXPECT_EQ(e->getLocalPosition(), Vec3(1, 2, 3));
             EXPECT_EQ(e->getParticleDirection(), Vec3(0, 0, 1));
         }},
        {"colour 0.5 0.5 0.5 1\n start_colour_range 0 0 0 1",
         [](PUEmitter* e) {
             EXPECT_FLOAT_EQ(e->getParticleColor().x, 0.5f);
             EXPECT_FLOAT_EQ(e->getParticleColorRangeStart().w, 1.0f);
         }},
        {"time_to_live 4\n velocity 7\n mass 2\n angle 30",
         [](PUEmitter* e) {
             EXPECT_FLOAT_EQ(e->getDynTotalTimeToLive()->getValue(0), 4.0f);
             EXPECT_FLOAT_EQ(e->getDynVelocity()->getValue(0), 7.0f);
             EXPECT_FLOAT_EQ(e->getDynParticleMass()->getValue(0), 2.0f);
             EXPECT_FLOAT_EQ(e->getDynAngle()->getValue(0), 30.0f);
         }},
        {"duration 2\n repeat_delay 1\n particle_width 3",
         [](PUEmitter* e) {
             EXPECT_FLOAT_EQ(e->getDynDuration()->getValue(0), 2.0f);
             EXPECT_TRUE(e->hasRepeatDelay());
             EXPECT_FLOAT_EQ(e->getDynParticleWidth()->getValue(0), 3.0f);
         }},
        {"time_to_live x\n camera_dependency { }\n velocity 1 2",
         [](PUEmitter* e) {
             // A word in place of a number and two numbers where one is expected are both refused,
             // so the defaults remain.
             EXPECT_FLOAT_EQ(e->getDynTotalTimeToLive()->getValue(0), PUEmitter::DEFAULT_TIME_TO_LIVE);
             EXPECT_FLOAT_EQ(e->getDynVelocity()->getValue(0), PUEmitter::DEFAULT_VELOCITY);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        PUParticleSystem3D* t = loadTechnique(std::string("  emitter Point p\n  {\n ") + c.body + "\n  }\n");
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->getEmitters().size(), 1u);
        c.check(t->getEmitters().at(0));
    }
}

// Sets the shared observer keywords on one observer and the keywords of the single types on the
// others, among them incomplete and unknown values. The observers are fetched by name, so the
// checks do not depend on their order.
TEST_F(PUComponentTypesTest, CommonObserverKeywordsAndTypeTranslators)
{
    PUParticleSystem3D* t = loadTechnique("  observer OnPosition p\n  {\n"
                                          "   enabled false\n observe_particle_type emitter_particle\n"
                                          "   observe_interval 0.5\n observe_until_event true\n"
                                          "   position_y less_than 2\n position_x bogus 4\n position_z greater_than\n"
                                          "  }\n"
                                          "  observer OnCount c { count_threshold greater_than 3 }\n"
                                          "  observer OnTime m { on_time equals 2\n since_start_system true }\n"
                                          "  observer OnVelocity v { velocity_threshold greater_than 5 }\n"
                                          "  observer OnRandom r { random_threshold 0.25 }\n"
                                          "  observer OnEventFlag f { event_flag 4 }\n"
                                          "  observer OnExpire x { observe_particle_type no_such_type }\n");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->getObservers().size(), 7u);
    auto* p = dynamic_cast<PUOnPositionObserver*>(t->getObserver("p"));
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->isEnabled());
    EXPECT_EQ(p->getParticleTypeToObserve(), PUParticleType::Emitter);
    EXPECT_FLOAT_EQ(p->getObserveInterval(), 0.5f);
    EXPECT_TRUE(p->isObserveUntilEvent());
    EXPECT_EQ(p->getComparePositionY(), PUComparisonOperator::LESS_THAN);
    // The unknown comparison word leaves less-than in place, yet its value 4 is taken. The z line
    // has a comparison and no value, so z stays 0 and the threshold is (4, 2, 0).
    EXPECT_EQ(p->getComparePositionX(), PUComparisonOperator::LESS_THAN);
    EXPECT_EQ(p->getPositionThreshold(), Vec3(4, 2, 0));
    auto* c = dynamic_cast<PUOnCountObserver*>(t->getObserver("c"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getCompare(), PUComparisonOperator::GREATER_THAN);
    EXPECT_EQ(c->getThreshold(), 3u);
    auto* m = dynamic_cast<PUOnTimeObserver*>(t->getObserver("m"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getCompare(), PUComparisonOperator::EQUALS);
    EXPECT_TRUE(m->isSinceStartSystem());
    EXPECT_FLOAT_EQ(dynamic_cast<PUOnVelocityObserver*>(t->getObserver("v"))->getThreshold(), 5.0f);
    EXPECT_FLOAT_EQ(dynamic_cast<PUOnRandomObserver*>(t->getObserver("r"))->getThreshold(), 0.25f);
    EXPECT_EQ(dynamic_cast<PUOnEventFlagObserver*>(t->getObserver("f"))->getEventFlag(), 4u);
    // An unknown particle type must leave the filter unset, so that the observer does not silently
    // watch some default type.
    EXPECT_FALSE(t->getObserver("x")->isParticleTypeToObserveSet());
}

// Covers the keywords of single emitter and handler types. Several parameters can be spelled
// plainly or with the type's prefix, as radius and circle_em_angle on the same emitter show, and
// both spellings must reach the fields.
TEST_F(PUComponentTypesTest, HandlerAndEmitterTypeKeywords)
{
    PUParticleSystem3D* t = loadTechnique(
        "  emitter Circle c { radius 5\n step 0.2\n circle_em_angle 1\n emit_random false\n normal 0 0 1 9 }\n"
        "  emitter Line l { end 0 10 0\n min_increment 1\n line_em_max_increment 3\n max_deviation 2 }\n"
        "  emitter Position p { add_position 1 0 0\n add_position 2 0 0\n random_position false }\n"
        "  emitter MeshSurface m { mesh_name box.mesh\n mesh_surface_distribution edge\n"
        "   mesh_surface_scale 2 2 2 }\n"
        "  emitter MeshSurface m2 { mesh_surface_distribution sideways }\n"
        "  emitter Slave s { master_technique_name mt\n master_emitter_name me }\n"
        "  emitter SphereSurface ss { sphere_surface_em_radius 3 }\n"
        "  emitter Box b { box_em_height 4\n box_depth 6 }\n"
        "  observer OnClear o\n  {\n"
        "   handler DoScale h1 { scale_fraction 0.5\n scale_type st_velocity }\n"
        "   handler DoAffector h2 { force_affector a\n pre_post true }\n"
        "   handler DoEnableComponent h3 { enable_component observer_component x false }\n"
        "   handler DoEnableComponent h4 { enable_component emitter_component x }\n"
        "   handler DoPlacementParticle h5 { force_emitter b\n number_of_particles 3\n inherit_colour true\n"
        "    inherit_position false }\n"
        "  }\n");
    ASSERT_NE(t, nullptr);
    auto* circle = dynamic_cast<PUCircleEmitter*>(t->getEmitter("c"));
    ASSERT_NE(circle, nullptr);
    EXPECT_FLOAT_EQ(circle->getRadius(), 5.0f);
    EXPECT_FLOAT_EQ(circle->getStep(), 0.2f);
    EXPECT_FLOAT_EQ(circle->getCircleAngle(), 1.0f);
    EXPECT_FALSE(circle->isRandom());
    // The script gives four numbers for the normal; the surplus 9 is ignored and the first three
    // are used.
    EXPECT_EQ(circle->getNormal(), Vec3(0, 0, 1));
    auto* line = dynamic_cast<PULineEmitter*>(t->getEmitter("l"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getEnd(), Vec3(0, 10, 0));
    EXPECT_FLOAT_EQ(line->getMinIncrement(), 1.0f);
    EXPECT_FLOAT_EQ(line->getMaxIncrement(), 3.0f);
    EXPECT_FLOAT_EQ(line->getMaxDeviation(), 2.0f);
    auto* position = dynamic_cast<PUPositionEmitter*>(t->getEmitter("p"));
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->getPositions().size(), 2u);
    EXPECT_FALSE(position->isRandomized());
    auto* mesh = dynamic_cast<PUMeshSurfaceEmitter*>(t->getEmitter("m"));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getMeshName(), "box.mesh");
    EXPECT_EQ(mesh->getDistribution(), PUMeshSurfaceEmitter::EDGE);
    EXPECT_EQ(mesh->getScale(), Vec3(2, 2, 2));
    // An unknown distribution word leaves the value at 0.
    EXPECT_EQ(dynamic_cast<PUMeshSurfaceEmitter*>(t->getEmitter("m2"))->getDistribution(), 0);
    auto* slave = dynamic_cast<PUSlaveEmitter*>(t->getEmitter("s"));
    ASSERT_NE(slave, nullptr);
    EXPECT_EQ(slave->getMasterTechniqueName(), "mt");
    EXPECT_TRUE(slave->isMasterEmitterNameSet());
    EXPECT_FLOAT_EQ(dynamic_cast<PUSphereSurfaceEmitter*>(t->getEmitter("ss"))->getRadius(), 3.0f);
    auto* box = dynamic_cast<CCPUBoxEmitter*>(t->getEmitter("b"));
    EXPECT_FLOAT_EQ(box->getHeight(), 4.0f);
    EXPECT_FLOAT_EQ(box->getDepth(), 6.0f);

    PUObserver* o = t->getObserver("o");
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->getNumEventHandlers(), 5u);
    auto* scale = dynamic_cast<PUDoScaleEventHandler*>(o->getEventHandler("h1"));
    EXPECT_FLOAT_EQ(scale->getScaleFraction(), 0.5f);
    EXPECT_EQ(scale->getScaleType(), PUDoScaleEventHandler::ST_VELOCITY);
    auto* affector = dynamic_cast<PUDoAffectorEventHandler*>(o->getEventHandler("h2"));
    EXPECT_EQ(affector->getAffectorName(), "a");
    EXPECT_TRUE(affector->getPrePost());
    auto* enable = dynamic_cast<PUDoEnableComponentEventHandler*>(o->getEventHandler("h3"));
    EXPECT_EQ(enable->getComponentType(), PUDoEnableComponentEventHandler::CT_OBSERVER);
    EXPECT_FALSE(enable->isComponentEnabled());
    // Here enable_component has a type and a name but lacks the final flag. The incomplete line is
    // dropped as a whole, so the name stays empty.
    auto* partial = dynamic_cast<PUDoEnableComponentEventHandler*>(o->getEventHandler("h4"));
    EXPECT_EQ(partial->getComponentName(), "");
    auto* placement = dynamic_cast<PUDoPlacementParticleEventHandler*>(o->getEventHandler("h5"));
    EXPECT_EQ(placement->getForceEmitterName(), "b");
    EXPECT_EQ(placement->getNumberOfParticles(), 3u);
    EXPECT_TRUE(placement->inheritColour);
    EXPECT_FALSE(placement->inheritPosition);
    // An empty name finds nothing, and an index past the end gives null. Destroying a handler at
    // such an index must leave the five existing ones alone.
    EXPECT_EQ(o->getEventHandler(""), nullptr);
    EXPECT_EQ(o->getEventHandler(9), nullptr);
    o->destroyEventHandler(9);
    EXPECT_EQ(o->getNumEventHandlers(), 5u);
}

// Runs each component script for a second, clones the system and runs the clone, then takes the
// original apart. Apart from the count of live particles nothing is compared: the point is that
// running, copying and destroying work together for all the listed types.
TEST_F(PUComponentTypesTest, ScriptsOfEveryTypeRunAndClone)
{
    for (const std::string& script : pu_script_test::componentScripts()) {
        ASSERT_NE(load(script), nullptr);
        root->startParticleSystem();
        int alive = 0;
        // Thirty steps of 1/30 s. The highest count is kept because short-lived particles may all
        // be gone again by the last step.
        for (int i = 0; i < 30; ++i) {
            for (Node* child : root->getChildren()) {
                auto* technique = static_cast<PUParticleSystem3D*>(child);
                technique->forceUpdate(1.0f / 30.0f);
                alive = std::max(alive, technique->getAliveParticleCount());
            }
        }
        EXPECT_GT(alive, 0);
        PUParticleSystem3D* copy = root->clone();
        copy->startParticleSystem();
        for (Node* child : copy->getChildren())
            static_cast<PUParticleSystem3D*>(child)->forceUpdate(0.1f);
        // The techniques go one by one, listeners and masters first or last.
        while (!root->getChildren().empty())
            root->removeChild(root->getChildren().front());
        // The clone and other autoreleased objects are destroyed here, after the original's
        // techniques, and before the next script is loaded.
        pool.clear();
    }
}

// Emitters

constexpr float kTwoPi = 6.2831853f;

// Reads the angle back from a position in the x-z plane. atan2 gives -pi to pi, so negative
// results are moved up by a full turn: -0.5 becomes about 5.78, which makes the angles comparable
// with a growing step count.
float circleAngle(const PUParticle3D& p)
{
    const float a = std::atan2(p.position.z, p.position.x);
    return a < 0.0f ? a + kTwoPi : a;
}

// Checks the fixed steps of a circle emitter, the wrap after a full turn, the restart and the
// orientation derived from the normal.
TEST_F(PUComponentTypesTest, CircleStepsWrapAndNormals)
{
    PUCircleEmitter* circle = PUCircleEmitter::create();
    circle->setRadius(1.0f);
    circle->setRandom(false);
    PUParticle3D p;
    std::vector<float> angles;
    // Each call advances by the default step of 0.1 before placing the particle, so entry i is
    // expected at (i + 1) * 0.1. Seventy calls go past 2 pi, which lies between the 62nd and the
    // 63rd.
    for (int i = 0; i < 70; ++i) {
        circle->initParticlePosition(&p);
        angles.push_back(circleAngle(p));
        EXPECT_NEAR(p.position.length(), 1.0f, 1e-4f);
    }
    EXPECT_NEAR(angles[0], 0.1f, 1e-4f);
    EXPECT_NEAR(angles[61], 6.2f, 1e-3f);
    // 6.3 is past a full turn: 6.3 - 2 pi.
    EXPECT_NEAR(angles[62], 6.3f - kTwoPi, 1e-3f);
    EXPECT_NEAR(angles[63], 6.4f - kTwoPi, 1e-3f);
    // A restart goes back to the beginning, so the next particle is at the first step again and
    // does not continue from the 70th.
    circle->notifyStart();
    circle->initParticlePosition(&p);
    EXPECT_NEAR(circleAngle(p), 0.1f, 1e-4f);

    // This normal is the exact opposite of the circle's own y axis, where the cross product of the
    // two gives no rotation axis. The expected half turn about x has |x| = 1 and w = 0.
    circle->setNormal(Vec3(0, -1, 0));
    EXPECT_NEAR(std::fabs(circle->getOrientation().x), 1.0f, 1e-5f);
    EXPECT_NEAR(circle->getOrientation().w, 0.0f, 1e-5f);
    // A normal of length 0 has no direction; it must give the identity and no division by zero.
    circle->setNormal(Vec3(0, 0, 0));
    EXPECT_TRUE(circle->getOrientation().isIdentity());
    // The length 5 shows that the normal need not be a unit vector.
    circle->setNormal(Vec3(0, 0, 5));
    circle->initParticlePosition(&p);
    EXPECT_NEAR(p.position.z, 0.0f, 1e-5f); // the circle lies across z now

    // Random angles come from the seeded engine and stay on the circle.
    circle->setRandom(true);
    circle->setNormal(Vec3(0, 1, 0));
    for (int i = 0; i < 20; ++i) {
        circle->initParticlePosition(&p);
        EXPECT_NEAR(p.position.length(), 1.0f, 1e-4f);
    }
}

// Covers a line emitter in its two modes: with increments it walks from the start to the end and
// then stops; without them it picks random points. The emitter is told its scale and then started
// before the first particle is asked for.
TEST_F(PUComponentTypesTest, LineIncrementsAndDeviation)
{
    // A scale of length 1, so that the increments are not scaled.
    const Vec3 unit(1, 0, 0);
    PULineEmitter* line = PULineEmitter::create();
    line->setEnd(Vec3(10, 0, 0));
    line->setMinIncrement(1.0f);
    line->setMaxIncrement(3.0f);
    line->setDynEmissionRate(fixedAttribute(10.0f)); // one a frame
    line->notifyRescaled(unit);
    line->notifyStart();
    std::vector<float> ys;
    // Asks for a count first and then places that many particles, as a system would. Steps of 1 to
    // 3 cross a length of 10 after at most ten steps, so twenty frames are more than enough to
    // reach the end.
    for (int frame = 0; frame < 20; ++frame) {
        const uint16_t n = line->calculateRequestedParticles(0.1f);
        for (uint16_t i = 0; i < n; ++i) {
            PUParticle3D p;
            line->initParticlePosition(&p);
            ys.push_back(p.position.x);
        }
    }
    ASSERT_GE(ys.size(), 4u);
    EXPECT_FLOAT_EQ(ys[0], 0.0f);
    // The differences are checked with a small margin, since each position is a sum of rounded
    // floats.
    for (size_t i = 1; i < ys.size(); ++i) {
        EXPECT_GE(ys[i] - ys[i - 1], 1.0f - 1e-4f);
        EXPECT_LE(ys[i] - ys[i - 1], 3.0f + 1e-4f);
    }
    // The last particle may overshoot the end, but the one before it must still be short of it:
    // the emitter stops at the first position at or past 10.
    EXPECT_LT(ys[ys.size() - 2], 10.0f);
    EXPECT_GE(ys.back(), 10.0f);
    // Once the end is reached the emitter asks for no more particles, however long the frame;
    // notifyStart rewinds it.
    EXPECT_EQ(line->calculateRequestedParticles(1.0f), 0);
    line->notifyStart();
    EXPECT_GT(line->calculateRequestedParticles(1.0f), 0);

    // No increments: anywhere on the line; a deviation moves the particle
    // sideways while its initial position stays on the line.
    PULineEmitter* free = PULineEmitter::create();
    free->setEnd(Vec3(10, 0, 0));
    free->setMaxDeviation(2.0f);
    free->notifyRescaled(unit);
    free->notifyStart();
    bool off = false;
    for (int i = 0; i < 30; ++i) {
        PUParticle3D p;
        free->initParticlePosition(&p);
        EXPECT_FLOAT_EQ(p.initialPosition.y, 0.0f);
        EXPECT_FLOAT_EQ(p.initialPosition.z, 0.0f);
        EXPECT_GE(p.initialPosition.x, 0.0f);
        EXPECT_LE(p.initialPosition.x, 10.0f);
        // The distance between the position and the initial position is the sideways deviation. It
        // may be tiny for a single particle, so the flag just demands that some particle of the
        // thirty has really moved.
        const Vec3 aside = p.position - p.initialPosition;
        EXPECT_LE(aside.length(), 2.0f + 1e-4f);
        off = off || aside.length() > 1e-3f;
    }
    EXPECT_TRUE(off);

    // A line of length 0 with increments gives the fraction 0.
    PULineEmitter* point = PULineEmitter::create();
    point->setMaxIncrement(1.0f);
    point->notifyRescaled(Vec3(1, 1, 1));
    point->notifyStart();
    // The line has no end set, so its length is 0 and dividing an increment by it would give
    // infinity or NaN. Three calls also cover the steps after the first.
    for (int i = 0; i < 3; ++i) {
        PUParticle3D p;
        point->initParticlePosition(&p);
        EXPECT_TRUE(std::isfinite(p.position.y));
    }
}

// Checks listed positions, a box and a sphere surface, the latter two under a parent that is
// scaled and turned.
TEST_F(PUComponentTypesTest, PositionBoxAndSphereEmitters)
{
    PUParticleSystem3D* t = loadTechnique("  emitter Position p { emission_rate 100\n add_position 1 0 0\n"
                                          "   add_position 2 0 0\n add_position 3 0 0\n random_position false\n"
                                          "   velocity 0 }\n");
    ASSERT_NE(t, nullptr);
    root->startParticleSystem();
    // A rate of 100 would give 10 particles in 0.1 s, but without random choice each of the three
    // positions is used once. The second update must therefore add none, and the pool holds them
    // in script order.
    t->forceUpdate(0.1f);
    t->forceUpdate(0.1f);
    std::vector<PUParticle3D*> particles = live(t->getParticlePool());
    ASSERT_EQ(particles.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(particles[i]->initialPosition.x, static_cast<float>(i + 1));

    // Box extents along the turned and scaled axes.
    releaseRoot();
    root = PUParticleSystem3D::create();
    root->retain();
    root->setScale(2.0f);
    root->setRotationQuat(Quaternion(Vec3(0, 0, 1), kTwoPi / 4));
    PUParticleSystem3D* tech = PUParticleSystem3D::create();
    root->addChild(tech);
    // The box has a width of 10 and no other extent. Turned by 90 degrees about z and scaled by 2,
    // it lies along y from -10 to 10 and has no width in x.
    CCPUBoxEmitter* box = CCPUBoxEmitter::create();
    box->setWidth(10.0f);
    box->setHeight(0.0f);
    box->setDepth(0.0f);
    tech->addEmitter(box);
    PUSphereSurfaceEmitter* sphere = PUSphereSurfaceEmitter::create();
    sphere->setRadius(3.0f);
    tech->addEmitter(sphere);
    // Called after both emitters were added. The system is not started; the positions below come
    // from direct calls to the emitters.
    tech->prepare();
    float widest = 0.0f;
    for (int i = 0; i < 50; ++i) {
        PUParticle3D p;
        box->initParticlePosition(&p);
        EXPECT_NEAR(p.position.x, 0.0f, 1e-4f);
        EXPECT_LE(std::fabs(p.position.y), 10.0f + 1e-4f);
        widest = std::max(widest, std::fabs(p.position.y));
        sphere->initParticlePosition(&p);
        // The scale applies to the sphere too: 3 * 2 = 6, in every direction.
        EXPECT_NEAR(p.position.length(), 6.0f, 1e-3f);
    }
    // Without the scale no particle could lie further out than 5, so a larger value shows that the
    // width was really doubled.
    EXPECT_GT(widest, 5.0f);
}

// A master technique with two point emitters and a slave technique.
const char* kSlaveScript = "system s\n{\n"
                           " technique slave\n {\n"
                           "  emitter Slave sl { master_technique_name master\n master_emitter_name m1 }\n"
                           "  behaviour Slave { }\n"
                           " }\n"
                           " technique master\n {\n"
                           "  emitter Point m1 { emission_rate 10\n velocity 10 }\n"
                           "  emitter Point m2 { emission_rate 10\n position 100 0 0 }\n"
                           " }\n"
                           "}\n";

// A slave technique must copy the emissions of m1 and ignore those of m2, which start at x = 100.
// It then has to follow the master's particles, and finally goes away before its master.
TEST_F(PUComponentTypesTest, SlaveFollowsOnlyItsMasterEmitter)
{
    ASSERT_NE(load(kSlaveScript), nullptr);
    PUParticleSystem3D* slave = techniqueNamed("slave");
    PUParticleSystem3D* master = techniqueNamed("master");
    root->startParticleSystem();
    // The slave technique is updated first, so that its emitter is already attached to the master
    // when the master emits.
    slave->forceUpdate(0.1f);
    master->forceUpdate(0.5f);
    std::vector<PUParticle3D*> slaves = live(slave->getParticlePool());
    // In 0.5 s each of the master's emitters gives 10 * 0.5 = 5 particles: ten in the master, and
    // five slaves for those of m1.
    ASSERT_EQ(slaves.size(), 5u);
    EXPECT_EQ(master->getAliveParticleCount(), 10);
    for (PUParticle3D* p : slaves) {
        EXPECT_LT(p->position.x, 50.0f);
        ASSERT_EQ(p->behaviours.size(), 1u);
        EXPECT_NE(static_cast<PUSlaveBehaviour*>(p->behaviours.at(0))->getMasterParticle(), nullptr);
    }
    // The slave emitter is disabled for its own technique's emission, so the five particles above
    // came from following the master.
    EXPECT_FALSE(slave->getEmitters().at(0)->isEnabled());

    // The slave behaviour keeps each slave on its master while it lives.
    master->forceUpdate(0.1f);
    // The master moves first; in the opposite order the slaves would be one update behind and the
    // positions would differ.
    slave->forceUpdate(0.1f);
    for (PUParticle3D* p : live(slave->getParticlePool())) {
        PUParticle3D* m = static_cast<PUSlaveBehaviour*>(p->behaviours.at(0))->getMasterParticle();
        // A master that is gone or has expired no longer guides its slave, so such pairs are left
        // out of the comparison.
        if (m && !m->hasEventFlags(PUParticle3D::PEF_EXPIRED)) {
            EXPECT_EQ(p->position, m->position);
        }
    }

    // A slave's technique destroyed before its master's.
    root->removeChild(slave);
    // The master emits once more; it must no longer notify the removed slave.
    master->forceUpdate(0.1f);
    EXPECT_GT(master->getAliveParticleCount(), 0);
}

// The reverse of the end of the test before: the master's technique goes while five slaves still
// refer to its particles.
TEST_F(PUComponentTypesTest, MasterTechniqueDestroyedFirst)
{
    ASSERT_NE(load(kSlaveScript), nullptr);
    PUParticleSystem3D* slave = techniqueNamed("slave");
    PUParticleSystem3D* master = techniqueNamed("master");
    root->startParticleSystem();
    slave->forceUpdate(0.1f);
    master->forceUpdate(0.5f);
    ASSERT_EQ(slave->getAliveParticleCount(), 5);
    root->removeChild(master);
    // Drops the references that the pool still holds, so the master and its particles are really
    // destroyed before the slaves are updated.
    pool.clear();
    slave->forceUpdate(0.1f);
    for (PUParticle3D* p : live(slave->getParticlePool()))
        EXPECT_EQ(static_cast<PUSlaveBehaviour*>(p->behaviours.at(0))->getMasterParticle(), nullptr);
}

// Techniques a and b are slaves of each other, a also follows c, and c follows itself. Without a
// limit a single emission would go round for ever; each slave emitter may answer an emission once.
TEST_F(PUComponentTypesTest, SlavesOfThemselvesOrOfEachOtherEmitOncePerEmission)
{
    ASSERT_NE(load("system s\n{\n"
                   " technique a\n {\n"
                   "  emitter Point p { emission_rate 10 }\n"
                   "  emitter Slave sa { master_technique_name b }\n"
                   "  emitter Slave self { master_technique_name c }\n"
                   " }\n"
                   " technique b\n {\n  emitter Slave sb { master_technique_name a }\n }\n"
                   " technique c\n {\n  emitter Point q { emission_rate 10 }\n"
                   "  emitter Slave own { master_technique_name c }\n }\n"
                   "}\n"),
              nullptr);
    PUParticleSystem3D* a = techniqueNamed("a");
    PUParticleSystem3D* b = techniqueNamed("b");
    PUParticleSystem3D* c = techniqueNamed("c");
    root->startParticleSystem();
    // An update of length 0 emits nothing but sets the technique up, so that its slave emitter
    // hears the emission of a.
    b->forceUpdate(0.0f);
    // The point emitter gives 10 * 0.3 = 3 particles. b copies these 3, and a's slave of b copies
    // b's 3, which makes 6 in a; b does not answer that second round.
    a->forceUpdate(0.3f);
    EXPECT_EQ(b->getAliveParticleCount(), 3);
    EXPECT_EQ(a->getAliveParticleCount(), 6);
    // c emits 3 itself and its slave of c adds 3 more, 6 in all; the slave's own particles are not
    // followed again.
    c->forceUpdate(0.3f);
    EXPECT_EQ(c->getAliveParticleCount(), 6);
    // a's slave of c followed the 6 particles of c, and each of them went
    // round a, b and a once more: 12 more in a, 6 more in b.
    EXPECT_EQ(a->getAliveParticleCount(), 18);
    EXPECT_EQ(b->getAliveParticleCount(), 9);
}

// Clones each emitter type, then sets one or two fields by type to see that they are copied, and
// lastly clones a whole scripted system.
TEST_F(PUComponentTypesTest, ClonesCopyTheirFields)
{
    const char* types[] = {"Box", "Circle", "Line", "MeshSurface", "Point", "Position", "Slave", "SphereSurface"};
    for (const char* type : types) {
        SCOPED_TRACE(type);
        PUEmitter* emitter = PUEmitterFactory::Instance()->createEmitter(type);
        ASSERT_NE(emitter, nullptr);
        emitter->setName("n");
        PUEmitter* copy = emitter->clone();
        // typeid on the dereferenced pointers compares the dynamic types, so a clone made as a
        // base class would be noticed although its name was copied.
        EXPECT_EQ(typeid(*copy), typeid(*emitter));
        EXPECT_EQ(copy->getName(), "n");
    }
    CCPUBoxEmitter* box = CCPUBoxEmitter::create();
    box->setWidth(3.0f);
    EXPECT_FLOAT_EQ(static_cast<CCPUBoxEmitter*>(box->clone())->getWidth(), 3.0f);
    PUCircleEmitter* circle = PUCircleEmitter::create();
    circle->setRadius(4.0f);
    circle->setNormal(Vec3(1, 0, 0));
    auto* circleCopy = static_cast<PUCircleEmitter*>(circle->clone());
    EXPECT_FLOAT_EQ(circleCopy->getRadius(), 4.0f);
    // The orientation is worked out from the normal when that is set, so it has to be copied as
    // well or the clone's circle would lie flat.
    EXPECT_EQ(circleCopy->getOrientation(), circle->getOrientation());
    PULineEmitter* line = PULineEmitter::create();
    line->setEnd(Vec3(1, 2, 3));
    line->setMaxDeviation(2.0f);
    auto* lineCopy = static_cast<PULineEmitter*>(line->clone());
    EXPECT_EQ(lineCopy->getEnd(), Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(lineCopy->getMaxDeviation(), 2.0f);
    PUPositionEmitter* position = PUPositionEmitter::create();
    position->addPosition(Vec3(1, 1, 1));
    position->setRandomized(false);
    auto* positionCopy = static_cast<PUPositionEmitter*>(position->clone());
    EXPECT_EQ(positionCopy->getPositions().size(), 1u);
    EXPECT_FALSE(positionCopy->isRandomized());
    PUSlaveEmitter* slave = PUSlaveEmitter::create();
    slave->setMasterEmitterName("m");
    // Whether a master emitter name was set is part of the state: without it the clone would not
    // restrict itself to that emitter.
    EXPECT_TRUE(static_cast<PUSlaveEmitter*>(slave->clone())->isMasterEmitterNameSet());
    PUMeshSurfaceEmitter* mesh = PUMeshSurfaceEmitter::create();
    mesh->setMeshName("x.mesh");
    EXPECT_EQ(static_cast<PUMeshSurfaceEmitter*>(mesh->clone())->getMeshName(), "x.mesh");
    EXPECT_EQ(mesh->calculateRequestedParticles(1.0f), 0); // no triangles: never emits
    PUSphereSurfaceEmitter* sphere = PUSphereSurfaceEmitter::create();
    sphere->setRadius(7.0f);
    EXPECT_FLOAT_EQ(static_cast<PUSphereSurfaceEmitter*>(sphere->clone())->getRadius(), 7.0f);

    // A scripted system's clone holds components of the same types.
    PUParticleSystem3D* t = loadTechnique("  emitter Circle c { }\n  emitter Slave s { }\n"
                                          "  observer OnCount o { handler DoScale h { scale_fraction 0.5 } }\n"
                                          "  behaviour Slave { }\n");
    ASSERT_NE(t, nullptr);
    PUParticleSystem3D* copy = root->clone();
    PUParticleSystem3D* ct = nullptr;
    // The script has a single technique, so whatever the loop leaves in ct is that technique's
    // clone.
    for (Node* child : copy->getChildren())
        ct = dynamic_cast<PUParticleSystem3D*>(child);
    ASSERT_NE(ct, nullptr);
    ASSERT_EQ(ct->getEmitters().size(), 2u);
    EXPECT_NE(dynamic_cast<PUCircleEmitter*>(ct->getEmitters().at(0)), nullptr);
    EXPECT_NE(dynamic_cast<PUSlaveEmitter*>(ct->getEmitters().at(1)), nullptr);
    ASSERT_EQ(ct->getObservers().size(), 1u);
    PUObserver* o = ct->getObservers().at(0);
    EXPECT_NE(dynamic_cast<PUOnCountObserver*>(o), nullptr);
    ASSERT_EQ(o->getNumEventHandlers(), 1u);
    auto* h = dynamic_cast<PUDoScaleEventHandler*>(o->getEventHandler(0));
    ASSERT_NE(h, nullptr);
    EXPECT_FLOAT_EQ(h->getScaleFraction(), 0.5f);
    // The cloned handler must point to the cloned observer; a link to the original would dangle
    // once that system is destroyed.
    EXPECT_EQ(h->getParentObserver(), o);
    ASSERT_EQ(ct->getBehaviourTemplates().size(), 1u);
    EXPECT_NE(dynamic_cast<PUSlaveBehaviour*>(ct->getBehaviourTemplates().at(0)), nullptr);
}

// Observers

class CountingHandler : public PUEventHandler {
public:
    static CountingHandler* create()
    {
        auto* handler = new CountingHandler();
        handler->autorelease();
        return handler;
    }
    void handle(PUParticleSystem3D* /*system*/, PUParticle3D* particle, float /*timeElapsed*/) override
    {
        ++calls;
        particles.push_back(particle);
    }
    int calls = 0;
    std::vector<PUParticle3D*> particles;
};

// Makes a particle that carries the emitted flag, the mark that the count observer looks for.
PUParticle3D emitted()
{
    PUParticle3D p;
    p.addEventFlags(PUParticle3D::PEF_EMITTED);
    return p;
}

// Checks the two gates ahead of the handlers, the interval and observing until the event, and then
// what becomes of the handler's link when its observer is destroyed.
TEST_F(PUComponentTypesTest, IntervalGateAndObserveUntilEvent)
{
    PUOnRandomObserver* observer = PUOnRandomObserver::create();
    // The random value is always above -1, so the condition holds at each test and the call counts
    // depend on the gates alone.
    observer->setThreshold(-1.0f);
    CountingHandler* handler = CountingHandler::create();
    observer->addEventHandler(handler);
    observer->setObserveInterval(0.5f);
    std::vector<int> calls;
    for (int i = 0; i < 4; ++i) {
        observer->preUpdateObserver(0.25f);
        calls.push_back(handler->calls);
    }
    // With an interval of 0.5 s and steps of 0.25 s the first step tests at once, the second is
    // skipped, the third tests again and the fourth is skipped.
    EXPECT_EQ(calls, (std::vector<int>{1, 1, 2, 2}));

    // Until the event: silent after the handlers ran, until the next start.
    PUOnRandomObserver* once = PUOnRandomObserver::create();
    once->setThreshold(-1.0f);
    once->setObserveUntilEvent(true);
    CountingHandler* onceHandler = CountingHandler::create();
    once->addEventHandler(onceHandler);
    for (int i = 0; i < 3; ++i)
        once->preUpdateObserver(0.1f);
    EXPECT_EQ(onceHandler->calls, 1);
    // A restart arms the observer again, so one more update brings the second call.
    once->notifyStart();
    once->preUpdateObserver(0.1f);
    EXPECT_EQ(onceHandler->calls, 2);
    // A handler kept after its observer goes no longer points to it.
    auto* owner = new PUOnExpireObserver();
    CountingHandler* kept = CountingHandler::create();
    // The extra reference lets the handler outlive its observer. The observer was made with new,
    // so the release below drops its last reference and destroys it.
    kept->retain();
    owner->addEventHandler(kept);
    EXPECT_EQ(kept->getParentObserver(), owner);
    owner->release();
    EXPECT_EQ(kept->getParentObserver(), nullptr);
    kept->release();

    // Without handlers it never falls silent.
    PUOnRandomObserver* bare = PUOnRandomObserver::create();
    // Nothing ran, so the observer must not note its event as done; a handler added later could
    // otherwise never be called.
    bare->setObserveUntilEvent(true);
    bare->setThreshold(-1.0f);
    bare->preUpdateObserver(0.1f);
    EXPECT_FALSE(bare->hasEventHandlersExecuted());
}

// Calls observe directly for the count, time, quota and position observers, with values just on
// either side of their thresholds. One time observer runs inside a system, because it measures the
// age of the system.
TEST_F(PUComponentTypesTest, CountTimeQuotaAndPositionConditions)
{
    struct Case {
        PUComparisonOperator op;
        unsigned int threshold;
        std::vector<bool> fired;
    };
    // The particle is counted before the comparison. With threshold 3, less-than holds for counts
    // 1 and 2 and greater-than from the fourth on; equals 5 holds for the fifth alone.
    const Case cases[] = {
        {PUComparisonOperator::LESS_THAN, 3, {true, true, false, false, false, false}},
        {PUComparisonOperator::GREATER_THAN, 3, {false, false, false, true, true, true}},
        {PUComparisonOperator::EQUALS, 5, {false, false, false, false, true, false}},
    };
    for (const Case& c : cases) {
        PUOnCountObserver* count = PUOnCountObserver::create();
        count->setCompare(c.op);
        count->setThreshold(c.threshold);
        std::vector<bool> fired;
        for (int i = 0; i < 6; ++i) {
            PUParticle3D p = emitted();
            fired.push_back(count->observe(&p, 0.1f));
        }
        EXPECT_EQ(fired, c.fired);
        // A particle without the emitted flag does not fire the observer, whatever the comparison.
        PUParticle3D notEmitted;
        EXPECT_FALSE(count->observe(&notEmitted, 0.1f));
    }

    PUOnTimeObserver* age = PUOnTimeObserver::create();
    // The age is the total life less what remains: 5 - 2.5 = 2.5, which is greater than 2, the
    // default comparison.
    age->setThreshold(2.0f);
    PUParticle3D p;
    p.totalTimeToLive = 5.0f;
    p.timeToLive = 2.5f;
    EXPECT_TRUE(age->observe(&p, 0.1f));
    age->setCompare(PUComparisonOperator::EQUALS);
    EXPECT_FALSE(age->observe(&p, 0.1f));
    // The age is now 5 - 2.99 = 2.01 and counts as equal to 2: the comparison has a tolerance,
    // since frame times seldom hit a threshold exactly.
    p.timeToLive = 2.99f;
    EXPECT_TRUE(age->observe(&p, 0.1f));
    EXPECT_FALSE(age->observe(nullptr, 0.1f));

    // Since the start of the system: tested while the system is empty too.
    PUParticleSystem3D* t = loadTechnique("  emitter Point idle { emission_rate 0 }\n"
                                          "  observer OnTime o { on_time equals 2\n since_start_system true }\n");
    ASSERT_NE(t, nullptr);
    CountingHandler* handler = CountingHandler::create();
    t->getObservers().at(0)->addEventHandler(handler);
    root->startParticleSystem();
    std::vector<int> firedAt;
    // 220 steps of 0.01 s reach 2.2 s, and step 200 is the threshold of 2 s. Firings are accepted
    // from step 197 to 203, which leaves room for the tolerance and for rounding in the summed
    // time.
    for (int i = 1; i <= 220; ++i) {
        const int before = handler->calls;
        t->forceUpdate(0.01f);
        if (handler->calls > before)
            firedAt.push_back(i);
    }
    ASSERT_FALSE(firedAt.empty());
    EXPECT_GE(firedAt.front(), 197);
    EXPECT_LE(firedAt.back(), 203);

    PUOnQuotaObserver* quota = PUOnQuotaObserver::create();
    quota->setParticleTypeToObserve(PUParticleType::Affector);
    t->addObserver(quota);
    // observe only reports what postUpdateObserver found, so it is false before the first such
    // call. Changing the type needs another postUpdateObserver before the answer changes.
    EXPECT_FALSE(quota->observe(nullptr, 0.1f));
    quota->postUpdateObserver(0.1f);
    EXPECT_TRUE(quota->observe(nullptr, 0.1f));
    quota->setParticleTypeToObserve(PUParticleType::Visual);
    quota->postUpdateObserver(0.1f);
    EXPECT_FALSE(quota->observe(nullptr, 0.1f));

    PUOnPositionObserver* position = PUOnPositionObserver::create();
    EXPECT_EQ(position->getPositionThreshold(), PUOnPositionObserver::defaultPositionThreshold);
    position->setPositionYThreshold(2.0f);
    // The threshold grows with the scale: 2 * 3 = 6, so y = 5 is below it and y = 7 is not. x and
    // z are 100 but have no threshold set and are not tested.
    position->notifyRescaled(Vec3(1, 3, 1));
    PUParticle3D q;
    q.position = Vec3(100, 5, 100);
    EXPECT_TRUE(position->observe(&q, 0.1f));
    q.position.y = 7.0f;
    EXPECT_FALSE(position->observe(&q, 0.1f));
    // With no axis set at all there is nothing to compare, and the observer does not fire.
    EXPECT_FALSE(PUOnPositionObserver::create()->observe(&q, 0.1f));
}

// Runs four observers on one live technique. They show that an unfiltered random observer fires
// once per update and not per particle, that the type filter holds back other particles, and that
// clear fires once when the system runs empty.
TEST_F(PUComponentTypesTest, ClearRandomAndTypeFilterInASystem)
{
    TestEmitter* emitter = nullptr;
    PUParticleSystem3D* t = technique(&emitter, 10.0f, 0.35f);
    PUOnClearObserver* clear = PUOnClearObserver::create();
    CountingHandler* cleared = CountingHandler::create();
    clear->addEventHandler(cleared);
    t->addObserver(clear);
    PUOnRandomObserver* random = PUOnRandomObserver::create();
    random->setThreshold(-1.0f);
    CountingHandler* perUpdate = CountingHandler::create();
    random->addEventHandler(perUpdate);
    t->addObserver(random);
    PUOnEmissionObserver* filtered = PUOnEmissionObserver::create();
    filtered->setParticleTypeToObserve(PUParticleType::Emitter);
    CountingHandler* never = CountingHandler::create();
    filtered->addEventHandler(never);
    t->addObserver(filtered);
    PUOnEmissionObserver* visual = PUOnEmissionObserver::create();
    visual->setParticleTypeToObserve(PUParticleType::Visual);
    CountingHandler* seen = CountingHandler::create();
    visual->addEventHandler(seen);
    t->addObserver(visual);
    root->startParticleSystem();
    for (int i = 0; i < 5; ++i)
        t->forceUpdate(0.1f);
    // Five updates give five calls although several particles are alive during the later ones.
    EXPECT_EQ(perUpdate->calls, 5);
    EXPECT_EQ(never->calls, 0);
    EXPECT_GT(seen->calls, 0);
    // No new particles come from here on, so the remaining ones die within their 0.35 s. The limit
    // of 20 updates keeps a fault from turning the loop into an endless one.
    emitter->setEnabled(false);
    int updates = 0;
    while (t->getAliveParticleCount() > 0 && updates < 20) {
        // Checked before each update while particles are left: the observer must stay silent until
        // the update that removes the last one.
        EXPECT_EQ(cleared->calls, 0);
        t->forceUpdate(0.1f);
        ++updates;
    }
    EXPECT_EQ(t->getAliveParticleCount(), 0);
    EXPECT_EQ(cleared->calls, 1);
    // No particle caused this event, so the handler receives null.
    EXPECT_EQ(cleared->particles.back(), nullptr);
    t->forceUpdate(0.1f);
    // The system is still empty, but the observer reacts to becoming empty, not to being so.
    EXPECT_EQ(cleared->calls, 1);
}

// Handlers

TEST_F(PUComponentTypesTest, ScaleExpireAndFreeze)
{
    PUDoScaleEventHandler* scale = PUDoScaleEventHandler::create();
    PUParticle3D p;
    p.timeToLive = 10.0f;
    scale->handle(nullptr, &p, 0.5f);
    // The life of 10 drops by 1 in 0.5 s: by default the handler takes off a fifth of the
    // remaining life per second.
    EXPECT_FLOAT_EQ(p.timeToLive, 9.0f);
    scale->setScaleType(PUDoScaleEventHandler::ST_VELOCITY);
    scale->setScaleFraction(1.0f);
    p.direction = Vec3(1, 2, 3);
    scale->handle(nullptr, &p, 1.0f);
    // For the velocity the change is added: a fraction of 1 over 1 s doubles the direction. A null
    // particle, as in the next call, is ignored.
    EXPECT_EQ(p.direction, Vec3(2, 4, 6));
    scale->handle(nullptr, nullptr, 1.0f);

    TestEmitter* emitter = nullptr;
    PUParticleSystem3D* t = technique(&emitter, 10.0f, 10.0f);
    PUOnEmissionObserver* onEmission = PUOnEmissionObserver::create();
    onEmission->createEventHandler("DoFreeze");
    t->addObserver(onEmission);
    PUOnTimeObserver* old = PUOnTimeObserver::create();
    old->setThreshold(0.25f);
    old->createEventHandler("DoExpire");
    t->addObserver(old);
    root->startParticleSystem();
    t->forceUpdate(0.1f);
    std::vector<PUParticle3D*> first = live(t->getParticlePool());
    // 10 per second for 0.1 s is one particle. It is frozen by the update that emitted it, so the
    // next update must leave its position alone.
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0]->isFreezed());
    const Vec3 at = first[0]->position;
    t->forceUpdate(0.1f);
    EXPECT_EQ(first[0]->position, at);
    for (int i = 0; i < 3; ++i)
        t->forceUpdate(0.1f);
    // Particles expire once they are older than 0.25 s.
    for (PUParticle3D* q : live(t->getParticlePool()))
        EXPECT_TRUE(q->totalTimeToLive - q->timeToLive <= 0.35f || q->timeToLive <= 0.0f);
    // Five updates emitted five particles and at least the oldest is gone. The limit of 0.35 s
    // above is the threshold of 0.25 s plus one frame, since age is tested once per update.
    EXPECT_LE(t->getAliveParticleCount(), 4);
}

// Counts its pre- and post-updates.
class PrePostAffector : public TestAffector {
public:
    static PrePostAffector* create()
    {
        auto* affector = new PrePostAffector();
        // The name is fixed because handlers find their affector by name; the tests below look for
        // "fa".
        affector->setName("fa");
        affector->autorelease();
        return affector;
    }
    void preUpdateAffector(float /*delta*/) override { ++pre; }
    void postUpdateAffector(float /*delta*/) override { ++post; }
    int pre = 0;
    int post = 0;
};

// Each handler is called with technique a, while several of its targets live in technique b. This
// shows that the search goes through the sibling techniques of the same root, and that a system
// without a parent searches just itself.
TEST_F(PUComponentTypesTest, EnableComponentStopSystemAndAffector)
{
    ASSERT_NE(load("system s\n{\n"
                   " technique a\n {\n  emitter Point ea { }\n  observer OnCount oa { }\n }\n"
                   " technique b\n {\n  emitter Point eb { }\n }\n"
                   "}\n"),
              nullptr);
    PUParticleSystem3D* a = techniqueNamed("a");
    PUParticleSystem3D* b = techniqueNamed("b");
    PrePostAffector* affector = PrePostAffector::create();
    b->addAffector(affector);
    root->startParticleSystem();
    PUDoEnableComponentEventHandler* enable = PUDoEnableComponentEventHandler::create();
    enable->setComponentEnabled(false);
    struct Case {
        int type;
        const char* name;
        std::function<bool()> enabled;
    };
    const Case cases[] = {
        {PUDoEnableComponentEventHandler::CT_EMITTER, "ea", [&] { return a->getEmitter("ea")->isEnabled(); }},
        {PUDoEnableComponentEventHandler::CT_EMITTER, "eb", [&] { return b->getEmitter("eb")->isEnabled(); }},
        {PUDoEnableComponentEventHandler::CT_OBSERVER, "oa", [&] { return a->getObserver("oa")->isEnabled(); }},
        {PUDoEnableComponentEventHandler::CT_AFFECTOR, "fa", [&] { return affector->isEnabled(); }},
        {PUDoEnableComponentEventHandler::CT_TECHNIQUE, "b", [&] { return b->isEnabled(); }},
    };
    // Each target must be enabled before the call and disabled after it, which also shows that the
    // earlier rows did not touch it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enable->setComponentType(c.type);
        enable->setComponentName(c.name);
        EXPECT_TRUE(c.enabled());
        enable->handle(a, nullptr, 0.1f);
        EXPECT_FALSE(c.enabled());
    }
    // A stand-alone system finds only its own components.
    PUParticleSystem3D* alone = PUParticleSystem3D::create();
    TestEmitter* own = TestEmitter::create(nullptr, "eb");
    alone->addEmitter(own);
    enable->setComponentType(PUDoEnableComponentEventHandler::CT_EMITTER);
    enable->setComponentName("eb");
    enable->handle(alone, nullptr, 0.1f);
    EXPECT_FALSE(own->isEnabled());
    // There is no "ea" in the lone system, so nothing is found; neither this call nor the one with
    // a null system may fail.
    enable->setComponentName("ea");
    enable->handle(alone, nullptr, 0.1f);
    enable->handle(nullptr, nullptr, 0.1f);

    // DoAffector, with and without pre and post.
    PUDoAffectorEventHandler* doAffector = PUDoAffectorEventHandler::create();
    doAffector->setAffectorName("fa");
    PUParticle3D p;
    // The affector was disabled by the loop above and belongs to b, yet the handler runs it on the
    // given particle: a forced affector does not depend on the enabled flag.
    doAffector->handle(a, &p, 0.1f);
    EXPECT_EQ(affector->updated.size(), 1u);
    EXPECT_EQ(affector->pre + affector->post, 0);
    // With the flag set, one call wraps the affector's update in one pre-update and one
    // post-update.
    doAffector->setPrePost(true);
    doAffector->handle(a, &p, 0.1f);
    EXPECT_EQ(affector->updated.size(), 2u);
    EXPECT_EQ(affector->pre, 1);
    EXPECT_EQ(affector->post, 1);
    doAffector->setAffectorName("none");
    doAffector->handle(a, &p, 0.1f);
    EXPECT_EQ(affector->updated.size(), 2u);

    // DoStopSystem: nothing alone, the parent inside a technique.
    PUDoStopSystemEventHandler* stop = PUDoStopSystemEventHandler::create();
    alone->startParticleSystem();
    // A system without a parent keeps running; inside a technique the handler stops the root and
    // not just the technique it was called with.
    stop->handle(alone, nullptr, 0.1f);
    EXPECT_EQ(alone->getState(), ParticleSystem3D::State::RUNNING);
    root->startParticleSystem();
    stop->handle(a, nullptr, 0.1f);
    EXPECT_EQ(root->getState(), ParticleSystem3D::State::STOP);
}

// The technique's own emitter has rate 0, so each live particle comes from the placement handler
// until the very end. The base particle has a distinct value in each field that may be inherited.
TEST_F(PUComponentTypesTest, PlacementEmitsAtTheObservedParticle)
{
    TestEmitter* emitter = nullptr;
    PUParticleSystem3D* t = technique(&emitter, 0.0f);
    PUDoPlacementParticleEventHandler* placement = PUDoPlacementParticleEventHandler::create();
    placement->setForceEmitterName("late");
    placement->setNumberOfParticles(2);
    root->startParticleSystem();
    t->forceUpdate(0.1f);
    PUParticle3D base;
    base.position = Vec3(5, 6, 7);
    base.direction = Vec3(0, 0, 9);
    base.mass = 4.0f;
    base.color = Vec4(0.5f, 0.5f, 0.5f, 1);
    base.width = 8.0f;
    placement->handle(t, &base, 0.1f);
    // The emitter "late" does not exist yet: nothing is placed, and the failed search must not be
    // remembered as a result.
    EXPECT_EQ(placement->getSystem(), nullptr);
    EXPECT_EQ(t->getAliveParticleCount(), 0);
    // Searched again on the next call: an emitter added since is found.
    TestEmitter* late = TestEmitter::create(nullptr, "late");
    t->addEmitter(late);
    late->setEnabled(true);
    placement->handle(t, &base, 0.1f);
    EXPECT_EQ(placement->getSystem(), t);
    std::vector<PUParticle3D*> placed = live(t->getParticlePool());
    ASSERT_EQ(placed.size(), 2u);
    for (PUParticle3D* p : placed) {
        // By default just the position is taken from the observed particle; direction and mass
        // keep the values of the emitter.
        EXPECT_EQ(p->position, Vec3(5, 6, 7));
        EXPECT_NE(p->direction, Vec3(0, 0, 9));
        EXPECT_NE(p->mass, 4.0f);
    }
    // Every flag.
    placement->inheritDirection = placement->inheritMass = placement->inheritColour = true;
    placement->inheritWidth = placement->inheritTimeToLive = placement->inheritOrientation = true;
    placement->inheritTextureCoordinate = placement->inheritHeight = placement->inheritDepth = true;
    base.timeToLive = 1.5f;
    base.textureCoordsCurrent = 3;
    placement->setNumberOfParticles(1);
    placement->handle(t, &base, 0.1f);
    placed = live(t->getParticlePool());
    // Two particles from before and one new one. The new one is last in the active list, so the
    // checks for the inherited fields read that one.
    ASSERT_EQ(placed.size(), 3u);
    PUParticle3D* last = placed.back();
    EXPECT_EQ(last->direction, Vec3(0, 0, 9));
    EXPECT_FLOAT_EQ(last->mass, 4.0f);
    EXPECT_EQ(last->color, base.color);
    EXPECT_FLOAT_EQ(last->width, 8.0f);
    EXPECT_FLOAT_EQ(last->timeToLive, 1.5f);
    EXPECT_EQ(last->textureCoordsCurrent, 3);
    // Other emissions of the system are left alone.
    emitter->setForceEmission(true);
    emitter->setDynEmissionRate(fixedAttribute(1.0f));
    t->forceEmission(emitter, 1);
    EXPECT_NE(live(t->getParticlePool()).back()->position, Vec3(5, 6, 7));
}

// An expiring particle places particles into its own pool whose life is
// below the frame's: they do not expire in that pass, so the frame ends
// (with an inherited life at 1/60 s frames, and on a huge frame without).
TEST_F(PUComponentTypesTest, PlacementOnExpiryInsideUpdateEnds)
{
    for (const bool inherit : {true, false}) {
        TestEmitter* emitter = nullptr;
        // At 120 per second a 1/60 s frame emits two particles. With a life of 0.001 s they expire
        // within a frame, and each places two more with the same short life.
        PUParticleSystem3D* t = technique(&emitter, 120.0f, inherit ? 0.001f : 0.5f);
        PUOnExpireObserver* observer = PUOnExpireObserver::create();
        PUDoPlacementParticleEventHandler* placement = PUDoPlacementParticleEventHandler::create();
        placement->setForceEmitterName("e");
        placement->setNumberOfParticles(2);
        placement->inheritTimeToLive = inherit;
        observer->addEventHandler(placement);
        t->addObserver(observer);
        root->startParticleSystem();
        // If placed particles could expire in the same pass, each would place two more and the
        // update would never return. Reaching the lines below is the main result.
        for (int i = 0; i < 30; ++i)
            t->update(1.0f / 60);
        // A frame this long ends any life, which brings the case without inheritance, with its
        // life of 0.5 s, to the same situation.
        t->forceUpdate(1e30f);
        t->update(1.0f / 60);
        EXPECT_GT(t->getAliveParticleCount(), 0) << inherit;
        releaseRoot();
        pool.clear();
    }
}

// A start of 65535 and more: the range's end + 0.999 rounds up to 65536,
// which a 16-bit coordinate cannot hold.
TEST_F(PUComponentTypesTest, TextureCoordinateRangesUpToTheLastValue)
{
    struct Case {
        uint16_t start, end;
    };
    // The last pairs cover a reversed range, whose bounds are swapped before comparing, and a
    // range of a single value, which must always give 3.
    const Case cases[] = {{65535, 65535}, {65000, 65535}, {0, 65535}, {65535, 0}, {3, 3}};
    TestEmitter* emitter = nullptr;
    PUParticleSystem3D* t = technique(&emitter, 0.0f);
    root->startParticleSystem();
    // An update of length 0 sets the technique and its emitter up without emitting, as the loop
    // below initialises particles itself.
    t->forceUpdate(0.0f);
    for (const Case& c : cases) {
        const uint16_t low = std::min(c.start, c.end), high = std::max(c.start, c.end);
        emitter->setParticleTextureCoordsRangeStart(c.start);
        emitter->setParticleTextureCoordsRangeEnd(c.end);
        PUTextureAnimator* animator = PUTextureAnimator::create();
        animator->setTextureCoordsStart(c.start);
        animator->setTextureCoordsEnd(c.end);
        animator->setStartRandom(true);
        // The coordinate is drawn at random, so each range is tried 200 times. The emitter and the
        // animator draw separately, and both must stay within the bounds.
        for (int i = 0; i < 200; ++i) {
            PUParticle3D particle;
            emitter->initParticleForEmission(&particle);
            EXPECT_TRUE(particle.textureCoordsCurrent >= low && particle.textureCoordsCurrent <= high)
                << c.start << " " << c.end << " emitter " << particle.textureCoordsCurrent;
            animator->initParticleForEmission(&particle);
            EXPECT_TRUE(particle.textureCoordsCurrent >= low && particle.textureCoordsCurrent <= high)
                << c.start << " " << c.end << " animator " << particle.textureCoordsCurrent;
        }
    }
}

TEST_F(PUComponentTypesTest, PlacementHandlerAndSystemEndInEitherOrder)
{
    // The handler goes first: the system no longer tells it.
    {
        TestEmitter* emitter = nullptr;
        PUParticleSystem3D* t = technique(&emitter, 10.0f);
        // Made with new, so this test holds the only reference outside the pool and the release
        // below destroys the handler at once.
        auto* placement = new PUDoPlacementParticleEventHandler();
        placement->setForceEmitterName("e");
        root->startParticleSystem();
        PUParticle3D base;
        placement->handle(t, &base, 0.1f);
        EXPECT_TRUE(placement->isRegisteredWith(t));
        placement->release();
        // 0.2 s at 10 per second emits again. The destroyed handler had registered as a listener,
        // so it must have taken itself off the list.
        t->forceUpdate(0.2f);
        EXPECT_GT(t->getAliveParticleCount(), 0);
        releaseRoot();
        pool.clear();
    }
    // The system goes first: the handler forgets it and searches again.
    {
        TestEmitter* emitter = nullptr;
        PUParticleSystem3D* t = technique(&emitter, 10.0f);
        PUDoPlacementParticleEventHandler* placement = PUDoPlacementParticleEventHandler::create();
        // Keeps the handler alive when the pool is cleared along with the system.
        placement->retain();
        placement->setForceEmitterName("e");
        root->startParticleSystem();
        PUParticle3D base;
        placement->handle(t, &base, 0.1f);
        ASSERT_EQ(placement->getSystem(), t);
        releaseRoot();
        pool.clear();
        // A second system with an emitter of the same name. The handler finds it only if it has
        // dropped both the old system and the emitter remembered from it.
        PUParticleSystem3D* other = PUParticleSystem3D::create();
        TestEmitter* e = TestEmitter::create(nullptr, "e");
        other->addEmitter(e);
        other->startParticleSystem();
        placement->handle(other, &base, 0.1f);
        EXPECT_EQ(placement->getSystem(), other);
        // Unregistered by hand before the release, after which the system must no longer list the
        // handler.
        placement->removeAsListener();
        EXPECT_FALSE(placement->isRegisteredWith(other));
        placement->release();
    }
}

// Checks that each handler and behaviour name has both a factory and a translator, and that
// unknown or empty names give null from either. The second half drives a slave behaviour by hand.
TEST_F(PUComponentTypesTest, RegistriesByName)
{
    const char* handlers[] = {"DoAffector", "DoEnableComponent", "DoExpire", "DoFreeze",
                              "DoPlacementParticle", "DoScale", "DoStopSystem"};
    for (const char* type : handlers) {
        SCOPED_TRACE(type);
        EXPECT_NE(PUEventHandlerManager::Instance()->createEventHandler(type), nullptr);
        EXPECT_NE(PUEventHandlerManager::Instance()->getTranslator(type), nullptr);
    }
    EXPECT_EQ(PUEventHandlerManager::Instance()->createEventHandler("DoNothing"), nullptr);
    EXPECT_EQ(PUEventHandlerManager::Instance()->getTranslator(""), nullptr);
    EXPECT_NE(dynamic_cast<PUSlaveBehaviour*>(PUBehaviourManager::Instance()->createBehaviour("Slave")), nullptr);
    EXPECT_NE(PUBehaviourManager::Instance()->getTranslator("Slave"), nullptr);
    EXPECT_EQ(PUBehaviourManager::Instance()->createBehaviour("Master"), nullptr);
    EXPECT_EQ(PUBehaviourManager::Instance()->getTranslator("Master"), nullptr);

    // The slave behaviour stops at its master's expiry.
    PUSlaveBehaviour* behaviour = PUSlaveBehaviour::create();
    PUParticle3D master;
    master.position = Vec3(1, 2, 3);
    // The token stands for the master's lifetime: the behaviour watches it without keeping it
    // alive.
    auto token = std::make_shared<char>(0);
    behaviour->setMasterParticle(&master, token);
    PUParticle3D follower;
    behaviour->processParticle(&follower, 0.1f);
    EXPECT_EQ(follower.position, Vec3(1, 2, 3));
    master.position = Vec3(4, 5, 6);
    // The master has moved but is flagged as expired, so the follower stays where the last valid
    // position put it.
    master.addEventFlags(PUParticle3D::PEF_EXPIRED);
    behaviour->processParticle(&follower, 0.1f);
    EXPECT_EQ(follower.position, Vec3(1, 2, 3));
    // Dropping the last reference to the token makes the behaviour report no master, even though
    // the particle object itself still exists here.
    token.reset();
    EXPECT_EQ(behaviour->getMasterParticle(), nullptr);
}

} // namespace
} // namespace veved2d
