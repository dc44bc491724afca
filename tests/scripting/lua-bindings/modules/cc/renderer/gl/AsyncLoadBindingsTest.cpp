/*
 * Loads PNG files through the Lua form of addImageAsync and checks that each callback gets its
 * texture once and is then let go. The fixture puts a temporary directory on the file search path,
 * so scripts give bare file names. Textures arrive on later frames, so the test draws frames until
 * a Lua condition holds.
 */
#include "support/ManualBindingsHost.h"

#include "engine/platform/files/FileUtils.h"
#include "engine/renderer/TexturePNGFiles.h"
#include "support/LuaSceneFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace manualtest {

// A GL window and the Lua engine: textures really load.
class AsyncLoadBindings : public testsupport::LuaEngineFixture<> {
protected:
    void SetUp() override
    {
        LuaEngineFixture::SetUp();
        veved2d::FileUtils::getInstance()->addSearchPath(dir.path());
        declareMissingCcClasses(L);
        global("cache", director->getTextureCache());
    }

    // Evaluates the Lua expression before each frame, for at most 5000 frames with a pause of 1 ms
    // after each, so false means the condition still failed at the end.
    bool framesUntil(const std::string& condition)
    {
        for (int i = 0; i < 5000 && eval(condition) != "true"; ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return eval(condition) == "true";
    }

    testsupport::TempDir dir;
};

TEST_F(AsyncLoadBindings, EachLoadCallsItsOwnFunctionOnceWithTheTexture)
{
    ASSERT_TRUE(texturetest::writeQuadrantPNG(dir / "a.png", 4, 4, {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFF00FFu}));
    const int stored = storedLuaFunctions(L);
    run("first = {} second = {}\n"
        "cache:addImageAsync('a.png', function(t) first[#first + 1] = t end)\n"
        "cache:addImageAsync('none.png', function(t) missing = tostring(t) end)");
    EXPECT_EQ("nil", eval("missing")) << "a missing file is answered at once, with nil";
    EXPECT_EQ("0", eval("#first"));
    ASSERT_TRUE(framesUntil("#first == 1"));
    EXPECT_EQ("cc.Texture2D", eval("tolua.type(first[1])"));

    run("cache:addImageAsync('a.png', function(t) second[#second + 1] = t end)");
    // Extra frames give a second call of either function time to show up.
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ("1 1 true", eval("#first .. ' ' .. #second .. ' ' .. tostring(second[1] == first[1])"));
    EXPECT_EQ(stored, storedLuaFunctions(L)) << "each function is released after its call";
}

} // namespace manualtest
