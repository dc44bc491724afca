// The bone and skeleton nodes from Lua: trial orders and texts, and a
// converted skeleton whose skins are switched and drawn.

#include "StudioFixture.h"

#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/platform/files/FileUtils.h"
#include "support/LuaBindingTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace studiotest {

using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::overloadedCount;
using testsupport::staticCount;

using SkeletonRows = StudioFixture;

TEST_F(SkeletonRows, TrialOrdersAndTexts)
{
    // shown() gives the visibility of n, then of m, so "false true" means that only m is showing.
    // n is already a skin of b here, while m is added by a later row.
    run("b = ccs.BoneNode:create() s = ccs.SkeletonNode:create() n = cc.Node:create() n:setName('n') "
        "m = cc.Node:create() b:addSkin(n, false) "
        "function shown() return tostring(n:isVisible()) .. ' ' .. tostring(m:isVisible()) end");
    // The rows run in order on the same b, s, n and m, so moving one changes what the later ones
    // see. For example, addSkin(m, true, true) hides n, displaySkin('n', false) brings it back
    // beside m, and displaySkin(m, true) hides it again. A count of -1 comes from a dot call with
    // no arguments, where even the class is missing. Rows that chain a call or use `and` also need
    // the setter to return a true value.
    check({
        {"tolua.type(ccs.BoneNode:create(150))", "ccs.BoneNode"},
        {"ccs.BoneNode:create(150):getDebugDrawLength()", "150"},
        {"ccs.BoneNode:create('x')", overloadedCount("ccs.BoneNode:create", 1, 0)},
        {"ccs.BoneNode.create()", overloadedCount("ccs.BoneNode:create", -1, 0)},
        {"ccs.SkeletonNode:create(1)", staticCount("ccs.SkeletonNode:create", 1, 0)},
        {"ccs.BoneNode:new(1)", methodCount("ccs.BoneNode:BoneNode", 1, 0)},
        {"ccs.SkeletonNode:new(1)", methodCount("ccs.SkeletonNode:SkeletonNode", 1, 0)},
        {"b:addSkin(n)", methodCount("ccs.BoneNode:addSkin", 1, 2)},
        {"#b:getSkins()", "1"},
        // two booleans: the three-parameter form hides the others
        {"b:addSkin(m, true, true) and shown()", "false true"},
        {"b:displaySkin('n', false) and shown()", "true true"},
        {"b:displaySkin(m, true) and shown()", "false true"},
        // a number is a skin name
        {"n:setName('5') and b:displaySkin(5, true) and shown()", "true false"},
        {"b:displaySkin(5)", methodCount("ccs.BoneNode:displaySkin", 1, 2)},
        {"b:displaySkin({}, true)", methodCount("ccs.BoneNode:displaySkin", 2, 2)},
        {"s:changeSkins(true)", methodCount("ccs.SkeletonNode:changeSkins", 1, 1)},
        {"s:changeSkins()", methodCount("ccs.SkeletonNode:changeSkins", 0, 1)},
        {"s:changeSkins('none') == s", "true"},
        {"s:changeSkins({arm = 'x'}) == s", "true"},
        {"s:addSkinGroup('g', 1)", invalidArgs("studio_SkeletonNode_addSkinGroup")},
        {"s:addSkinGroup('g', {}) == s", "true"},
        {"b:setDebugDrawColor(1)", invalidArgs("studio_BoneNode_setDebugDrawColor")},
        {"b:setDebugDrawColor({r = 1, g = 0, b = 0, a = 1}):getDebugDrawColor().r", "1"},
        {"b:getDebugDrawColor().g + b:getDebugDrawColor().b", "0"},
        {"b:getDebugDrawColor().a", "1"},
        {"b:setDebugDrawEnabled(true):isDebugDrawEnabled()", "true"},
        {"b:setDebugDrawWidth(7):getDebugDrawWidth()", "7"},
        {"b:setBlendFunc({src = 1, dst = 0}):getBlendFunc().dst", "0"},
        {"#ccs.BoneNode:create():getChildBones()", "0"},
        {"b:getRootSkeletonNode()", "nil"},
        {"s:getBoneNode('none')", "nil"},
        {"next(s:getAllSubBonesMap())", "nil"},
        // the skeleton's receiver takes no plain bone
        {"ccs.SkeletonNode.getBoneNode(b, 'x')",
         "<error: invalid 'self' in function 'lua_veved2er_studio_SkeletonNode_getBoneNode'>"},
        // the bone's methods reach a skeleton
        {"s:setDebugDrawLength(9):getDebugDrawLength()", "9"},
        {"tolua.type(s:getVisibleSkinsRect())", "table"},
    });
}

// Nodes made by "new" skip their init: drawn, switched and read, they do nothing harmful.
TEST_F(SkeletonRows, NewNodesBeforeInit)
{
    // Both nodes go into the scene with debug drawing on, so that the frames below visit and draw
    // them. The bone added to s has no skins, and b is not under s, which is why s reports one
    // bone and no skins.
    run("b = ccs.BoneNode:new() s = ccs.SkeletonNode:new() scene:addChild(b) scene:addChild(s) "
        "b:setDebugDrawEnabled(true) s:setDebugDrawEnabled(true) b:addSkin(cc.Node:create(), true) "
        "s:addChild(ccs.BoneNode:new()) s:changeSkins('x') s:changeSkins({a = 'b'}) b:displaySkin('x', true)");
    frame();
    frame();
    // b still owns its skin but shows none: displaySkin('x', true) hides the skins that do not
    // match, and no skin of b is called x.
    check({{"#s:getAllSubBones()", "1"},
           {"#b:getSkins()", "1"},
           {"#b:getVisibleSkins()", "0"},
           {"#s:getAllSubSkins()", "0"},
           {"tolua.type(s:getBoneNode(''))", "ccs.BoneNode"}});
}

// The skeleton stands at 60,60. `arm` has no position of its own and stays there, while `leg` is
// moved by 40 to 100,60. Each has a red and a green 16 by 16 sprite centred on it, covering 52 to
// 68 across for the arm, and VisibleForFrame hides one of the two: the arm starts red, the leg
// green. `inner` is a skeleton nested under the arm, to be counted among the bones.
const char* const kSkeletonScene =
    "<GameFile><PropertyGroup Name=\"k\" Type=\"Node\" Version=\"3.10.0.0\"/><Content "
    "ctype=\"GameProjectContent\"><Content><Animation Duration=\"0\" Speed=\"1.0\"/>"
    "<ObjectData Name=\"root\" ctype=\"GameNodeObjectData\"><Children>"
    "<AbstractNodeData Name=\"skel\" Length=\"20\" ctype=\"SkeletonNodeObjectData\">"
    "<Position X=\"60.0\" Y=\"60.0\"/><Children>"
    "<AbstractNodeData Name=\"arm\" Length=\"10\" ctype=\"BoneNodeObjectData\"><Children>"
    "<AbstractNodeData Name=\"red\" ctype=\"SpriteObjectData\"><Size X=\"16\" Y=\"16\"/>"
    "<AnchorPoint ScaleX=\"0.5\" ScaleY=\"0.5\"/>"
    "<FileData Type=\"PlistSubImage\" Path=\"red.png\" Plist=\"sprite-sheets/sheet.plist\"/></AbstractNodeData>"
    "<AbstractNodeData Name=\"green\" VisibleForFrame=\"False\" ctype=\"SpriteObjectData\"><Size X=\"16\" Y=\"16\"/>"
    "<AnchorPoint ScaleX=\"0.5\" ScaleY=\"0.5\"/>"
    "<FileData Type=\"PlistSubImage\" Path=\"green.png\" Plist=\"sprite-sheets/sheet.plist\"/></AbstractNodeData>"
    "<AbstractNodeData Name=\"inner\" Length=\"5\" ctype=\"SkeletonNodeObjectData\"/>"
    "</Children></AbstractNodeData>"
    "<AbstractNodeData Name=\"leg\" Length=\"10\" ctype=\"BoneNodeObjectData\"><Position X=\"40.0\" Y=\"0.0\"/>"
    "<Children>"
    "<AbstractNodeData Name=\"red\" VisibleForFrame=\"False\" ctype=\"SpriteObjectData\"><Size X=\"16\" Y=\"16\"/>"
    "<AnchorPoint ScaleX=\"0.5\" ScaleY=\"0.5\"/>"
    "<FileData Type=\"PlistSubImage\" Path=\"red.png\" Plist=\"sprite-sheets/sheet.plist\"/></AbstractNodeData>"
    "<AbstractNodeData Name=\"green\" ctype=\"SpriteObjectData\"><Size X=\"16\" Y=\"16\"/>"
    "<AnchorPoint ScaleX=\"0.5\" ScaleY=\"0.5\"/>"
    "<FileData Type=\"PlistSubImage\" Path=\"green.png\" Plist=\"sprite-sheets/sheet.plist\"/></AbstractNodeData>"
    "</Children></AbstractNodeData>"
    "</Children></AbstractNodeData></Children></ObjectData></Content></Content></GameFile>";

// Converts the scene above, loads it through Lua and leaves its nodes in the globals skel, arm and
// leg. A test switches skins with run(), reads the names of the visible ones with the Lua function
// shown(), and reads the drawn result with look(), so that the node state and the picture are
// checked separately.
class SkeletonScene : public StudioFixture {
protected:
    void SetUp() override
    {
        StudioFixture::SetUp();
        // The sprites name their sheet by the relative path sprite-sheets/sheet.plist, which is
        // looked up in the fixtures folder, so this has to come before the scene is loaded.
        veved2d::FileUtils::getInstance()->addSearchPath(VEVED_TEST_FIXTURES, true);
        const std::string source = root->tmp.write("skeleton.csd", kSkeletonScene);
        const std::string path = root->tmp.path() + "/skeleton.csb";
        // A failure here leaves SetUp early, and the test body is then not run, so no test meets a
        // missing scene.
        ASSERT_EQ("", vevedstudio::CsbConverter::getInstance()->convertCsdToCsbFile(source, path));
        lua_pushstring(L, path.c_str());
        lua_setglobal(L, "path");
        // The Lua global `root` is the loaded node and has nothing to do with the C++ `root` used
        // above for the temporary folder. shown() joins the names of a bone's visible skins with
        // commas, in the order getVisibleSkins returns them, such as "red,green".
        run("root = cc.CSLoader:createNode(path) scene:addChild(root) skel = root:getChildByName('skel') "
            "arm = skel:getBoneNode('arm') leg = skel:getBoneNode('leg') "
            "function shown(bone) local t = {} for _, s in ipairs(bone:getVisibleSkins()) do "
            "t[#t + 1] = s:getName() end return table.concat(t, ',') end");
    }

    // The colour under each bone: 'r', 'g' or '-'.
    std::string look()
    {
        // Draws again before reading, so that a skin switched by the last run() is in the picture.
        frame();
        frame();
        std::string s;
        // These are the places of the two bones, 60 for the arm and 60 + 40 for the leg, so the
        // first letter is always the arm's.
        for (int x : {60, 100}) {
            const veved2d::Color4B c = pixel(x, 60);
            // A colour must be strong in one channel and weak in the other: 255,0,0 gives 'r',
            // while 128,128,0 or a dark background gives '-'. Blue is not looked at.
            s += c.r > 200 && c.g < 60 ? 'r' : c.g > 200 && c.r < 60 ? 'g' : '-';
        }
        return s;
    }
};

TEST_F(SkeletonScene, SkinsSwitchFromLua)
{
    // The state as loaded, before any switch. The totals follow from the scene: two skins on each
    // of two bones make 4, and arm, leg and the nested `inner` make 3 bones.
    check({{"tolua.type(skel)", "ccs.SkeletonNode"},
           {"tolua.type(arm)", "ccs.BoneNode"},
           {"arm:getRootSkeletonNode() == skel", "true"},
           {"shown(arm) .. ' ' .. shown(leg)", "red green"},
           {"#arm:getSkins()", "2"},
           {"#skel:getAllSubSkins()", "4"},
           {"#skel:getAllSubBones()", "3"},
           {"tolua.type(skel:getAllSubBonesMap().arm)", "ccs.BoneNode"},
           {"tolua.type(skel:getAllSubBonesMap().leg)", "ccs.BoneNode"},
           // the nested skeleton arrives under its own class
           {"#arm:getChildBones()", "1"},
           {"tolua.type(arm:getChildBones()[1])", "ccs.SkeletonNode"},
           {"arm:getChildBones()[1]:getName()", "inner"},
           {"#leg:getChildBones()", "0"}});
    EXPECT_EQ("rg", look());

    // The true hides the arm's other skins, so red goes as green comes. The leg is not touched and
    // stays green, hence "gg".
    run("arm:displaySkin('green', true)");
    check({{"shown(arm)", "green"}});
    EXPECT_EQ("gg", look());

    // A group maps bone names to skin names under one name, and changeSkins with a string applies
    // it to the bones listed, here both.
    run("skel:addSkinGroup('reds', {arm = 'red', leg = 'red'}) skel:changeSkins('reds')");
    check({{"shown(arm) .. ' ' .. shown(leg)", "red red"}});
    EXPECT_EQ("rr", look());

    // A table is applied directly, with no group. The arm is not in it and keeps the red it got
    // from the group, and the entry for `nobody`, which matches no bone, does no harm to the rest.
    run("skel:changeSkins({leg = 'green', nobody = 'red'})");
    check({{"shown(arm) .. ' ' .. shown(leg)", "red green"}});
    EXPECT_EQ("rg", look());

    // a skin node shown over its siblings, kept visible by both forms
    run("leg:displaySkin(leg:getSkins()[1], false)");
    // With false the green skin stays visible beside the red one. Both lie at the same place, so
    // the names show this where a single pixel could not.
    check({{"shown(leg)", "red,green"}});
}

} // namespace studiotest
