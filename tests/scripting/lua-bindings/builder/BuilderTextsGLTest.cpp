// The texts and results of the builder rows and the proxy, what nil and
// foreign values do in slots the engine would take unchecked, and where
// setCallback stores its handler.

#include "BuilderFixture.h"

#include "engine/editor-support/builder/CCBReader.h"
#include "engine/extensions/GUI/ControlButton.h"
#include "engine/scene2d/nodes/Layer.h"
#include "engine/scene2d/menus/Menu.h"
#include "engine/scene2d/menus/MenuItem.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/particles/ParticleSystemQuad.h"
#include "engine/scene2d/text/Label.h"
#include "engine/ui/widget/Scale9Sprite.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"

#include <gtest/gtest.h>

namespace buildertest {

using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::staticCount;
using HandlerType = veved2d::ScriptHandlerMgr::HandlerType;

// Pins down the exact error texts and return values of the reader, the animation manager and the
// proxy as a script sees them. The helpers build the expected count messages, whose wording
// differs between groups of functions, and the tables of Lua expressions are run against them.
// Rows within a table share one object and run in order, so a row can read what an earlier one
// set. The last two tests go below the Lua surface, checking the type name given for each kind of
// node and the handler manager's entries after setCallback.
std::string newlineCount(const std::string& context, int argc, int expected)
{
    return testsupport::countText(context, argc, expected, "\n");
}
// Builds the proxy's own count message, where blanks is the gap before "has" and differs between
// functions. For create with one argument it gives "cc.CCBProxy:create function of CCBProxy has
// wrong number of arguments: 1, was expecting 0" and a line break inside the error marks.
std::string proxyCount(const std::string& context, int argc, int expected, const char* blanks)
{
    return "<error: " + context + " function of CCBProxy" + blanks + "has wrong number of arguments: "
           + std::to_string(argc) + ", was expecting " + std::to_string(expected) + "\n>";
}
// This form has a second blank after the colon of "error:" and does not mention the class
// separately. The proxy's getNodeTypeName and setCallback use it.
std::string leadingBlankCount(const std::string& context, int argc, int expected)
{
    return "<error:  " + context + " has wrong number of arguments: " + std::to_string(argc) + ", was expecting "
           + std::to_string(expected) + "\n>";
}

using BuilderTexts = BuilderFixture;

// Covers the constructor, the setters, the keyframe readers and load. A wrong count, a foreign
// value and a wrong self each have their own text, except that the constructor answers a foreign
// value with its count message.
TEST_F(BuilderTexts, ReaderRows)
{
    run("r = cc.CCBReader:new()");
    // The counts leave out self, so r:load() reports 0. Where select('#') is used, it tells a call
    // that returns nothing from one that returns nil: load with a table as its path gives 0
    // results, while a missing file gives 1. The constructor takes up to four nils, but rejects a
    // nil followed by a number.
    check({
        {"cc.CCBReader:new(1, 2, 3, 4, 5)", methodCount("cc.CCBReader:CCBReader", 5, 0)},
        {"cc.CCBReader:new(io.stdout)", methodCount("cc.CCBReader:CCBReader", 1, 0)},
        {"cc.CCBReader:new(nil, 1)", methodCount("cc.CCBReader:CCBReader", 2, 0)},
        {"tolua.type(cc.CCBReader:new(r))", "cc.CCBReader"},
        {"tolua.type(cc.CCBReader:new(nil))", "cc.CCBReader"},
        {"tolua.type(cc.CCBReader:new(nil, nil, nil, nil))", "cc.CCBReader"},
        {"r:setActionManager('x')", invalidArgs("vevedbuilder_CCBReader_setAnimationManager")},
        {"r:setActionManager()", methodCount("cc.CCBReader:setAnimationManager", 0, 1)},
        {"r:getActionManager(1)", methodCount("cc.CCBReader:getAnimationManager", 1, 0)},
        {"r:setActionManager(nil) == r and tolua.type(r:getActionManager())", "cc.CCBAnimationManager"},
        {"cc.CCBReader:setResolutionScale(2) == cc.CCBReader", "true"},
        {"cc.CCBReader:setResolutionScale()", staticCount("cc.CCBReader:setResolutionScale", 0, 1)},
        {"r:readCallbackKeyframesForSeq(nil)", "false"},
        {"r:readSoundKeyframesForSeq(io.stdout)", invalidArgs("vevedbuilder_CCBReader_readSoundKeyframesForSeq")},
        {"'[' .. r:readUTF8() .. ']'", "[]"},
        {"r:setCCBRootPath(5):getCCBRootPath()", "5"},
        {"#r:getOwnerCallbackNames() + #r:getAnimationManagersForNodes()", "0"},
        {"r:load()", newlineCount("cc.CCBReader:load", 0, 1)},
        {"r:load(1, 2, 3, 4)", newlineCount("cc.CCBReader:load", 4, 1)},
        {"select('#', r:load({}))", "0"},
        {"select('#', r:load('a', nil, 5))", "0"},
        {"r:load('a', io.stdout)", invalidArgs("vevedbuilder_CCBReader_load")},
        {"select('#', r:load('missing'))", "1"},
        {"cc.CCBReader.load(cc.Node:create(), 'a')", "<error: invalid 'self' in function 'load'>"},
    });
    // The scale is static, so the value set through the Lua class is visible here without a
    // reader. It has to go back to 1 or later tests would load their documents at double scale.
    EXPECT_FLOAT_EQ(2.0f, vevedbuilder::CCBReader::getResolutionScale());
    vevedbuilder::CCBReader::setResolutionScale(1.0f);
}

// Works on a manager that has never been given a document, so lookups must cope with no sequences,
// no root node and no running animation.
TEST_F(BuilderTexts, AnimationManagerRows)
{
    run("m = cc.CCBAnimationManager:new()");
    // Invalid-argument texts carry the binding function's name, which is this prefix followed by
    // the method name.
    const std::string c = "vevedbuilder_CCBAnimationManager_";
    // The two size rows belong together: the first sets a width of 3, and getContainerSize(nil)
    // then returns that root container size. A sequence list made of foreign values is accepted,
    // but leaves the manager with none. An unknown sequence name gives the id -1, and running it
    // does nothing but return the manager.
    check({
        {"m:getRunningSequenceName()", "nil"},
        {"m:runAnimationsForSequenceIdTweenDuration(1, 'x')", invalidArgs(c + "runAnimationsForSequenceIdTweenDuration")},
        {"m:runAnimationsForSequenceNamed()", methodCount("cc.CCBAnimationManager:runAnimationsForSequenceNamed", 0, 1)},
        {"m:runAnimationsForSequenceNamed('none') == m", "true"},
        {"#m:getSequences()", "0"},
        {"m:setSequences('x')", invalidArgs(c + "setSequences")},
        {"m:setSequences({io.stdout, 1, m}) == m and #m:getSequences()", "0"},
        {"m:actionForCallbackChannel(nil)", "nil"},
        {"m:actionForSoundChannel(io.stdout)", invalidArgs(c + "actionForSoundChannel")},
        {"m:setRootContainerSize({width = 3}):getRootContainerSize().width", "3"},
        {"m:getContainerSize(nil).width", "3"},
        {"m:getSequenceId('none')", "-1"},
        {"m:setBaseValue({1, 2}, nil, 'p') == m", "true"},
        {"m:addDocumentCallbackName('a'):getDocumentCallbackNames()[1]", "a"},
        {"m:init()", "true"},
        {"m:setCallFuncForLuaCallbackNamed(1)",
         newlineCount("cc.CCBAnimationManager:setCallFuncForLuaCallbackNamed", 1, 1)},
        {"m:setCallFuncForLuaCallbackNamed('x', 'n')", invalidArgs(c + "setCallFuncForLuaCallbackNamed")},
        {"m:setCallFuncForLuaCallbackNamed(cc.Node:create(), 'n')", invalidArgs(c + "setCallFuncForLuaCallbackNamed")},
        {"select('#', m:setCallFuncForLuaCallbackNamed(cc.CallFunc:create(function() end), nil))", "0"},
        {"cc.CCBAnimationManager.setCallFuncForLuaCallbackNamed(proxy, nil, 'n')",
         "<error: invalid 'self' in function 'setCallFuncForLuaCallbackNamed'>"},
    });
}

// Covers the proxy's functions. Its count texts come in two shapes, and the one for
// readCCBFromFile names cc.CCBReader although the function is called on the proxy.
TEST_F(BuilderTexts, ProxyTexts)
{
    const std::string c = "vevedbuilder_CCBProxy_";
    // The Director rows pass a real engine object of the wrong class, which must be refused just
    // like the file handle from io.stdout. A nil is treated more mildly: a nil reader or node
    // yields nil, and setCallback on nil returns nothing at all. In the last four rows self is nil
    // or a node that is not a proxy, and that must be caught although the proxy is itself a layer.
    check({
        {"cc.CCBProxy:create(1)", proxyCount("cc.CCBProxy:create", 1, 0, " ")},
        {"proxy:createCCBReader(1)", proxyCount("cc.CCBProxy:createCCBReader", 1, 0, "  ")},
        {"tolua.type(proxy:createCCBReader())", "cc.CCBReader"},
        {"proxy:readCCBFromFile('a')", proxyCount("cc.CCBReader:readCCBFromFile", 1, 2, "  ")},
        {"proxy:readCCBFromFile('a', nil, true, 1)", proxyCount("cc.CCBReader:readCCBFromFile", 4, 2, "  ")},
        {"proxy:readCCBFromFile('a', io.stdout)", invalidArgs(c + "readCCBFromFile")},
        {"proxy:readCCBFromFile('a', cc.Director:getInstance())", invalidArgs(c + "readCCBFromFile")},
        {"proxy:readCCBFromFile('', proxy:createCCBReader())", "nil"},
        {"proxy:readCCBFromFile({}, proxy:createCCBReader())", "nil"},
        {"proxy:readCCBFromFile('a', nil)", "nil"},
        {"proxy:getNodeTypeName()", leadingBlankCount("cc.CCBProxy:getNodeTypeName", 0, 1)},
        {"proxy:getNodeTypeName(nil)", "nil"},
        {"proxy:getNodeTypeName(proxy)", "cc.Layer"},
        {"proxy:getNodeTypeName(cc.Director:getInstance())", invalidArgs(c + "getNodeTypeName")},
        {"proxy:setCallback(cc.Node:create())", leadingBlankCount("cc.CCBProxy:setCallback", 1, 2)},
        {"proxy:setCallback(1, 2, 3, 4)", leadingBlankCount("cc.CCBProxy:setCallback", 4, 2)},
        {"proxy:setCallback(io.stdout, print)", invalidArgs(c + "setCallback")},
        {"select('#', proxy:setCallback(nil, print))", "0"},
        {"cc.CCBProxy.createCCBReader(cc.Node:create())", "<error: invalid 'self' in function 'createCCBReader'>"},
        {"cc.CCBProxy.readCCBFromFile(nil, 'a', nil)", "<error: invalid 'self' in function 'readCCBFromFile'>"},
        {"cc.CCBProxy.getNodeTypeName(cc.Node:create(), nil)", "<error: invalid 'self' in function 'getNodeTypeName'>"},
        {"cc.CCBProxy.setCallback(cc.Layer:create(), nil, print)", "<error: invalid 'self' in function 'setCallback'>"},
    });
}

// An atlas-font item without its atlas (its constructor is protected).
class AtlasItem : public veved2d::MenuItemAtlasFont {};

// Checks the name the proxy reports for each supported node class, and "No Support" for a plain
// node. Derived classes must not be reported as their base: a LayerGradient is also a LayerColor,
// yet has to give cc.LayerGradient.
TEST_F(BuilderTexts, NodeTypeNames)
{
    using namespace veved2d;
    auto* label = Label::create();
    auto* sprite = Sprite::create();
    // The test's own subclass is expected under the name of its engine base, so the proxy has to
    // recognise derived objects as well as exact types.
    auto* atlas = new AtlasItem();
    // Unlike the create functions, plain new leaves the reference with the caller, so it is handed
    // to the pool here.
    atlas->autorelease();
    const std::vector<std::pair<Ref*, const char*>> nodes = {
        {label, "cc.Label"},
        {ui::Scale9Sprite::create(), "ccui.Scale9Sprite"},
        {sprite, "cc.Sprite"},
        {extension::ControlButton::create(), "cc.ControlButton"},
        {LayerGradient::create(), "cc.LayerGradient"},
        {LayerColor::create(), "cc.LayerColor"},
        {Menu::create(), "cc.Menu"},
        {atlas, "cc.MenuItemAtlasFont"},
        {MenuItemFont::create("x"), "cc.MenuItemFont"},
        {MenuItemLabel::create(Label::create()), "cc.MenuItemLabel"},
        {MenuItemImage::create(), "cc.MenuItemImage"},
        {MenuItemToggle::create(), "cc.MenuItemToggle"},
        {MenuItemSprite::create(Sprite::create(), Sprite::create()), "cc.MenuItemSprite"},
        {MenuItem::create(), "cc.MenuItem"},
        {Layer::create(), "cc.Layer"},
        {ParticleSystemQuad::create(), "cc.ParticleSystemQuad"},
        {Node::create(), "No Support"},
    };
    for (const auto& n : nodes) {
        // A node that failed to be created stops the test here, with its expected name in the
        // message, before a null could be pushed to Lua.
        ASSERT_NE(nullptr, n.first) << n.second;
        luaconv_push_object(L, "cc.Node", n.first);
        lua_setglobal(L, "n");
        EXPECT_EQ(n.second, eval("proxy:getNodeTypeName(n)")) << n.second;
    }
}

// Follows setCallback into the handler manager. A control button gets one handler for each event
// bit in the mask and a menu item gets one for its tap, while other nodes keep nothing and must
// not use up a function id.
TEST_F(BuilderTexts, SetCallbackStoresWhereTheNodeTakesIt)
{
    using namespace veved2d;
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::getInstance();
    // No frame runs in this test, so these raw pointers stay valid to its end without a retain.
    auto* button = extension::ControlButton::create();
    auto* item = MenuItemImage::create();
    auto* plain = Node::create();
    auto* sprite = Sprite::create();
    global("button", button);
    global("item", item);
    global("plain", plain);
    global("sprite", sprite);
    // Turns a number into a handler kind, so the button's kinds can be checked by their distance
    // from the first one.
    auto kind = [](int k) { return static_cast<HandlerType>(k); };

    ASSERT_NO_FATAL_FAILURE(run("proxy:setCallback(button, function() end, 3)"));
    // The mask 3 has its two lowest bits set. The lowest is stored as kind 7 and the next as kind
    // 8, while kind 9, belonging to bit 4, must stay at 0.
    const int id = handlers->getScriptHandler(button, kind(7));
    EXPECT_NE(0, id);
    EXPECT_TRUE(handlerAlive(id));
    // Each kind keeps an id of its own.
    const int second = handlers->getScriptHandler(button, kind(8));
    EXPECT_NE(0, second);
    EXPECT_NE(id, second);
    EXPECT_TRUE(handlerAlive(second));
    EXPECT_EQ(0, handlers->getScriptHandler(button, kind(9)));

    ASSERT_NO_FATAL_FAILURE(run("proxy:setCallback(item, function() end)"));
    // The item's handler is the last one stored, so its id is the mark against which the calls
    // below are measured.
    const int itemId = handlers->getScriptHandler(item, HandlerType::MENU_ITEM_TAP);
    EXPECT_NE(0, itemId);

    // nothing stored, and no id given to the function
    ASSERT_NO_FATAL_FAILURE(run("proxy:setCallback(plain, function() end, 511)"
                                " proxy:setCallback(sprite, function() end)"
                                " proxy:setCallback(button, function() end, 512)"
                                " proxy:setCallback(button, function() end, 0)"));
    // Registers a throwaway function to see which id comes next. Ids count upwards, so itemId + 1
    // proves that none of the four calls above took one: 511 on a plain node, a sprite without a
    // mask, and the button with 512 or 0, neither of which holds one of the nine lowest bits.
    lua_pushcfunction(L, [](lua_State*) { return 0; });
    const int after = toluafixRegisterFunction(L, -1);
    // Registering leaves the function on the stack, so it is popped here to keep the stack level
    // for the rest of the test.
    lua_pop(L, 1);
    EXPECT_EQ(after, itemId + 1) << "ids were used up by nodes that keep nothing";
    // The probe is removed again so that it does not stay registered in the Lua state.
    toluafixUnregisterFunction(L, after);
    // The calls with 512 and 0 must also leave the button's earlier handler in place and not clear
    // or replace it.
    EXPECT_EQ(id, handlers->getScriptHandler(button, kind(7)));
    EXPECT_EQ(0, handlers->getScriptHandler(plain, kind(7)));
}

} // namespace buildertest
