#include "engine/base/math/Mat4.h"
#include "engine/scene3d/particles/PUBehaviour.h"
#include "engine/scene3d/particles/PUEmitterFactory.h"
#include "engine/scene3d/particles/PUEmitters.h"
#include "engine/scene3d/particles/PUEventHandlers.h"
#include "engine/scene3d/particles/PUMaterialCache.h"
#include "engine/scene3d/particles/PUObserverFactory.h"
#include "engine/scene3d/particles/PUObservers.h"
#include "engine/scene3d/particles/PUScriptCompiler.h"
#include "engine/scene3d/particles/PUTranslateManager.h"
#include "engine/scene3d/particles/Particle3DTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace veved2d {
namespace {

using particle3d_test::TestAffector;
using particle3d_test::TestEmitter;

class PUComponentTypesTest : public particle3d_test::Particle3DTest {
protected:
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
        releaseRoot();
        root = PUParticleSystem3D::create(dir.write("s" + std::to_string(files++) + ".pu", script));
        if (root)
            root->retain();
        return root;
    }

    // The script's technique "t" with the lines as its body.
    PUParticleSystem3D* loadTechnique(const std::string& body)
    {
        return load("system s\n{\n technique t\n {\n" + body + "\n }\n}\n") ? techniqueNamed("t") : nullptr;
    }

    PUParticleSystem3D* techniqueNamed(const std::string& name) const
    {
        for (Node* child : root->getChildren())
            if (child->getName() == name)
                return dynamic_cast<PUParticleSystem3D*>(child);
        return nullptr;
    }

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

PUDynamicAttributeFixed* fixedAttribute(float value)
{
    auto* attribute = new PUDynamicAttributeFixed();
    attribute->setValue(value);
    return attribute;
}

// Translators

TEST_F(PUComponentTypesTest, TheFrameCreatesNamesAndAttaches)
{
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

TEST_F(PUComponentTypesTest, CommonEmitterKeywords)
{
    struct Case {
        const char* body;
        std::function<void(PUEmitter*)> check;
    };
    const Case cases[] = {
        {"emits emitter_particle Sparks",
         [](PUEmitter* e) {
             EXPECT_EQ(e->getEmitsType(), PUParticleType::Emitter);
             EXPECT_EQ(e->getEmitsName(), "Sparks");
         }},
        {"emits technique_particle Sparks\n emits visual_particle",
         [](PUEmitter* e) {
             EXPECT_EQ(e->getEmitsType(), PUParticleType::Visual);
             EXPECT_EQ(e->getEmitsName(), "Sparks");
         }},
        {"emits no_such_word", [](PUEmitter* e) { EXPECT_EQ(e->getEmitsType(), PUParticleType::Visual); }},
        {"texture_coords 65537", [](PUEmitter* e) { EXPECT_EQ(e->getParticleTextureCoords(), 1); }},
        {"start_texture_coords 65538\n end_texture_coords_range 3",
         [](PUEmitter* e) {
             EXPECT_EQ(e->getParticleTextureCoordsRangeStart(), 2);
             EXPECT_EQ(e->getParticleTextureCoordsRangeEnd(), 3);
         }},
        {"orientation 1 0 0 0", [](PUEmitter* e) { EXPECT_TRUE(e->getParticleOrientation().isIdentity()); }},
        {"orientation 0 0 1 0",
         [](PUEmitter* e) {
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
    EXPECT_FALSE(t->getObserver("x")->isParticleTypeToObserveSet());
}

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
    auto* partial = dynamic_cast<PUDoEnableComponentEventHandler*>(o->getEventHandler("h4"));
    EXPECT_EQ(partial->getComponentName(), "");
    auto* placement = dynamic_cast<PUDoPlacementParticleEventHandler*>(o->getEventHandler("h5"));
    EXPECT_EQ(placement->getForceEmitterName(), "b");
    EXPECT_EQ(placement->getNumberOfParticles(), 3u);
    EXPECT_TRUE(placement->inheritColour);
    EXPECT_FALSE(placement->inheritPosition);
    EXPECT_EQ(o->getEventHandler(""), nullptr);
    EXPECT_EQ(o->getEventHandler(9), nullptr);
    o->destroyEventHandler(9);
    EXPECT_EQ(o->getNumEventHandlers(), 5u);
}

} // namespace
} // namespace veved2d
