/*
 * Checks how particle scripts turn into systems, techniques and renders. A test writes a script
 * into the temporary resource root, creates a system from it together with a material file, and
 * reads the outcome back through getters; nothing is drawn. Techniques are child systems of the
 * loaded system, and each holds the render that its renderer block asked for. Many scripts mix
 * valid words with unknown or incomplete ones, to show that the latter leave the earlier value or
 * the default in place.
 */
#include "engine/scene3d/particles/renders/PUBeamRender.h"
#include "engine/scene3d/particles/renders/PURender.h"
#include "engine/scene3d/particles/renders/PURibbonTrailRender.h"
#include "engine/scene3d/particles/script/PURendererTranslator.h"

#include "PURenderGLSupport.h"

namespace {

using namespace pu_render_test;
using veved2d::PUParticle3DQuadRender;
using veved2d::PUParticleSystem3D;

// Adds a material file and script loading to the render fixture. load() takes a complete script,
// while renderOf() wraps a renderer body in a system and a technique and returns the resulting
// render.
class PUTranslatorGL : public PURenderGL {
protected:
    void SetUp() override
    {
        PURenderGL::SetUp();
        // Blending, depth check and depth write are spelled out so that a render that took over
        // the material can be told from one that kept its defaults.
        write("m/fx.material", "material Flare\n{\n technique\n {\n  pass\n  {\n   scene_blend add\n"
                               "   depth_check off\n   depth_write on\n"
                               "   texture_unit { texture flare.png }\n  }\n }\n}\n");
    }

    // The system of the script (under a/b/), its material file loaded first.
    PUParticleSystem3D* load(const std::string& script, const std::string& file = "a/b/s.pu")
    {
        // The script has to be on disk before create() reads it. A second load in the same test
        // needs another path, or it would get the compiled first script.
        write(file, script);
        return keep(PUParticleSystem3D::create(file, "m/fx.material"));
    }

    static PUParticleSystem3D* technique(PUParticleSystem3D* system, ssize_t index = 0)
    {
        // A missing technique gives null, as does a child that is not a particle system, so
        // callers can assert on the result.
        if (index >= system->getChildrenCount())
            return nullptr;
        return dynamic_cast<PUParticleSystem3D*>(system->getChildren().at(index));
    }

    // The render of one technique with a renderer of that body.
    template <class R>
    R* renderOf(const std::string& type, const std::string& body, const std::string& material = "Flare")
    {
        // The counter makes the paths a/b/r0.pu, a/b/r1.pu and so on. The folder matters too,
        // because texture paths are derived from it.
        PUParticleSystem3D* s = load("system s\n{\n technique t\n {\n  material " + material + "\n  renderer "
                                     + type + "\n  {\n" + body + "\n  }\n }\n}\n",
                                     "a/b/r" + std::to_string(scripts++) + ".pu");
        // Null stands for a failed load, a missing technique, a missing render or a render of
        // another class. Asking for the base class PURender leaves out the last of these, which is
        // how the tests check that no render was made.
        PUParticleSystem3D* t = s ? technique(s) : nullptr;
        return t ? dynamic_cast<R*>(t->getRender()) : nullptr;
    }

    // Compiled scripts stay cached by path: each gets its own.
    int scripts = 0;
};

TEST_F(PUTranslatorGL, NamelessSystemTranslatesNothing)
{
    PUParticleSystem3D* s = load("system\n{\n scale 2 2 2\n technique t { visual_particle_quota 7 }\n}\n");
    // The system object itself still exists; only the contents of the block are passed over, both
    // the scale and the technique.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getChildrenCount(), 0u);
    EXPECT_EQ(s->getScaleX(), 1.0f);
}

TEST_F(PUTranslatorGL, ScaleTakesThreeValuesOnly)
{
    PUParticleSystem3D* s = load("system s\n{\n scale 2 3 4\n scale_velocity 5\n keep_local true\n"
                                 " fast_forward 1 1\n}\n");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getName(), "s");
    EXPECT_EQ(s->getScaleX(), 2.0f);
    EXPECT_EQ(s->getScaleY(), 3.0f);
    EXPECT_EQ(s->getScaleZ(), 4.0f);
    EXPECT_EQ(s->getParticleSystemScaleVelocity(), 5.0f);
    EXPECT_TRUE(s->isKeepLocal());
    // A single value is not spread over the three axes: the whole property is skipped and the
    // scale stays at 1.
    PUParticleSystem3D* one = load("system s1\n{\n scale 2\n}\n", "a/b/s1.pu");
    EXPECT_EQ(one->getScaleX(), 1.0f);
    EXPECT_EQ(one->getScaleZ(), 1.0f);
}

TEST_F(PUTranslatorGL, TechniqueProperties)
{
    // The quota appears twice, first as 7 and then as x. The second line must neither reset the
    // value nor stop the properties around it from being read.
    PUParticleSystem3D* s = load("system s\n{\n technique t\n {\n  enabled false\n  position 1 2 3\n"
                                 "  keep_local true\n  visual_particle_quota 7\n  emitted_emitter_quota 8\n"
                                 "  emitted_technique_quota 9\n  material Flare\n  default_particle_width 11\n"
                                 "  default_particle_height 12\n  default_particle_depth 13\n  max_velocity 14\n"
                                 "  visual_particle_quota x\n  lod_index 2\n }\n}\n");
    PUParticleSystem3D* t = technique(s);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getName(), "t");
    EXPECT_FALSE(t->isEnabled());
    EXPECT_TRUE(near3(t->getPosition3D(), Vec3(1, 2, 3)));
    EXPECT_TRUE(t->isKeepLocal());
    EXPECT_EQ(t->getParticleQuota(), 7u) << "an unparsable value keeps the previous one";
    EXPECT_EQ(t->getEmittedEmitterQuota(), 8u);
    EXPECT_EQ(t->getEmittedSystemQuota(), 9u);
    EXPECT_EQ(t->getMaterialName(), "Flare");
    // Compared with the cached material and not with fixed numbers, so the check is that the
    // technique copies whatever blending the material has.
    const veved2d::BlendFunc added = veved2d::PUMaterialCache::Instance()->getMaterial("Flare")->blendFunc;
    EXPECT_EQ(t->getBlendFunc().src, added.src);
    EXPECT_EQ(t->getBlendFunc().dst, added.dst);
    EXPECT_EQ(t->getDefaultWidth(), 11.0f);
    EXPECT_EQ(t->getDefaultHeight(), 12.0f);
    EXPECT_EQ(t->getDefaultDepth(), 13.0f);
    EXPECT_EQ(t->getMaxVelocity(), 14.0f);
}

TEST_F(PUTranslatorGL, MaterialLoadedLaterIsNotCopied)
{
    // No loaded file defines this material. The technique keeps the name, but there is nothing to
    // copy from.
    auto* quad = renderOf<PUParticle3DQuadRender>("Billboard", "", "Later");
    ASSERT_NE(quad, nullptr);
    PUParticleSystem3D* t = static_cast<PUParticleSystem3D*>(quad->getParticleSystem());
    EXPECT_EQ(t->getMaterialName(), "Later");
    EXPECT_EQ(t->getBlendFunc().src, 770u);
    EXPECT_EQ(t->getBlendFunc().dst, 771u);
    EXPECT_EQ(quad->getTextureFile(), "");
    // The render type stays empty although the script says Billboard; with a known material, as in
    // the next case, it is filled in.
    EXPECT_EQ(quad->getRenderType(), "");
    EXPECT_TRUE(quad->isDepthTest()) << "the defaults stay";
}

TEST_F(PUTranslatorGL, RenderTakesTheMaterialAndTheTextureFolder)
{
    // The file name and the folder around it are dropped and textures/ is added: a/b/c.pu leaves
    // a/, which gives a/textures/. With one folder or none, only textures/ remains.
    EXPECT_EQ(veved2d::PURendererTranslator::textureFolder("a/b/c.pu"), "a/textures/");
    EXPECT_EQ(veved2d::PURendererTranslator::textureFolder("c.pu"), "textures/");
    EXPECT_EQ(veved2d::PURendererTranslator::textureFolder("b/c.pu"), "textures/");
    auto* quad = renderOf<PUParticle3DQuadRender>("Billboard", "");
    ASSERT_NE(quad, nullptr);
    const std::string& file = quad->getTextureFile();
    // Only the end is compared, because the path starts with the temporary root, which differs
    // between runs. The size check comes first, since the unsigned subtraction below would wrap
    // around for a shorter string.
    const std::string tail = "/a/textures/flare.png";
    ASSERT_GE(file.size(), tail.size());
    EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
    // Depth test off and depth write on both come from the Flare material; the script itself sets
    // neither.
    EXPECT_FALSE(quad->isDepthTest());
    EXPECT_TRUE(quad->isDepthWrite());
    EXPECT_EQ(quad->getRenderType(), "Billboard");
    EXPECT_EQ(quad->getStateBlock()->getBlendFunc().dst, 1u);
}

TEST_F(PUTranslatorGL, RendererTypes)
{
    EXPECT_EQ(veved2d::PURendererTranslator::modelFile("tree.mesh"), "tree.c3b");
    EXPECT_EQ(veved2d::PURendererTranslator::modelFile("tree"), "c3b");
    // The last mesh_name counts, and only what follows its last dot is replaced, so b.x.mesh
    // becomes b.x.c3b.
    auto* model = renderOf<veved2d::PUParticle3DModelRender>("Entity", "mesh_name a.mesh\nmesh_name b.x.mesh");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getModelFile(), "b.x.c3b");
    EXPECT_EQ(renderOf<veved2d::PURender>("Entity", ""), nullptr) << "no mesh_name, no render";
    EXPECT_NE(renderOf<veved2d::PUParticle3DBoxRender>("Box", ""), nullptr);
    EXPECT_NE(renderOf<veved2d::PUSphereRender>("Sphere", ""), nullptr);
    EXPECT_EQ(renderOf<veved2d::PURender>("billboard", ""), nullptr) << "types are case-sensitive";
}

TEST_F(PUTranslatorGL, BillboardWords)
{
    // A value of -1 means that the word does not belong to that property, which then has to keep
    // its preset.
    struct Case {
        const char* word;
        int type, origin, rotate;
    } cases[] = {
        {"point", 0, -1, -1},          {"oriented_common", 1, -1, -1}, {"oriented_self", 2, -1, -1},
        {"oriented_shape", 3, -1, -1}, {"perpendicular_common", 4, -1, -1}, {"perpendicular_self", 5, -1, -1},
        {"top_left", -1, 0, -1},       {"center", -1, 4, -1},          {"bottom_right", -1, 8, -1},
        {"vertex", -1, -1, 1},         {"texcoord", -1, -1, 0},        {"Point", -1, -1, -1},
    };
    for (const Case& c : cases) {
        const std::string w = c.word;
        // Each property first gets a valid preset: type 2, origin 6, rotation 1. Then the same
        // word is tried on all three. For center the origin becomes 4 while type and rotation stay
        // at 2 and 1; Point, with its capital, changes none of them.
        auto* quad = renderOf<PUParticle3DQuadRender>(
            "Billboard", "billboard_rotation_type vertex\nbillboard_origin bottom_left\nbillboard_type oriented_self\n"
                         "billboard_type " + w + "\nbillboard_origin " + w + "\nbillboard_rotation_type " + w);
        ASSERT_NE(quad, nullptr) << w;
        EXPECT_EQ(quad->getType(), c.type >= 0 ? c.type : 2) << w;
        EXPECT_EQ(quad->getOrigin(), c.origin >= 0 ? c.origin : 6) << w;
        EXPECT_EQ(quad->getRotateType(), c.rotate >= 0 ? c.rotate : 1) << w;
    }
    auto* quad = renderOf<PUParticle3DQuadRender>("Billboard", "common_direction 1 0 0\ncommon_up_vector 0 0 1\n"
                                                               "texture_coords_rows 2\ntexture_coords_columns 3");
    ASSERT_NE(quad, nullptr);
    EXPECT_TRUE(near3(quad->getCommonDirection(), Vec3(1, 0, 0)));
    EXPECT_TRUE(near3(quad->getCommonUp(), Vec3(0, 0, 1)));
    // 2 rows times 3 columns.
    EXPECT_EQ(quad->getNumTextureCoords(), 6u);
}

TEST_F(PUTranslatorGL, BeamAndRibbonTrailWords)
{
    auto* beam = renderOf<veved2d::PUBeamRender>(
        "Beam", "update_interval 0.5\nbeam_deviation 7\nbeam_number_segments 500\nbeam_jump_segments true\n"
                "beam_texcoord_direction tcd_u\nbeam_texcoord_direction tcd_w\nbeam_vertex_colours true\n"
                "max_elements 6");
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->getUpdateInterval(), 0.5f);
    EXPECT_EQ(beam->getDeviation(), 7.0f);
    // The script asks for 500 segments; the value is capped at 100.
    EXPECT_EQ(beam->getNumberOfSegments(), 100u);
    EXPECT_TRUE(beam->isJump());
    // The unknown word tcd_w comes second and leaves the direction set by tcd_u.
    EXPECT_EQ(beam->getTexCoordDirection(), 0);
    EXPECT_TRUE(beam->isUseVertexColours());
    EXPECT_EQ(beam->getMaxChainElements(), 6u);
    // Set by no word in the script: a beam starts with this on, a ribbon trail with it off.
    EXPECT_TRUE(beam->isRotatesWithSystem());

    auto* trail = renderOf<veved2d::PURibbonTrailRender>(
        "RibbonTrail", "ribbontrail_vertex_colours false\nribbontrail_max_elements 4\nribbontrail_length 50\n"
                       "ribbontrail_width 2\nrandom_initial_colour false\ninitial_colour 0.1 0.2 0.3 0.4\n"
                       "colour_change 1 1 1\nribbontrail_colour_change 0.5 0.6 0.7 0.8");
    ASSERT_NE(trail, nullptr);
    EXPECT_FALSE(trail->isUseVertexColours());
    EXPECT_EQ(trail->getMaxChainElements(), 4u);
    EXPECT_EQ(trail->getTrailLength(), 50.0f);
    EXPECT_EQ(trail->getTrailWidth(), 2.0f);
    EXPECT_FALSE(trail->isRandomInitialColour());
    // Compared without a tolerance, so the parsed numbers must be the same floats as these
    // literals.
    EXPECT_EQ(trail->getInitialColour(), Vec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(trail->getColourChange(), Vec4(0.5f, 0.6f, 0.7f, 0.8f)) << "three values are skipped";
    EXPECT_FALSE(trail->isRotatesWithSystem());
}

} // namespace
