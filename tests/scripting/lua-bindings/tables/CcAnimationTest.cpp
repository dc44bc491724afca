/*
 * Checks the Lua side of sprite animations by evaluating small Lua expressions against the engine
 * and comparing the result as text. The fixture leaves two sprite frames and two animation frames
 * behind as Lua globals, and the tests feed tables of expressions through eval, or through errorOf
 * when a failure is expected. Rows of a table run in order and share those globals, so a setter in
 * one row decides what a later row reads. The animation and sprite frame caches are singletons
 * that outlive a fixture, so they are destroyed after each test.
 */
#include "support/ManualBindingsHost.h"

#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/scene2d/actions/AnimationCache.h"

#include <gtest/gtest.h>

#include <string>

namespace ccanimation_test {

// One row: a Lua expression and the exact text it must give, which is the error message in the
// Errors test. Numbers and booleans are compared as text too, so a duration of 2.5 is written
// "2.5".
struct Case {
    const char* code;
    const char* expected;
};

// Sprite frames without textures are enough for the frame lists.
class CcAnimation : public manualtest::ManualBindingsHost {
protected:
    void SetUp() override
    {
        // The host has to be up first, because run below executes Lua through it.
        ManualBindingsHost::SetUp();
        // f1 lasts 2 delay units and f2 lasts 3, the source of the totals expected later: 5 units,
        // or 2.5 at 0.5 per unit. f1 carries user info with a number, an array and a nested table,
        // f2 an empty one. The names are not local, so they stay reachable from later chunks.
        ASSERT_EQ(0, run("sf1 = cc.SpriteFrame:new() sf2 = cc.SpriteFrame:new() "
                         "f1 = cc.AnimationFrame:create(sf1, 2, {n = 1.5, arr = {1, 'two'}, sub = {k = true}}) "
                         "f2 = cc.AnimationFrame:create(sf2, 3, {})"));
    }
    void TearDown() override
    {
        // Without these two calls an animation or frame added by one test could still be found by
        // the next.
        veved2d::AnimationCache::destroyInstance();
        veved2d::SpriteFrameCache::destroyInstance();
        ManualBindingsHost::TearDown();
    }
};

// Covers the overloads by argument count. Omitted loops give 1. An omitted delay in
// createWithSpriteFrames gives 0, so two frames last 0; with 0.25 each sprite frame counts as one
// unit and 2 * 0.25 is 0.5.
TEST_F(CcAnimation, AnimationsFromLuaArrays)
{
    const Case cases[] = {
        {"tolua.type(cc.Animation:create())", "cc.Animation"},
        {"#cc.Animation:create():getFrames()", "0"},
        {"cc.Animation:create():getLoops()", "1"},
        {"cc.Animation:create({f1, f2}, 0.5):getLoops()", "1"},
        {"cc.Animation:create({f1, f2}, 0.5):getTotalDelayUnits()", "5"},
        {"cc.Animation:create({f1, f2}, 0.5):getDuration()", "2.5"},
        {"cc.Animation:create({f1, f2}, 0.5, 3):getLoops()", "3"},
        {"cc.Animation:create({f1, f2}, 0.5):getFrames()[2] == f2", "true"},
        {"#cc.Animation:createWithSpriteFrames({}):getFrames()", "0"},
        {"#cc.Animation:createWithSpriteFrames({5, sf1, sf2}):getFrames()", "2"},
        {"cc.Animation:createWithSpriteFrames({sf1, sf2}):getDuration()", "0"},
        {"cc.Animation:createWithSpriteFrames({sf1, sf2}, 0.25):getDuration()", "0.5"},
        {"cc.Animation:createWithSpriteFrames({sf1}, 0.25, 4):getLoops()", "4"},
        // elements of another class are skipped like non-userdata
        {"#cc.Animation:createWithSpriteFrames({cc.Node:create(), sf1}):getFrames()", "1"},
        {"#cc.Animation:create({f1, sf1}, 1):getFrames()", "1"},
        {"cc.Animation:create({f1}, 1):getFrames()[1]:getSpriteFrame() == sf1", "true"},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the printed code string tells
    // which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, eval(c.code)) << c.code;
}

// A setter must return the animation itself. The form "set == a and get" checks this together with
// the new value: if another object came back, the text would be false instead of the getter's
// result.
TEST_F(CcAnimation, AnimationSettersChain)
{
    ASSERT_EQ(0, run("a = cc.Animation:new()"));
    // The rows are one sequence on a. addSpriteFrame makes 1 frame, the row with a nil texture a
    // second, and the missing file adds none, so the count stays 2. setFrames then replaces the
    // list and leaves 1. Moving a row changes the counts after it.
    const Case cases[] = {
        {"a:init()", "true"},
        {"a:setDelayPerUnit(0.25) == a and a:getDelayPerUnit()", "0.25"},
        {"a:setLoops(7) == a and a:getLoops()", "7"},
        {"a:setRestoreOriginalFrame(true) == a and a:getRestoreOriginalFrame()", "true"},
        {"a:addSpriteFrame(sf1) == a and a:getTotalDelayUnits()", "1"},
        {"a:addSpriteFrameWithTexture(nil, {x = 0, y = 0, width = 2, height = 2}) == a and #a:getFrames()", "2"},
        {"a:addSpriteFrameWithFile('missing.png') == a and #a:getFrames()", "2"},
        {"a:setFrames({f1}) == a and #a:getFrames()", "1"},
        {"a:initWithAnimationFrames({f1, f2}, 1, 2)", "true"},
        {"a:initWithSpriteFrames({sf1})", "true"},
        {"a:clone() ~= a and tolua.type(a:clone())", "cc.Animation"},
        {"a:clone():getLoops() == a:getLoops()", "true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, eval(c.code)) << c.code;
}

TEST_F(CcAnimation, FramesAndTheirUserInfo)
{
    // The next() row needs f2's user info still empty, so it must stay ahead of the setUserInfo
    // row. Two calls of getUserInfo give two different tables, so scripts can compare their
    // contents but not the tables. The array row joins the length 2 and the element 'two' into
    // "2two".
    const Case cases[] = {
        {"tolua.type(f1)", "cc.AnimationFrame"},
        {"f1:getDelayUnits()", "2"},
        {"f1:getSpriteFrame() == sf1", "true"},
        {"next(f2:getUserInfo())", "nil"},
        {"f1:getUserInfo().n", "1.5"},
        {"#f1:getUserInfo().arr .. f1:getUserInfo().arr[2]", "2two"},
        {"f1:getUserInfo().sub.k", "true"},
        {"f1:getUserInfo() ~= f1:getUserInfo()", "true"},
        {"f2:setUserInfo({x = 4}) == f2 and f2:getUserInfo().x", "4"},
        {"f2:setDelayUnits(0.5) == f2 and f2:getDelayUnits()", "0.5"},
        {"f2:setSpriteFrame(sf1) == f2 and f2:getSpriteFrame() == sf1", "true"},
        {"f1:clone() ~= f1 and f1:clone():getDelayUnits()", "2"},
        {"cc.AnimationFrame:new():initWithSpriteFrame(sf2, 1, {})", "true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, eval(c.code)) << c.code;
}

TEST_F(CcAnimation, Cache)
{
    ASSERT_EQ(0, run("c = cc.AnimationCache:getInstance() a = cc.Animation:create({f1}, 1)"));
    // 'walk' is added, found and removed in that order. The loader is reachable only as
    // addAnimations, although its error messages use the longer name. After destroyInstance the
    // last row asks getInstance again instead of using c.
    const Case cases[] = {
        {"tolua.type(c)", "cc.AnimationCache"},
        {"c == cc.AnimationCache:getInstance()", "true"},
        {"c:addAnimation(a, 'walk') == c and c:getAnimation('walk') == a", "true"},
        {"c:getAnimation('none')", "nil"},
        {"c:removeAnimation('walk') == c and c:getAnimation('walk')", "nil"},
        {"c:init()", "true"},
        {"cc.AnimationCache:new() ~= c", "true"},
        {"c.addAnimationsWithFile", "nil"},
        {"type(c.addAnimations)", "function"},
        {"cc.AnimationCache:destroyInstance() == cc.AnimationCache", "true"},
        {"cc.AnimationCache:getInstance():getAnimation('walk')", "nil"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, eval(c.code)) << c.code;
}

TEST_F(CcAnimation, AnimationPlists)
{
    auto* frames = veved2d::SpriteFrameCache::getInstance();
    // The plist refers to its frames by name, so both names are registered before it is loaded. No
    // image files are needed.
    for (const char* name : {"a.png", "b.png"}) {
        auto* frame = new veved2d::SpriteFrame();
        frames->addSpriteFrame(frame, name);
        // Gives up the reference that came from new, which leaves the frame to the cache.
        frame->release();
    }
    // The frames last 2 and 1 units at 0.1 each, hence the duration 0.30; it is formatted to two
    // decimals to keep float rounding out of the text. The notification dictionary of the first
    // frame comes back as its user info.
    writeFile("anims.plist", R"(<plist><dict>
<key>animations</key><dict>
  <key>run</key><dict>
    <key>delayPerUnit</key><real>0.1</real>
    <key>loops</key><integer>3</integer>
    <key>frames</key><array>
      <dict><key>spriteframe</key><string>a.png</string><key>delayUnits</key><integer>2</integer>
            <key>notification</key><dict><key>step</key><integer>1</integer></dict></dict>
      <dict><key>spriteframe</key><string>b.png</string><key>delayUnits</key><integer>1</integer></dict>
    </array>
  </dict>
</dict>
<key>properties</key><dict><key>format</key><integer>2</integer></dict>
</dict></plist>)");
    ASSERT_EQ(0, run("c = cc.AnimationCache:getInstance()"));
    EXPECT_EQ("true", eval("c:addAnimations('anims.plist') == c"));
    const Case cases[] = {
        {"c:getAnimation('run'):getLoops()", "3"},
        {"#c:getAnimation('run'):getFrames()", "2"},
        {"string.format('%.2f', c:getAnimation('run'):getDuration())", "0.30"},
        {"c:getAnimation('run'):getFrames()[1]:getUserInfo().step", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, eval(c.code)) << c.code;
    // the same layout handed over as a table
    ASSERT_EQ(0, run("c:addAnimationsWithDictionary({animations = {jump = {delayPerUnit = 1, frames = "
                     "{{spriteframe = 'b.png', delayUnits = 4}}}}, properties = {format = 2}}, 'anims.plist')"));
    // One frame of 4 units at 1 per unit. It uses b.png, which was registered above.
    EXPECT_EQ("4", eval("c:getAnimation('jump'):getDuration()"));
}

TEST_F(CcAnimation, Errors)
{
    // Messages are compared whole, including the trailing blanks, which differ between static
    // calls and methods. A wrong type usually gives "invalid arguments", but create('x') is
    // reported as a wrong count. The last row passes a frame as self to a method of cc.Animation.
    const Case cases[] = {
        {"cc.Animation:create('x')", "cc.Animation:create has wrong number of arguments: 1, was expecting 0"},
        {"cc.Animation:create({}, 1, 2, 3)", "cc.Animation:create has wrong number of arguments: 4, was expecting 0"},
        {"cc.Animation:createWithSpriteFrames()",
         "cc.Animation:createWithSpriteFrames has wrong number of arguments: 0, was expecting 1\n "},
        {"cc.Animation:createWithSpriteFrames('x')",
         "invalid arguments in function 'lua_veved2er_Animation_createWithSpriteFrames'"},
        {"cc.Animation:create():setFrames('x')", "invalid arguments in function 'lua_veved2er_Animation_setFrames'"},
        {"cc.Animation:create():initWithSpriteFrames({}, 1, 2, 3)",
         "cc.Animation:initWithSpriteFrames has wrong number of arguments: 4, was expecting 1 \n"},
        {"cc.Animation:create():getLoops(1)", "cc.Animation:getLoops has wrong number of arguments: 1, was expecting 0 \n"},
        {"cc.AnimationFrame:create(sf1, 1)",
         "cc.AnimationFrame:create has wrong number of arguments: 2, was expecting 3\n "},
        {"f1:setUserInfo(1)", "invalid arguments in function 'lua_veved2er_AnimationFrame_setUserInfo'"},
        {"cc.AnimationCache:getInstance():addAnimations()",
         "cc.AnimationCache:addAnimationsWithFile has wrong number of arguments: 0, was expecting 1 \n"},
        {"cc.AnimationCache:getInstance():addAnimations({})",
         "invalid arguments in function 'lua_veved2er_AnimationCache_addAnimationsWithFile'"},
        {"cc.Animation.getLoops(f1)", "invalid 'self' in function 'lua_veved2er_Animation_getLoops'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, errorOf(c.code)) << c.code;
}

} // namespace ccanimation_test
