/*
 * Runs Lua snippets against the particle bindings and compares the text each expression yields
 * with the expected value or error message. The fixture writes an image and a plist to disk and
 * leaves their paths in Lua globals, so scripts and C++ checks start from the same files. Objects
 * made by one script stay in globals for later expressions and for C++ reads of the same object.
 * The first two tests go through call forms and return values, and the last runs frames and reads
 * pixels back to show that particles reach the window.
 */
#include "engine/base/script/ScriptSupport.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/renderer/TexturePNGFiles.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/particles/ParticleBatchNode.h"
#include "engine/scene2d/particles/ParticleSystemQuad.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "support/LuaBindingTexts.h"
#include "support/LuaSceneFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <string>
#include <vector>

namespace particlebindings_test {

using namespace veved2d;

using testsupport::methodCount;
using testsupport::overloadedCount;
using testsupport::staticCount;

// A window with a running scene "scene", the Lua engine, and in a temporary
// directory the white 8 x 8 image "png" and a plist effect "plist" using it.
class ParticleBindings : public testsupport::LuaSceneFixture<> {
protected:
    // The base fixture goes first because it supplies the Lua state that the last step uses. Both
    // files are written before their paths are handed to Lua. A failed assertion in here also
    // keeps the test body from running.
    void SetUp() override
    {
        LuaSceneFixture::SetUp();
        ASSERT_TRUE(texturetest::writeQuadrantPNG(tmp / "white.png", 8, 8, {0xffffffffu}));
        // The texture is named without a directory, so the plist and white.png have to stay side
        // by side. Size and colour are the same at start and finish, so a particle is as bright
        // late in its life as at birth and the pixel check does not depend on its age. The 40 is
        // read back by the rows that call getTotalParticles.
        tmp.write("spot.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
                                "<key>maxParticles</key><integer>40</integer>\n"
                                "<key>duration</key><real>-1</real>\n"
                                "<key>particleLifespan</key><real>2</real>\n"
                                "<key>startParticleSize</key><real>12</real>\n"
                                "<key>finishParticleSize</key><real>12</real>\n"
                                "<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>1</real>\n"
                                "<key>startColorBlue</key><real>1</real><key>startColorAlpha</key><real>1</real>\n"
                                "<key>finishColorRed</key><real>1</real><key>finishColorGreen</key><real>1</real>\n"
                                "<key>finishColorBlue</key><real>1</real><key>finishColorAlpha</key><real>1</real>\n"
                                "<key>emitterType</key><integer>0</integer>\n"
                                "<key>blendFuncSource</key><integer>770</integer>\n"
                                "<key>blendFuncDestination</key><integer>1</integer>\n"
                                "<key>textureFileName</key><string>white.png</string>\n"
                                "</dict></plist>\n");
        // The paths go into the script between single quotes just as they are. runLua hands back
        // the error text, so a clean run compares equal to "".
        ASSERT_EQ("", testsupport::runLua(L, "png = '" + tmp / "white.png" + "' plist = '" + tmp / "spot.plist" + "'"));
    }

    // Whether some pixel of the frame is lit.
    bool anyLit() const
    {
        // Red alone is tested, which is enough for white particles; the threshold of 40 leaves out
        // a black or nearly black background. The scan stops at the first lit pixel.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (pixel(x, y).r > 40)
                    return true;
        return false;
    }

    testsupport::TempDir tmp;
};

TEST_F(ParticleBindings, SystemRowsFormsAndErrors)
{
    // q comes from new and has no particles until a row below initialises it, while s comes from
    // create with an empty dictionary.
    run("q = cc.ParticleSystemQuad:new() s = cc.ParticleSystemQuad:create({})");
    // The rows run in order on the same q and s, so moving one can change another: q must answer
    // "00", two zeros joined, before initWithTotalParticles(10) makes it 10. The pattern "setter
    // == s and getter" checks in one go that the setter returns its object and that the value
    // arrived. A colour table without a gives alpha 0. The two initWithDictionary forms use 7 and
    // 6, so the second cannot pass on what the first left behind.
    check({
        {"tolua.type(s)", "cc.ParticleSystemQuad"},
        {"tolua.type(cc.ParticleSystemQuad:create())", "cc.ParticleSystemQuad"},
        {"cc.ParticleSystemQuad:create(nil):getTotalParticles()", "0"},
        {"cc.ParticleSystemQuad:create(plist):getTotalParticles()", "40"},
        {"cc.ParticleSystemQuad:create(1, 2)", overloadedCount("cc.ParticleSystemQuad:create", 2, 1)},
        {"cc.ParticleSystemQuad:new(1)", methodCount("cc.ParticleSystemQuad:ParticleSystemQuad", 1, 0)},
        {"q:getTotalParticles() .. q:getParticleCount()", "00"},
        {"q:initWithTotalParticles(10) and q:getTotalParticles()", "10"},
        {"s:setStartColor({r = 1, g = 0.5}) == s and s:getStartColor().a", "0"},
        {"s:setAngle(30) == s and s:getAngle()", "30"},
        {"s:setAngle('x')", "<error: invalid arguments in function 'lua_veved2er_ParticleSystem_setAngle'>"},
        {"s:setEmitterMode(1) == s and s:getEmitterMode()", "1"},
        {"s:setPositionType(2) == s and s:getPositionType()", "2"},
        {"s:setGravity({x = 1, y = -2}) == s and s:getGravity().y", "-2"},
        {"s:setBlendAdditive(true) == s and s:isBlendAdditive()", "true"},
        {"s:initWithDictionary({maxParticles = 7}, '') and s:getTotalParticles()", "7"},
        {"s:initWithDictionary({maxParticles = 6}) and s:getTotalParticles()", "6"},
        {"s:initWithDictionary()", methodCount("cc.ParticleSystem:initWithDictionary", 0, 1)},
        {"cc.ParticleSystem:createWithTotalParticles()",
         staticCount("cc.ParticleSystem:createWithTotalParticles", 0, 1)},
        {"s:getBatchNode()", "nil"},
        {"cc.ParticleSystemQuad:create(plist):getResourceFile() == plist", "true"},
        {"tolua.type(cc.ParticleSun:create()) .. tolua.type(cc.ParticleFire:createWithTotalParticles(5))",
         "cc.ParticleSuncc.ParticleFire"},
        {"cc.ParticleSnow:new():init() and cc.ParticleRain:new():initWithTotalParticles(3)", "true"},
        {"cc.ParticleFire:new():initWithTotalParticles(4)", "true"},
    });
    // every system on the stage, as an array
    run("scene:addChild(s)");
    // The list is searched by identity, so other systems that happen to be alive do not disturb
    // the result.
    EXPECT_EQ("true", eval("(function() for i, v in ipairs(cc.ParticleSystem:getAllParticleSystems()) do "
                           "if v == s then return true end end return false end)()"));
    EXPECT_EQ("table", eval("type(cc.ParticleSystem:getAllParticleSystems())"));
}

TEST_F(ParticleBindings, BatchNodeRowsAndParticleData)
{
    // The next lines use b and b10 from C++, so a failed script has to end the test here.
    ASSERT_NO_FATAL_FAILURE(run("b = cc.ParticleBatchNode:create(png) b10 = cc.ParticleBatchNode:create(png, 10)"));
    // Without a second argument the capacity is 500; b10 shows that a given number is passed
    // through.
    EXPECT_EQ(500, take<ParticleBatchNode>("b")->getTextureAtlas()->getCapacity());
    EXPECT_EQ(10, take<ParticleBatchNode>("b10")->getTextureAtlas()->getCapacity());
    // b has no children here, so removeChildAtIndex(3, true) covers an index out of range. The
    // atlas that C++ has just read comes back to Lua as nil. In the ParticleData rows, "0true4" is
    // the count before init, the result of init(4), and the count after it. With 4 records the
    // valid indices are 0 to 3, so copyParticle(0, 9) and copyParticle(-1, 0) are out of range and
    // still return the object.
    check({
        {"cc.ParticleBatchNode:create()", staticCount("cc.ParticleBatchNode:create", 0, 1)},
        {"cc.ParticleBatchNode:create({})", "<error: invalid arguments in function 'lua_veved2er_ParticleBatchNode_create'>"},
        {"b:getTextureAtlas()", "nil"},
        {"b:setTextureAtlas(nil) == b", "true"},
        {"b:removeChildAtIndex(3, true) == b", "true"},
        {"cc.ParticleBatchNode:new():disableParticle(0) ~= nil", "true"},
        {"b:getTexture() == cc.ParticleBatchNode:createWithTexture(b:getTexture()):getTexture()", "true"},
        {"b:setBlendFunc({src = 1, dst = 1}) == b and b:getBlendFunc().src", "1"},
        {"tolua.type(cc.ParticleData:new())", "cc.ParticleData"},
        {"cc.ParticleData:new(1)", methodCount("cc.ParticleData:ParticleData", 1, 0)},
        {"(function() local d = cc.ParticleData:new() return d:getMaxCount() .. tostring(d:init(4)) .. d:getMaxCount() end)()",
         "0true4"},
        {"(function() local d = cc.ParticleData:new() d:init(4) return d:copyParticle(0, 9) == d "
         "and d:copyParticle(-1, 0) == d and d:copyParticle(0, 3) == d and d:release() == d end)()",
         "true"},
    });
    // collected records, with and without release, free what they hold once
    run("for i = 1, 20 do local d = cc.ParticleData:new() d:init(8) if i % 2 == 0 then d:release() end end "
        "collectgarbage() collectgarbage()");
    // a system leaves the batch by index
    run("local s = cc.ParticleSystemQuad:createWithTotalParticles(5) s:setTexture(b:getTexture()) b:addChild(s)");
    // The count is read in C++, so it does not lean on another binding being right.
    EXPECT_EQ(1, take<ParticleBatchNode>("b")->getChildrenCount());
    run("b:removeChildAtIndex(0, true)");
    EXPECT_EQ(0, take<ParticleBatchNode>("b")->getChildrenCount());
}

// A preset, a plist effect and a system inside a batch node, each alone in
// the window, emit and draw.
TEST_F(ParticleBindings, SystemsEmitInTheWindow)
{
    // p is a global so that the later eval calls can reach it, while the batch node can stay local
    // because the scene holds it.
    const char* setups[] = {
        "p = cc.ParticleSun:create() p:setPosition(80, 60) scene:addChild(p)",
        "p = cc.ParticleSystemQuad:create(plist) p:setPosition(80, 60) scene:addChild(p)",
        ("local b = cc.ParticleBatchNode:create(png, 50) scene:addChild(b)\n"
         "p = cc.ParticleSystemQuad:create(plist) p:setPosition(80, 60) b:addChild(p)"),
    };
    for (const char* setup : setups) {
        // The previous system has to go first, or its particles could light the window for the
        // next setup.
        run("scene:removeAllChildren()");
        run(setup);
        for (int i = 0; i < 30; ++i)
            frame();
        EXPECT_EQ("true", eval("p:getParticleCount() > 0")) << setup;
        EXPECT_TRUE(anyLit()) << setup;
    }
    // After the loop p is the system of the last setup, the one inside a batch node. This check
    // therefore depends on the order of the setups.
    EXPECT_EQ("true", eval("tolua.type(p:getBatchNode()) == 'cc.ParticleBatchNode'"));
}

} // namespace particlebindings_test
