/*
 * Drives 3D particle systems from Lua: argument checks and return values, drawing from a compiled
 * script, and systems that were never initialised. The fixture writes a small particle script, its
 * material and a texture to a temporary directory, and the tests load them through the Lua global
 * `base`. A loaded system has its technique as first child, and that child carries the particles,
 * so the drawing test counts there while it starts and stops the parent. Teardown destroys the
 * compiler, translator and material singletons so that nothing parsed in one test reaches the
 * next.
 */
#include "engine/platform/ImageTestSupport.h"
#include "engine/scene3d/particles/script/PUScriptCompiler.h"
#include "engine/scene3d/particles/script/PUTranslateManager.h"
#include "engine/scene3d/particles/system/PUMaterialCache.h"

#include "scripting/lua-bindings/extension/ExtensionFixture.h"
#include "support/LuaBindingTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace particlescripts_test {

using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::overloadedCount;

// A particle script under a/b/ in a temporary directory (`base` in Lua):
// one technique with a point emitter and a billboard render, its material
// in m/ and the material's texture in a/textures/.
class ParticleScripts : public extensiontest::ExtensionFixture {
protected:
    void SetUp() override
    {
        ExtensionFixture::SetUp();
        // 16 x 16 pixels of four bytes, all 255, make an opaque white texture, which shows clearly
        // when it is added to the background.
        const imagetest::Bytes rgba(16 * 16 * 4, 255);
        const imagetest::Bytes png = imagetest::encodeRGBAPNG(16, 16, rgba);
        dir.write("a/textures/flare.png", std::string(png.begin(), png.end()));
        dir.write("m/fx.material", "material Flare\n{\n technique\n {\n  pass\n  {\n   scene_blend add\n"
                                         "   depth_check off\n   texture_unit { texture flare.png }\n  }\n }\n}\n");
        // 60 particles a unit of time, each living 0.5, come to about 30 alive, below the quota of
        // 40. Velocity 0 keeps them at the emitter, so a test can read a single pixel there.
        dir.write("a/b/fx.pu", "system fx\n{\n technique t\n {\n  visual_particle_quota 40\n"
                                     "  material Flare\n  default_particle_width 40\n"
                                     "  default_particle_height 40\n  renderer Billboard\n  {\n  }\n"
                                     "  emitter Point p\n  {\n   emission_rate 60\n   time_to_live 0.5\n"
                                     "   velocity 0\n  }\n }\n}\n");
        // Two scripts that cannot compile; the drawing test expects nil from create for both.
        dir.write("a/b/bad.pu", "\"system s\n");
        dir.write("a/b/open.pu", "{\n");
        // The trailing slash lets scripts append relative names directly.
        run("base = '" + dir.path() + "/'");
    }

    void TearDown() override
    {
        ExtensionFixture::TearDown();
        // These come after the base teardown, so the fixture is done with its objects before the
        // singletons go.
        veved2d::PUMaterialCache::destroyInstance();
        veved2d::PUScriptCompiler::destroyInstance();
        veved2d::PUTranslateManager::destroyInstance();
    }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }
};

TEST_F(ParticleScripts, TextsAndForms)
{
    // Globals, not locals, because the expressions in check() are run later as chunks of their
    // own. Lua tables count from 1, so getChildren()[1] is the first child.
    run(R"lua(
        ps = cc.PUParticleSystem3D:create()
        loaded = cc.PUParticleSystem3D:create(base .. "a/b/fx.pu", base .. "m/fx.material")
        technique = loaded:getChildren()[1]
        node = cc.Node:create()
        offset = {x = 1, y = 2, z = 3})lua");
    // Each row pairs a Lua expression with its expected text, an error message included. Rows
    // share `ps` and `loaded`, so their order matters: `loaded` reads 1 after start, 2 after pause
    // and 0 after stop. Setters return the system, which is what the `== ps` comparisons and the
    // chained getters rely on. The width 0.1 does not compare equal afterwards because it is held
    // as a float, about 0.1000000015, while Lua compares it with the double 0.1.
    check({
        {"tolua.type(ps)", "cc.PUParticleSystem3D"},
        {"tolua.type(technique)", "cc.PUParticleSystem3D"},
        {"cc.PUParticleSystem3D:create(1, 2, 3)", overloadedCount("cc.PUParticleSystem3D:create", 3, 2)},
        {"cc.PUParticleSystem3D:create({})", overloadedCount("cc.PUParticleSystem3D:create", 1, 2)},
        {"cc.PUParticleSystem3D:create(base .. 'a/b/fx.pu', {})",
         overloadedCount("cc.PUParticleSystem3D:create", 2, 2)},
        {"tostring(cc.PUParticleSystem3D:create(5))", "nil"},
        {"cc.PUParticleSystem3D:new(1)", methodCount("cc.PUParticleSystem3D:PUParticleSystem3D", 1, 0)},
        {"cc.ParticleSystem3D:new(1)", methodCount("cc.ParticleSystem3D:ParticleSystem3D", 1, 0)},
        // no Lua form for a particle
        {"ps:makeParticleLocal(nil)", invalidArgs("extension_PUParticleSystem3D_makeParticleLocal")},
        {"ps:makeParticleLocal(ps)", invalidArgs("extension_PUParticleSystem3D_makeParticleLocal")},
        {"ps:makeParticleLocal()", methodCount("cc.PUParticleSystem3D:makeParticleLocal", 0, 1)},
        // parts: only nil passes, and changes nothing
        {"ps:addEmitter(nil) == ps and ps:addAffector(nil) == ps", "true"},
        {"ps:addEmitter(node)", invalidArgs("extension_PUParticleSystem3D_addEmitter")},
        {"ps:addAffector(cc.Sprite:create())", invalidArgs("extension_ParticleSystem3D_addAffector")},
        {"ps:setEmitter(nil) == ps and ps:setRender(nil) == ps and ps:addBehaviourTemplate(nil) == ps", "true"},
        {"ps:addObserver(nil) == ps and ps:addListener(nil) == ps and ps:removeListener(nil) == ps", "true"},
        {"ps:forceEmission(nil, 5) == ps", "true"},
        {"ps:forceEmission('x', 5)", invalidArgs("extension_PUParticleSystem3D_forceEmission")},
        {"ps:removeAffector(5) == ps and ps:removeAffector(-1) == ps", "true"},
        {"tostring(ps:getRender()) .. ' ' .. tostring(technique:getRender())", "nil nil"},
        // values
        {"ps:setParticleQuota(500):getParticleQuota()", "500"},
        {"ps:setParticleQuota('x')", invalidArgs("extension_ParticleSystem3D_setParticleQuota")},
        {"ps:setParticleQuota()", methodCount("cc.ParticleSystem3D:setParticleQuota", 0, 1)},
        {"ps:setBlendFunc({src = 1, dst = 0}):getBlendFunc().src", "1"},
        {"ps:setBlendFunc(5)", invalidArgs("extension_ParticleSystem3D_setBlendFunc")},
        {"ps:rotationOffset(offset) == ps and offset.x .. offset.y .. offset.z", "123"},
        {"ps:setMaterialName('m'):getMaterialName() .. technique:getMaterialName()", "mFlare"},
        {"ps:setDefaultWidth(0.1):getDefaultWidth() == 0.1", "false"},
        {"ps:setEmittedEmitterQuota(7):getEmittedEmitterQuota()", "7"},
        {"ps:setKeepLocal(true):isKeepLocal()", "true"},
        {"tostring(technique:getParentParticleSystem())", "nil"},
        {"tolua.type(loaded:clone())", "cc.PUParticleSystem3D"},
        {"loaded:startParticleSystem():getState() .. ' ' .. loaded:pauseParticleSystem():getState()", "1 2"},
        {"loaded:stopParticleSystem():getState()", "0"},
        {"cc.PUParticleSystem3D.clone(node)",
         "<error: invalid 'self' in function 'lua_veved2er_extension_PUParticleSystem3D_clone'>"},
    });
}

TEST_F(ParticleScripts, ScriptSystemDrawsLiveParticlesAndStops)
{
    run(R"lua(
        fx = cc.PUParticleSystem3D:create(base .. "a/b/fx.pu", base .. "m/fx.material")
        fx:setPosition(80, 60)
        scene:addChild(fx))lua");
    // Two frames with the system in the scene but not started give the background colour that
    // later pixels are compared with.
    frames(2);
    const veved2d::Color4B before = pixel(80, 60);
    // nil for a part leaves the technique's render and emitter in place
    run("fx:getChildren()[1]:setRender(nil):setEmitter(nil) fx:startParticleSystem()");
    // Time for the emitter to build up particles before they are counted and the pixel is read.
    frames(20);
    EXPECT_EQ("true", eval("fx:getChildren()[1]:getAliveParticleCount() > 0"));
    const veved2d::Color4B lit = pixel(80, 60);
    // Additive blending can only brighten, so the channel sum is compared; a rise of more than 60
    // out of a possible 765 rules out rounding noise.
    EXPECT_GT(lit.r + lit.g + lit.b, before.r + before.g + before.b + 60);

    run("fx:stopParticleSystem()");
    // Stopping is followed by enough frames for particles already emitted to live out their 0.5,
    // so both the count and the state should read 0.
    frames(60);
    EXPECT_EQ("0 0", eval("fx:getChildren()[1]:getAliveParticleCount() .. ' ' .. fx:getState()"));
    // The pixel must return to the background, within 2 per channel, which shows that nothing is
    // still drawn.
    EXPECT_TRUE(near(pixel(80, 60), before.r, before.g, before.b, 2));

    // an open string, a block with no name: nothing compiles
    EXPECT_EQ("nil nil", eval("tostring(cc.PUParticleSystem3D:create(base .. 'a/b/bad.pu')) .. ' ' .. "
                              "tostring(cc.PUParticleSystem3D:create(base .. 'a/b/open.pu'))"));
    // A file that does not exist ends the same way as one that does not compile: create gives nil
    // and raises no error.
    EXPECT_EQ("nil", eval("tostring(cc.PUParticleSystem3D:create(base .. 'a/b/none.pu'))"));
}

TEST_F(ParticleScripts, SystemsBeforeInitAreQuiet)
{
    // new() skips the initialisation that create() does. Both systems are still placed, added and
    // started, so the frames that follow update and draw them in that state.
    run(R"lua(
        plain = cc.ParticleSystem3D:new()
        pu = cc.PUParticleSystem3D:new()
        for _, s in ipairs({plain, pu}) do
            s:setPosition(80, 60)
            scene:addChild(s)
            s:startParticleSystem()
        end)lua");
    frames(5);
    // Zero alive shows that starting had nothing to emit. The elapsed time is above 0 all the
    // same, so the clock of `pu` runs without a script. The long chains hold only if each call
    // returns the system itself, and initSystem reports a missing file as false.
    check({
        {"plain:getAliveParticleCount() .. ' ' .. pu:getAliveParticleCount()", "0 0"},
        {"pu:forceUpdate(0.1):clearAllParticles():calulateRotationOffset() == pu", "true"},
        {"tolua.type(pu:clone())", "cc.PUParticleSystem3D"},
        {"pu:getDerivedScale().x .. ' ' .. tostring(pu:getTimeElapsedSinceStart() > 0)", "1 true"},
        {"pu:initSystem('a/b/none.pu')", "false"},
        {"plain:removeAllAffector():pauseParticleSystem():resumeParticleSystem():stopParticleSystem() == plain",
         "true"},
        {"pu:removeAllEmitter():removerAllObserver():removeAllListener():removeAllBehaviourTemplate() == pu", "true"},
    });
    // Both systems are still in the scene, so these frames go over them once more after the
    // removals and the failed initSystem; getting through is the whole check.
    frames(5);
}

} // namespace particlescripts_test
