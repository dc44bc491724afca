/*
 * Exercises the Lua functions of cc.Node by running short chunks and comparing their results, or
 * their error messages, as text. The CcNode fixture adds two Lua helpers to the host it derives
 * from, and tests with many variants list them as Case rows that go through valueOf or errorOf.
 * Objects made in C++ enter Lua as globals through setGlobal, and globals are also what carries
 * state from one chunk to the next, since valueOf empties the stack. Along the way the tests fix
 * argument forms, number conversions, object identity and the lifetime of nodes shared by both
 * sides.
 */
#include "support/ManualBindingsHost.h"

#include "engine/physics/physics2d/PhysicsBody.h"
#include "engine/scene2d/nodes/Component.h"
#include "engine/scene2d/nodes/Layer.h"
#include "engine/scene2d/actions/CompositeActions.h"

#include <gtest/gtest.h>

#include <string>

namespace ccnode_test {

using veved2d::Node;

// A node class with no Lua class of its own.
class UnboundNode : public Node {
public:
    // The new object is left to the autorelease pool, so it lasts past the next clearing of the
    // pool only if someone retains it or adds it to a parent.
    static UnboundNode* create()
    {
        auto* n = new UnboundNode();
        n->autorelease();
        return n;
    }
};

class CcNode : public manualtest::ManualBindingsHost {
protected:
    // The base goes first, because run needs the Lua state it sets up. The chunk then defines two
    // globals: fresh returns a new parent and child, and desc writes a node as tag, local z order
    // and name, so "7,2," means tag 7, order 2 and an empty name.
    void SetUp() override
    {
        ManualBindingsHost::SetUp();
        ASSERT_EQ(0, run("function fresh() local p, c = cc.Node:create(), cc.Node:create() return p, c end\n"
                         "function desc(n) return n:getTag() .. ',' .. n:getLocalZOrder() .. ',' .. n:getName() end"));
    }
};

// The expected text is compared character by character, so for errors even the blank and the line
// break at the end of a message count.
struct Case {
    const char* code;     // a chunk that returns the value
    const char* expected; // its tostring, or the error text
};

// Runs a chunk and returns its single result as text. Compile errors and runtime errors leave
// their message on top of the stack alike, so one branch serves both. Numbers pass lua_isstring
// too, while nil, booleans and tables give "<not a string>"; this is why the callers wrap their
// code in tostring.
std::string valueOf(lua_State* L, const std::string& chunk)
{
    std::string result;
    if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0)
        result = std::string("<error: ") + lua_tostring(L, -1) + ">";
    else
        result = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<not a string>";
    // Empties the whole stack, not just the result, so nothing a caller has left there survives.
    // The text has been copied by then.
    lua_settop(L, 0);
    return result;
}

// The third argument decides between tag and name: 7 and '7' both become the tag, 'x' becomes the
// name, and nil sets an empty name, which replaces 'old'. With two arguments the second is the z
// order, where '3' works as a number. If the count fits but a type does not, the error is still
// the one about the count, hence texts such as "3, was expecting 3". Adding nil returns the parent
// and adds nothing.
TEST_F(CcNode, AddChildPicksItsFormByCountThenType)
{
    const Case cases[] = {
        {"local p, c = fresh() p:addChild(c, 2, 7) return desc(p:getChildByTag(7))", "7,2,"},
        {"local p, c = fresh() p:addChild(c, 2, '7') return desc(p:getChildByTag(7))", "7,2,"},
        {"local p, c = fresh() p:addChild(c, 2, 'x') return desc(p:getChildByName('x'))", "-1,2,x"},
        {"local p, c = fresh() c:setName('old') p:addChild(c, 2, nil) return desc(p:getChildren()[1])", "-1,2,"},
        {"local p, c = fresh() p:addChild(c, '3') return desc(p:getChildren()[1])", "-1,3,"},
        {"local p, c = fresh() c:setLocalZOrder(5) p:addChild(c) return desc(p:getChildren()[1])", "-1,5,"},
        {"local p = fresh() return tostring(p:addChild(nil) == p) .. p:getChildrenCount()", "true0"},
        {"local p, c = fresh() p:addChild(c, 1, {}) return 1",
         "<error: cc.Node:addChild has wrong number of arguments: 3, was expecting 3 \n>"},
        {"local p, c = fresh() p:addChild(c, 'x') return 1",
         "<error: cc.Node:addChild has wrong number of arguments: 2, was expecting 3 \n>"},
        {"local p, c = fresh() p:addChild(c, 1, 2, 3) return 1",
         "<error: cc.Node:addChild has wrong number of arguments: 4, was expecting 3 \n>"},
    };
    // The case becomes the body of a function called inside tostring, so a code may hold several
    // statements and a nil result still compares as text.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, valueOf(L, std::string("return tostring((function() ") + c.code + " end)())"))
            << c.code;
}

// Two-digit results are the parent's child count followed by the child's running actions: "01"
// means removed without cleanup, "00" removed with it. Leaving out the flag cleans up.
TEST_F(CcNode, RemovalFormsAndTheirCleanup)
{
    // a child's running action shows whether the removal cleaned it up
    const std::string withAction = "local p, c = fresh() last = c p:addChild(c) c:runAction(action) ";
    // The tag -1 in the third case is what a new node has, so the child is found without setting
    // one. The last three cases show two kinds of refusal: removeChild names the C function for a
    // flag that is not boolean, while removeAllChildren and removeFromParent report the argument
    // count.
    const Case cases[] = {
        {"p:removeChild(c, false) return c:getNumberOfRunningActions()", "1"},
        {"p:removeChild(c) return c:getNumberOfRunningActions()", "0"},
        {"p:removeChildByTag(-1, false) return p:getChildrenCount() .. c:getNumberOfRunningActions()", "01"},
        {"c:setName('n') p:removeChildByName('n') return p:getChildrenCount() .. c:getNumberOfRunningActions()", "00"},
        {"p:removeAllChildren(false) return p:getChildrenCount() .. c:getNumberOfRunningActions()", "01"},
        {"p:removeAllChildren() return p:getChildrenCount() .. c:getNumberOfRunningActions()", "00"},
        {"c:removeFromParent(false) return tostring(c:getParent()) .. c:getNumberOfRunningActions()", "nil1"},
        {"return tostring(c:removeFromParent() == c) .. c:getNumberOfRunningActions()", "true0"},
        {"p:removeChild(c, 1)", "<error: invalid arguments in function 'lua_veved2er_Node_removeChild'>"},
        {"p:removeAllChildren('x')",
         "<error: cc.Node:removeAllChildren has wrong number of arguments: 1, was expecting 0 \n>"},
        {"c:removeFromParent(1, 2)",
         "<error: cc.Node:removeFromParent has wrong number of arguments: 2, was expecting 0 \n>"},
    };
    for (const Case& c : cases) {
        // A new action for each case, so none meets one that already ran on an earlier child. Its
        // ten seconds keep it from finishing by itself, which would look like a cleanup. The
        // common prefix stores the child in last before the case's own code runs, so the actions
        // can be stopped even after a case that ends in an error.
        setGlobal("action", veved2d::DelayTime::create(10.0f), "cc.DelayTime");
        EXPECT_EQ(c.expected, valueOf(L, "return tostring((function() " + withAction + c.code + " end)())")) << c.code;
        // a detached child with a running action would hold the action manager
        ASSERT_EQ(0, run("last:stopAllActions() last = nil"));
    }
}

// Each converter seen through a setter and its getter.
TEST_F(CcNode, ConversionRulesThroughRealSetters)
{
    // Opacity and colour parts keep the low 8 bits: 300 is 256 + 44 and reads back as 44, 511
    // gives 255, and -1 gives 255 as well. The camera mask keeps 16 bits, so 65537 becomes 1. The
    // tag is not wrapped, as the two refused values show, and -3.9 loses its fraction towards
    // zero. In tables, a field that is missing or not a number counts as 0, whereas a direct
    // argument of the wrong type is an error.
    const Case cases[] = {
        {"n:setTag('7') return n:getTag()", "7"},
        // past int's range: refused, the tag kept
        {"n:setTag(4) n:setTag(4294967295) return n:getTag()", "4"},
        {"n:setTag(4) n:setTag(2147483648) return n:getTag()", "4"},
        {"n:setTag(-3.9) return n:getTag()", "-3"},
        {"n:setOpacity(300) return n:getOpacity()", "44"},
        {"n:setOpacity(511) return n:getOpacity()", "255"},
        {"n:setOpacity(-1) return n:getOpacity()", "255"},
        {"n:setCameraMask(65537) return n:getCameraMask()", "1"},
        {"n:setName(12) return n:getName()", "12"},
        {"n:setName('a') n:setName(nil) return '[' .. n:getName() .. ']'", "[]"},
        {"n:setVisible(nil) return n:isVisible()", "false"},
        {"n:setPosition({x = 5}) return n:getPositionX() .. ',' .. n:getPositionY()", "5,0"},
        {"n:setPosition({x = '5', y = true}) return n:getPositionX() .. ',' .. n:getPositionY()", "5,0"},
        {"n:setPosition(1, 2) local a = n:getPositionX() .. n:getPositionY() "
         "n:setPosition({x = 1, y = 2}) return a .. '=' .. n:getPositionX() .. n:getPositionY()",
         "12=12"},
        {"n:setScale(2) return n:getScaleX() .. ',' .. n:getScaleY()", "2,2"},
        {"n:setScale(2, 3) return n:getScaleX() .. ',' .. n:getScaleY()", "2,3"},
        {"n:setColor({r = 256 + 7, g = -1, b = 'x'}) local c = n:getColor() return c.r .. ',' .. c.g .. ',' .. c.b",
         "7,255,0"},
        {"n:setTag('x')", "<error: invalid arguments in function 'lua_veved2er_Node_setTag'>"},
        {"n:setVisible(1)", "<error: invalid arguments in function 'lua_veved2er_Node_setVisible'>"},
        {"n:_setLocalZOrder({})", "<error: invalid arguments in function 'lua_veved2er_Node__setLocalZOrder'>"},
        {"n:setCameraMask(1, 'x')", "<error: invalid arguments in function 'lua_veved2er_Node_setCameraMask'>"},
        {"n:setPosition('a', 'b')", "<error: cc.Node:setPosition has wrong number of arguments: 2, was expecting 1 \n>"},
    };
    // Every case starts with a new node, so a value set in one cannot explain the result of
    // another.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected,
                  valueOf(L, std::string("return tostring((function() local n = cc.Node:create() ") + c.code + " end)())"))
            << c.code;
}

TEST_F(CcNode, ErrorFamiliesNameTheContextAndTheCFunction)
{
    // Message endings differ by kind and are part of the expectation: the static create and
    // getAttachedNodeCount end in a line break and a blank, the others that report a count in a
    // blank and a line break. A count of -1 comes from calling create with a dot, because the
    // class that a colon would pass is missing and is still subtracted. The constructor reports
    // itself as cc.Node:Node although the script calls new.
    const Case cases[] = {
        {"cc.Node:create():setTag()", "cc.Node:setTag has wrong number of arguments: 0, was expecting 1 \n"},
        {"cc.Node:create():getTag(1)", "cc.Node:getTag has wrong number of arguments: 1, was expecting 0 \n"},
        {"cc.Node.create()", "cc.Node:create has wrong number of arguments: -1, was expecting 0\n "},
        {"cc.Node:getAttachedNodeCount(1)",
         "cc.Node:getAttachedNodeCount has wrong number of arguments: 1, was expecting 0\n "},
        {"cc.Node:new(1)", "cc.Node:Node has wrong number of arguments: 1, was expecting 0 \n"},
        {"cc.Node:create():removeChild()", "cc.Node:removeChild has wrong number of arguments: 0, was expecting 1 \n"},
        {"cc.Node:create():draw(nil, {}, 1)", "cc.Node:draw has wrong number of arguments: 3, was expecting 3 \n"},
        {"cc.Node:create():getNodeToParentTransform(1)",
         "cc.Node:getNodeToParentTransform has wrong number of arguments: 1, was expecting 0 \n"},
        {"cc.Node:create():removeComponent({})",
         "cc.Node:removeComponent has wrong number of arguments: 1, was expecting 1 \n"},
        {"cc.Node:create():setPhysicsBody(cc.Node:create())",
         "invalid arguments in function 'lua_veved2er_Node_setPhysicsBody'"},
        {"cc.Node:create():setParent(cc.Scheduler:new())", "invalid arguments in function 'lua_veved2er_Node_setParent'"},
        {"cc.Node.getTag(5)", "invalid 'self' in function 'lua_veved2er_Node_getTag'"},
        {"cc.Node.getTag(cc.Scheduler:new())", "invalid 'self' in function 'lua_veved2er_Node_getTag'"},
        {"cc.Node.getTag()", "invalid 'self' in function 'lua_veved2er_Node_getTag'"},
    };
    // Here the bare message is compared, without the "<error: ...>" frame that valueOf puts around
    // it.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, errorOf(c.code)) << c.code;
}

// Follows objects through getters declared to return a Node, to see which Lua class they arrive
// with and whether the same object compares equal each time.
TEST_F(CcNode, SelfChainingIdentityAndDynamicClasses)
{
    Node* parent = Node::create();
    Node* unbound = UnboundNode::create();
    // The children get the tags 1, 2 and 3: a plain node, the one without a Lua class, and a
    // Layer. The unbound one stands in the middle on purpose, because only there could leaving it
    // out produce a gap in the list.
    parent->addChild(Node::create(), 0, 1);
    parent->addChild(unbound, 1, 2);
    parent->addChild(veved2d::Layer::create(), 2, 3);
    setGlobal("parent", parent, "cc.Node");

    // A setter returns its own object, which allows the chain, and the result equals the global
    // that was pushed from C++.
    EXPECT_EQ("true", eval("parent:setTag(7):setVisible(false) == parent"));
    EXPECT_EQ("7false", eval("parent:getTag() .. tostring(parent:isVisible())"));
    // The parent is fetched over two different children and must still be one value in Lua.
    EXPECT_EQ("true", eval("parent:getChildByTag(1):getParent() == parent:getChildByTag(3):getParent()"));
    // The class follows the actual object and not the declared return type.
    EXPECT_EQ("cc.Layer", eval("tolua.type(parent:getChildByTag(3))"));
    EXPECT_EQ("cc.Node", eval("tolua.type(parent:getChildByTag(2))")) << "no class of its own: the declared one";
    // the unbound child leaves no hole
    EXPECT_EQ("2 cc.Node cc.Layer",
              eval("(function() local t = parent:getChildren() return #t .. ' ' .. tolua.type(t[1]) .. ' ' .. "
                   "tolua.type(t[2]) end)()"));
    // Without children the result is an empty table and not nil, so a script can take its length
    // or loop over it directly.
    EXPECT_EQ("0", eval("#cc.Node:create():getChildren()"));
    EXPECT_EQ("nil", eval("cc.Node:create():getParent()"));
    EXPECT_EQ("cc.Node", eval("tolua.type(cc.Node:create())"));
}

TEST_F(CcNode, ValueResultsAreFreshTables)
{
    // Changes the returned tables and not the node. If a getter handed out a shared table, the 9s
    // would appear in the next reads.
    ASSERT_EQ(0, run("n = cc.Node:create() n:setPosition3D({x = 1, y = 2, z = 3}) n:setColor({r = 1, g = 2, b = 3})\n"
                     "a = n:getPosition3D() a.x = 9 c = n:getColor() c.r = 9 t = n:getNodeToParentTransform() "
                     "t[1] = 9"));
    // The node is moved but neither scaled nor rotated, so the first entry of its transform is 1,
    // just like the x and r set above.
    EXPECT_EQ("1 1 1", eval("n:getPosition3D().x .. ' ' .. n:getColor().r .. ' ' .. n:getNodeToParentTransform()[1]"));
    // Tables compare by identity, so two calls with equal contents are still different values.
    EXPECT_EQ("false", eval("n:getAnchorPoint() == n:getAnchorPoint()"));
    EXPECT_EQ("16", eval("#n:getNodeToWorldTransform()"));
    // Nothing has given the node a size, so the box is its position with width and height 0.
    EXPECT_EQ("1,2,0,0", eval("(function() local r = n:getBoundingBox() return r.x .. ',' .. r.y .. ',' .. r.width "
                              ".. ',' .. r.height end)()"));
}

// Counters set from C++ show whether a callback is still there after the Lua setter has run.
TEST_F(CcNode, CallbackSettersClearTheCallback)
{
    int calls = 0;
    Node* n = Node::create();
    n->setOnEnterCallback([&] { ++calls; });
    n->setOnExitCallback([&] { ++calls; });
    n->setonEnterTransitionDidFinishCallback([&] { ++calls; });
    n->setonExitTransitionDidStartCallback([&] { ++calls; });
    setGlobal("n", n, "cc.Node");
    for (const char* setter : {"setOnEnterCallback", "setOnExitCallback", "setonEnterTransitionDidFinishCallback",
                               "setonExitTransitionDidStartCallback"}) {
        // The function passed from Lua raises an error if it is ever called, so it would be
        // noticed if the setter stored it instead of dropping it.
        EXPECT_EQ("true", eval(std::string("n:") + setter + "(function() error('never') end) == n")) << setter;
    }
    EXPECT_EQ("true", eval("n:setOnEnterCallback(5) == n")) << "the argument is never read";
    EXPECT_EQ("cc.Node:setOnExitCallback has wrong number of arguments: 0, was expecting 1 \n",
              errorOf("n:setOnExitCallback()"));
    // Fires all four callbacks in the order of entering and leaving, and ends with onExit so that
    // the node does not stay entered. The count of 0 shows that the C++ callbacks are gone too.
    n->onEnter();
    n->onEnterTransitionDidFinish();
    n->onExitTransitionDidStart();
    n->onExit();
    EXPECT_EQ(0, calls);
}

TEST_F(CcNode, NewObjectsGoAtTheEndOfTheFrameUnlessKept)
{
    // Three kinds of ownership: lost has only the reference the pool will drop, kept has an extra
    // one from retain, and child is also held by its parent.
    ASSERT_EQ(0, run("lost = cc.Node:new() kept = cc.Node:new() kept:retain() "
                     "child = cc.Node:new() kept:addChild(child)"));
    // Before the pool is cleared the new object is fully usable, even without a retain.
    EXPECT_EQ("true", eval("lost:init()"));
    // Clearing the pool by hand plays the end of a frame.
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    // The global still exists, but its object is gone, and the binding reports that as an invalid
    // self instead of reaching into freed memory.
    EXPECT_EQ("invalid 'self' in function 'lua_veved2er_Node_getTag'", errorOf("lost:getTag()"));
    EXPECT_EQ("-1 1", eval("kept:getTag() .. ' ' .. kept:getChildrenCount()"));
    EXPECT_EQ("1", eval("child:getReferenceCount()")) << "its parent keeps it";
    // Gives back the last reference, so kept is destroyed inside this call. The comparison only
    // involves the Lua values and does not need the object any more.
    EXPECT_EQ("true", eval("kept:release() == kept"));
    // The child had only its parent to hold it, so it went together with kept.
    EXPECT_EQ("invalid 'self' in function 'lua_veved2er_Node_getTag'", errorOf("child:getTag()"));
}

// nil where the engine needs an object changes nothing.
TEST_F(CcNode, NilObjectsChangeNothing)
{
    // Globals, so that all cases work on the same pair. The child has z order 4, which the first
    // case reads back.
    ASSERT_EQ(0, run("n = cc.Node:create() c = cc.Node:create() n:addChild(c, 4)"));
    // The form "call == n and value" yields the value only if the call returned the node, and
    // false otherwise, so one text checks both. Because n is shared, the child count in the last
    // case also confirms that none of the calls before it removed the child.
    const Case cases[] = {
        {"return n:reorderChild(nil, 9) == n and c:getLocalZOrder()", "4"},
        {"return n:stopAction(nil) == n", "true"},
        {"return n:runAction(nil)", "nil"},
        {"return n:addComponent(nil)", "false"},
        {"return n:removeComponent(nil)", "false"},
        {"local p = n:convertTouchToNodeSpace(nil) return p.x .. ',' .. p.y", "0,0"},
        {"local p = n:convertTouchToNodeSpaceAR(nil) return p.x .. ',' .. p.y", "0,0"},
        {"local m = {} for i = 1, 16 do m[i] = 0 end return n:visit(nil, m, 1) == n and n:draw(nil, m, 1) == n",
         "true"},
        {"return n:setPhysicsBody(nil) == n and n:getPhysicsBody()", "nil"},
        {"n:setParent(nil) return n:getParent()", "nil"},
        {"local s = n:getScheduler() return n:setScheduler(nil) == n and n:getScheduler() == s", "true"},
        {"local m = n:getActionManager() return n:setActionManager(nil) == n and n:getActionManager() == m", "true"},
        {"local d = n:getEventDispatcher() return n:setEventDispatcher(nil) == n and n:getEventDispatcher() == d",
         "true"},
        {"return n:getChildrenCount()", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, valueOf(L, std::string("return tostring((function() ") + c.code + " end)())"))
            << c.code;
}

TEST_F(CcNode, ComponentsByObjectOrName)
{
    // The two components get different names because the tests look them up and remove them by
    // name.
    auto* a = veved2d::Component::create();
    a->setName("a");
    auto* b = veved2d::Component::create();
    b->setName("b");
    setGlobal("a", a, "cc.Component");
    setGlobal("b", b, "cc.Component");
    ASSERT_EQ(0, run("n = cc.Node:create()"));
    EXPECT_EQ("truetrue", eval("tostring(n:addComponent(a)) .. tostring(n:addComponent(b))"));
    EXPECT_EQ("true", eval("n:getComponent('a') == a"));
    // The operands run from left to right: the first call removes the component, the second finds
    // nothing and answers false without an error.
    EXPECT_EQ("truefalse", eval("tostring(n:removeComponent('a')) .. tostring(n:removeComponent('a'))"));
    EXPECT_EQ("true", eval("n:removeComponent(b)"));
    EXPECT_EQ("nil", eval("n:getComponent('b')"));
    // The component removed above can be added again, and here it goes with the call that removes
    // all of them.
    EXPECT_EQ("true", eval("n:addComponent(a) and n:removeAllComponents() == n and n:getComponent('a') == nil"));

    // a body set from C++ is seen and taken off from Lua
    Node* holder = Node::create();
    holder->setPhysicsBody(veved2d::PhysicsBody::create());
    setGlobal("holder", holder, "cc.Node");
    EXPECT_EQ("cc.PhysicsBody", eval("tolua.type(holder:getPhysicsBody())"));
    EXPECT_EQ("true", eval("holder:setPhysicsBody(nil) == holder"));
    // Asked on the C++ side, so that the removal is seen in the node itself and not only in what
    // Lua returns.
    EXPECT_EQ(nullptr, holder->getPhysicsBody());
}

} // namespace ccnode_test
