#include "BindTestClasses.h"

#include "scripting/lua-bindings/binder/BinderTolua.h"
#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"
#include "scripting/lua-engine/LuaCallHold.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "support/LuaTestHost.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <climits>
#include <string>
#include <vector>

namespace bindtest {

class Binder : public testsupport::LuaTestHost {
protected:
    void SetUp() override
    {
        LuaTestHost::SetUp();
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        veved2d::binder::registerModule(L, kModule);
        veved2d::binder::registerModule(L, kUiModule);
        lua_pop(L, 1);
        thing = Thing::create();
        other = Thing::create();
        pushGlobal("t", thing);
        pushGlobal("c", other);
    }

    void pushGlobal(const char* name, veved2d::Ref* object)
    {
        luaconv_push_object(L, "bt.Thing", object);
        lua_setglobal(L, name);
    }

    // Runs the statements; "ok" or the error message.
    std::string call(const std::string& code)
    {
        const int top = lua_gettop(L);
        std::string result = "ok";
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0)
            result = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<non-string error>";
        lua_settop(L, top);
        return result;
    }

    Thing* thing = nullptr;
    Thing* other = nullptr;
};

TEST_F(Binder, DerivedErrorTexts)
{
    struct Case {
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        // single form: count, then conversion
        {"t:setTag()", "bt.Thing:setTag has wrong number of arguments: 0, was expecting 1 \n"},
        {"t:getTag(1)", "bt.Thing:getTag has wrong number of arguments: 1, was expecting 0 \n"},
        {"t:setTag('x')", "invalid arguments in function 'lua_veved2er_Thing_setTag'"},
        // renamed row: the engine operation's name in both texts
        {"t:endToLua(1)", "bt.Thing:end has wrong number of arguments: 1, was expecting 0 \n"},
        // underscore method: doubled underscore in the C name
        {"t:_setZ({})", "invalid arguments in function 'lua_veved2er_Thing__setZ'"},
        // constructors
        {"bt.Thing:new(1)", "bt.Thing:Thing has wrong number of arguments: 1, was expecting 0 \n"},
        {"bt.Plain:new(1, 2)", "bt.Plain:Plain has wrong number of arguments: 2, was expecting 0 \n"},
        // static functions: one form, several forms, dot call
        {"bt.Thing:create(1)", "bt.Thing:create has wrong number of arguments: 1, was expecting 0\n "},
        {"bt.Thing.create()", "bt.Thing:create has wrong number of arguments: -1, was expecting 0\n "},
        {"bt.Thing:make('a', 'b')", "bt.Thing:make has wrong number of arguments: 2, was expecting 2"},
        {"bt.Thing:make()", "bt.Thing:make has wrong number of arguments: 0, was expecting 2"},
        // overloads: a wrong type gives the count text, last form's count
        {"t:add(c, 'x')", "bt.Thing:add has wrong number of arguments: 2, was expecting 3 \n"},
        {"t:add(c, 1, {})", "bt.Thing:add has wrong number of arguments: 3, was expecting 3 \n"},
        // trailing default: required count; conversion failure
        {"t:removeChild()", "bt.Thing:removeChild has wrong number of arguments: 0, was expecting 1 \n"},
        {"t:removeChild(c, 1)", "invalid arguments in function 'lua_veved2er_Thing_removeChild'"},
        // declared expected count
        {"t:removeAll(1, 2)", "bt.Thing:removeAll has wrong number of arguments: 2, was expecting 1 \n"},
        // untyped pointer never converts
        {"t:raw(nil)", "invalid arguments in function 'lua_veved2er_Thing_raw'"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.message, call(k.code)) << k.code;
}

TEST_F(Binder, SecondModuleWithItsOwnPrefixAndAForeignBase)
{
    auto* widget = new Widget();
    widget->autorelease();
    luaconv_push_object(L, "btui.Widget", widget);
    lua_setglobal(L, "w");
    EXPECT_EQ("invalid arguments in function 'lua_veved2er_ui_Widget_setTag'", call("w:setTag('x')"));
    EXPECT_EQ("btui.Widget:setTag has wrong number of arguments: 0, was expecting 1 \n", call("w:setTag()"));
    // the base's methods through the chain; a base object is no receiver
    EXPECT_EQ("ok", call("w:setName('n'):setTag(3)"));
    EXPECT_EQ(3, widget->tag);
    EXPECT_EQ("invalid 'self' in function 'lua_veved2er_ui_Widget_setTag'", call("btui.Widget.setTag(t, 1)"));
    // declared as Ref: the Lua class comes from the dynamic type
    EXPECT_EQ("bt.Thing", eval("tolua.type(btui.Widget:createInstance())"));
}

TEST_F(Binder, ReceiverRefusedBeforeAnythingElse)
{
    const std::string refused = "invalid 'self' in function 'lua_veved2er_Thing_setTag'";
    EXPECT_EQ(refused, call("bt.Thing.setTag(nil, 1)"));
    EXPECT_EQ(refused, call("bt.Thing.setTag(5, 1)"));
    EXPECT_EQ(refused, call("bt.Thing.setTag({}, 1)"));
    // also when the count is wrong, and for an unrelated class
    EXPECT_EQ(refused, call("bt.Thing.setTag(nil)"));
    auto* stranger = new Other();
    stranger->autorelease();
    luaconv_push_object(L, "bt.Other", stranger);
    lua_setglobal(L, "o");
    EXPECT_EQ(refused, call("bt.Thing.setTag(o, 1)"));
    // a userdata whose object is gone
    auto* gone = new Thing();
    luaconv_push_object(L, "bt.Thing", gone);
    lua_setglobal(L, "g");
    gone->release();
    EXPECT_EQ(refused, call("g:setTag(1)"));
    EXPECT_EQ(0, thing->calls);

    // a derived class's object and a table holding one in ".c_instance"
    auto* sub = new Sub();
    sub->autorelease();
    luaconv_push_object(L, "bt.Thing", sub);
    lua_setglobal(L, "s");
    EXPECT_EQ("ok", call("s:setTag(4); s:setTag(5)"));
    EXPECT_EQ(5, sub->tag);
    EXPECT_EQ("ok", call("local w = {['.c_instance'] = t}; bt.Thing.setTag(w, 6)"));
    EXPECT_EQ(6, thing->tag);
}

// A Thing whose C++ class no Lua class is mapped to: pushed under any name.
class Unmapped : public Thing {};

// More derived classes than a binding remembers, in turn as receivers and
// as object arguments: each is still accepted, strangers still refused.
TEST_F(Binder, ManyDerivedClassesInTurn)
{
    constexpr int kClasses = veved2d::binder::detail::kAcceptedDerivedClasses + 8;
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    luaclass_open_module(L, "bt");
    std::vector<std::string> names;
    for (int i = 0; i < kClasses; ++i) {
        names.push_back("Derived" + std::to_string(i));
        luaclass_declare(L, names.back().c_str(), ("bt." + names.back()).c_str(), "bt.Thing", nullptr);
    }
    luaclass_close(L);
    lua_newtable(L);
    std::vector<Thing*> objects;
    for (int i = 0; i < kClasses; ++i) {
        Thing* o = new Unmapped();
        o->autorelease();
        objects.push_back(o);
        toluafixPushRefObject(L, static_cast<int>(o->_ID), &o->_luaID, o, ("bt." + names[i]).c_str());
        lua_rawseti(L, -2, i + 1);
    }
    lua_setglobal(L, "d");
    lua_pop(L, 1);
    EXPECT_EQ("bt.Derived3", eval("tolua.type(d[4])"));

    ASSERT_EQ("ok", call("for round = 1, 3 do for i = 1, #d do d[i]:setTag(round * 100 + i) t:adopt(d[i]) "
                         "assert(t:getChild() == d[i]) end end"));
    for (int i = 0; i < kClasses; ++i)
        EXPECT_EQ(300 + i + 1, objects[i]->tag);
    auto* stranger = new Other();
    stranger->autorelease();
    luaconv_push_object(L, "bt.Other", stranger);
    lua_setglobal(L, "o");
    EXPECT_EQ("invalid 'self' in function 'lua_veved2er_Thing_setTag'", call("bt.Thing.setTag(o, 1)"));
    EXPECT_EQ("invalid arguments in function 'lua_veved2er_Thing_adopt'", call("t:adopt(o)"));
}

// Receivers' metatables are remembered per C++ class: what a state made
// the binder remember ends when that state closes, and the states left go
// on checking their receivers.
TEST_F(Binder, RememberedReceiversEndWithTheirState)
{
    namespace detail = veved2d::binder::detail;
    const std::string refused = "invalid 'self' in function 'lua_veved2er_Thing_setTag'";
    ASSERT_EQ("ok", call("t:setTag(1); t:setTag(2)"));
    // a dead object of a class remembered is refused
    auto* gone = new Thing();
    luaconv_push_object(L, "bt.Thing", gone);
    lua_setglobal(L, "g");
    gone->release();
    EXPECT_EQ(refused, call("g:setTag(1)"));

    lua_State* second = luaL_newstate();
    tolua_open(second);
    toluafixOpen(second);
    lua_pushvalue(second, LUA_GLOBALSINDEX);
    veved2d::binder::registerModule(second, kModule);
    lua_pop(second, 1);
    Thing* there = Thing::create();
    luaconv_push_object(second, "bt.Thing", there);
    lua_setglobal(second, "x");
    ASSERT_EQ(0, luaL_dostring(second, "x:setTag(5); x:setTag(6)"));
    EXPECT_EQ(6, there->tag);
    lua_close(second);
    EXPECT_NE(detail::receiverEpoch, detail::receiverCache<Thing>.epoch);

    EXPECT_EQ("ok", call("t:setTag(7)"));
    EXPECT_EQ(7, thing->tag);
    auto* stranger = new Other();
    stranger->autorelease();
    luaconv_push_object(L, "bt.Other", stranger);
    lua_setglobal(L, "o");
    EXPECT_EQ(refused, call("bt.Thing.setTag(o, 1)"));
    EXPECT_EQ(refused, call("g:setTag(1)"));
}

TEST_F(Binder, ArgumentConversions)
{
    struct Case {
        const char* code;
        int tag;
    };
    const Case tags[] = {
        {"t:setTag('7')", 7},
        {"t:setTag(-3.9)", -3},
        // past int's range (and NaN): refused, the tag kept
        {"t:setTag(4294967295)", -3},
        {"t:setTag(2147483648)", -3},
        {"t:setTag(0/0)", -3},
        {"t:setTag(-2147483648)", INT_MIN},
    };
    for (const Case& k : tags) {
        ASSERT_EQ("ok", call(k.code)) << k.code;
        EXPECT_EQ(k.tag, thing->tag) << k.code;
    }
    EXPECT_EQ("ok", call("t:setOpacity(300)"));
    EXPECT_EQ(44, thing->opacity);
    EXPECT_EQ("ok", call("t:setVisible(nil)"));
    EXPECT_FALSE(thing->visible);
    EXPECT_EQ("invalid arguments in function 'lua_veved2er_Thing_setVisible'", call("t:setVisible(1)"));
    EXPECT_EQ("ok", call("t:setName(12)"));
    EXPECT_EQ("12", thing->name);
    EXPECT_EQ("ok", call("t:setName(nil)"));
    EXPECT_EQ("", thing->name);
    EXPECT_EQ("ok", call("t:setPosition({x = 5})"));
    EXPECT_EQ(5, thing->x);
    EXPECT_EQ(0, thing->y);
    EXPECT_EQ("ok", call("t:setPosition({x = '5', y = true})"));
    EXPECT_EQ(5, thing->x);
    EXPECT_EQ(0, thing->y);
    EXPECT_EQ("ok", call("t:setPositionXY(1.5, '2')"));
    EXPECT_EQ(1.5f, thing->x);
    EXPECT_EQ(2.0f, thing->y);
    // a callback counts but is never read: the engine gets an empty one
    EXPECT_EQ("ok", call("t:setCallback(42)"));
    EXPECT_FALSE(thing->callback);
}

TEST_F(Binder, DefaultsAndTrialOrder)
{
    EXPECT_EQ("ok", call("t:removeChild(c)"));
    EXPECT_TRUE(thing->cleaned);
    EXPECT_EQ(other, thing->child);
    EXPECT_EQ("ok", call("t:removeChild(nil, false)"));
    EXPECT_FALSE(thing->cleaned);
    EXPECT_EQ(nullptr, thing->child);
    EXPECT_EQ("ok", call("t:moveTo()"));
    EXPECT_EQ(1, thing->x);
    EXPECT_EQ(2, thing->y);

    // ties go to the earlier form: a numeric string is an integer tag
    struct Case {
        const char* code;
        const char* chosen;
    };
    const Case forms[] = {
        {"t:add(c, '3')", "z3"},
        {"t:add(c, 1, 5)", "tag1,5"},
        {"t:add(c, 1, '5')", "tag1,5"},
        {"t:add(c, 1, 'x')", "name1,x"},
    };
    for (const Case& k : forms) {
        ASSERT_EQ("ok", call(k.code)) << k.code;
        EXPECT_EQ(k.chosen, thing->lastAdd) << k.code;
    }
    EXPECT_EQ("ok", call("assert(bt.Thing:make(1) == 1 and bt.Thing:make('a', 1) == 2)"));
    EXPECT_EQ("ok", call("t:removeAll(false)"));
    EXPECT_FALSE(thing->cleaned);
}

TEST_F(Binder, Results)
{
    // void: slot 1 comes back, so calls chain; a class function gives its class
    EXPECT_EQ("ok", call("assert(t:setTag(7):setVisible(false) == t)"));
    EXPECT_EQ("ok", call("assert(bt.Thing:reset() == bt.Thing)"));
    EXPECT_EQ(7, thing->tag);
    EXPECT_EQ("7", eval("t:getTag()"));
    // strings keep zero bytes; a null text is nil
    thing->name = std::string("a\0b", 3);
    EXPECT_EQ("3", eval("#t:getName()"));
    EXPECT_EQ("nil", eval("t:getNullText()"));
    // a value result is a new table every time
    EXPECT_EQ("ok", call("local p = t:getPosition(); p.x = 99; assert(t:getPosition().x ~= 99); "
                         "assert(t:getPosition() ~= t:getPosition())"));
    // null object -> nil; same object -> same userdata; dynamic class
    EXPECT_EQ("nil", eval("t:getChild()"));
    EXPECT_EQ("true", eval("t:getSelf() == t"));
    // fields a script stores on an object stay with that object
    EXPECT_EQ("ok", call("t.extra = 5; assert(t:getSelf().extra == 5 and c.extra == nil)"));
    auto* sub = new Sub();
    auto* hidden = new Hidden();
    thing->child = sub;
    EXPECT_EQ("bt.Sub", eval("tolua.type(t:getChild())"));
    EXPECT_EQ("true", eval("t:getChild() == t:getChild()"));
    thing->child = hidden;
    EXPECT_EQ("bt.Thing", eval("tolua.type(t:getChild())"));
    // a name no registrar declared pushes nil, not the receiver
    EXPECT_EQ("nil", eval("t:getAtlas()"));
    // vector: unregistered and null elements leave no hole
    thing->kids.pushBack(sub);
    thing->kids.pushBack(hidden);
    thing->kids.pushBack(other);
    EXPECT_EQ("2", eval("#t:getKids()"));
    EXPECT_EQ("true", eval("t:getKids()[2] == c"));
    thing->kids.clear();
    thing->child = nullptr;
    sub->release();
    hidden->release();
}

TEST_F(Binder, ObjectArguments)
{
    auto* stranger = new Other();
    stranger->autorelease();
    luaconv_push_object(L, "bt.Other", stranger);
    lua_setglobal(L, "o");
    auto* sub = new Sub();
    sub->autorelease();
    luaconv_push_object(L, "bt.Thing", sub);
    lua_setglobal(L, "s");

    EXPECT_EQ("invalid arguments in function 'lua_veved2er_Thing_removeChild'", call("t:removeChild(o)"));
    EXPECT_EQ("invalid arguments in function 'lua_veved2er_Thing_removeChild'", call("t:removeChild(1)"));
    EXPECT_EQ("ok", call("t:removeChild(s); t:removeChild(s)"));
    EXPECT_EQ(sub, thing->child);
    // a derived class once accepted does not let an unrelated one in
    EXPECT_EQ("invalid arguments in function 'lua_veved2er_Thing_removeChild'", call("t:removeChild(o)"));
    EXPECT_EQ("ok", call("t:removeChild({['.c_instance'] = c})"));
    EXPECT_EQ(other, thing->child);
    // missing slot fails (not nil): covered by the count; nil passes null
    EXPECT_EQ("ok", call("t:removeChild(nil)"));
    EXPECT_EQ(nullptr, thing->child);

    // "needs an object": nil converts but the engine is not called
    const int calls = thing->calls;
    EXPECT_EQ("ok", call("assert(t:adopt(nil) == t)"));
    EXPECT_EQ(calls, thing->calls);
    EXPECT_EQ("ok", call("t:adopt(c)"));
    EXPECT_EQ(other, thing->child);

    // a declared-by-no-registrar class: only nil passes
    EXPECT_EQ("ok", call("t:setAtlas(nil)"));
    EXPECT_EQ(2, thing->tag);
    EXPECT_EQ("invalid arguments in function 'lua_veved2er_Thing_setAtlas'", call("t:setAtlas(c)"));

    // vectors skip non-objects and objects of an unrelated class
    EXPECT_EQ("ok", call("t:setKids({c, 1, 'x', o, s, {}})"));
    ASSERT_EQ(2, thing->kids.size());
    EXPECT_EQ(other, thing->kids.at(0));
    EXPECT_EQ(sub, thing->kids.at(1));
    EXPECT_EQ("invalid arguments in function 'lua_veved2er_Thing_setKids'", call("t:setKids(nil)"));
    thing->kids.clear();
}

// The script's handler lets go of the receiver or an object argument while
// the engine method runs, which then uses them: they go only once the call
// has returned (or failed), and no count is left changed.
TEST_F(Binder, ACallKeepsItsObjectsThroughItsHandler)
{
    struct Case {
        const char* code;
        const char* result;
    };
    const Case cases[] = {
        {"v:fire(nil)", "ok"},
        {"t:fire(v)", "ok"},
        {"v:fire(v, true)", "fired and failed"},
        {"v:fireAlone()", "ok"},
        {"v:fireAlone(true)", "fired and failed"},
        {"bt.Thing.fire({['.c_instance'] = v}, v)", "ok"},
    };
    ASSERT_EQ(0, run("function onFire() v:release() v = nil collectgarbage() collectgarbage() end"));
    for (const Case& k : cases) {
        pushGlobal("v", new Thing());
        const int destroyed = Thing::destroyed;
        EXPECT_EQ(k.result, call(k.code)) << k.code;
        EXPECT_EQ(destroyed + 1, Thing::destroyed) << k.code;
    }

    ASSERT_EQ(0, run("function onFire() seen = bt.Thing.getTag(t) end"));
    const unsigned int refs = thing->getReferenceCount();
    const int calls = thing->calls;
    EXPECT_EQ("ok", call("t:fire(t)"));
    EXPECT_EQ(calls + 2, thing->calls);
    EXPECT_EQ(refs, thing->getReferenceCount());
    EXPECT_EQ(0, veved2d::binder::heldByCalls(thing));
}

TEST_F(Binder, ConstructorsAndCollectors)
{
    EXPECT_EQ("bt.Thing", eval("tolua.type(bt.Thing:new())"));
    EXPECT_EQ("true", eval("bt.Thing:new():getTag() == 0"));
    const int before = Plain::alive;
    EXPECT_EQ("ok", call("local p = bt.Plain:new(5); assert(p:get() == 5 and p:value() == 5); p = nil"));
    EXPECT_EQ("ok", call("collectgarbage('collect'); collectgarbage('collect')"));
    EXPECT_EQ(before, Plain::alive);
    EXPECT_EQ("invalid arguments in function 'lua_veved2er_Plain_constructor'", call("bt.Plain:new({})"));
}

TEST_F(Binder, EngineFailuresRaiseAfterTheCall)
{
    EXPECT_EQ("engine said no", call("t:boom()"));
    EXPECT_EQ("ASSERT FAILED ON LUA EXECUTE: tag must be set",
              [&] {
                  run("__r = 'ok'; local ok, e = pcall(function() t:assertNow() end); if not ok then __r = e end");
                  return eval("__r");
              }());
    // nothing left pending for the next call
    EXPECT_EQ("ok", call("t:setTag(1)"));
}

// The failing calls below hold a string, a retaining vector, and a table
// argument whose __index raises: the sanitizer build checks that nothing
// leaks and that the object's count is back where it was.
TEST_F(Binder, FailingCallsLeakNothing)
{
    const unsigned int refs = other->getReferenceCount();
    EXPECT_EQ("invalid arguments in function 'lua_veved2er_Thing_setNameAndKids'",
              call("t:setNameAndKids(string.rep('long name ', 20), 5)"));
    EXPECT_EQ("invalid arguments in function 'lua_veved2er_Thing_setNameAndKids'",
              call("t:setNameAndKids({}, {c, c, c})"));
    EXPECT_EQ(refs, other->getReferenceCount());

    // ({nil, 2} has length 2: reading element 1 runs __index)
    const char* raising = "setmetatable({nil, 2}, {__index = function() error('index raised', 0) end})";
    EXPECT_EQ("index raised", call(std::string("t:setNameAndPosition(string.rep('long name ', 20), ") + raising + ")"));
    EXPECT_EQ("index raised", call(std::string("t:setNameAndKids(string.rep('long name ', 20), ") + raising + ")"));
    EXPECT_EQ(refs, other->getReferenceCount());
    EXPECT_EQ("", thing->name);

    // a metatable that does not raise reads through __index
    EXPECT_EQ("ok", call("t:setNameAndPosition('n', setmetatable({}, {__index = function(_, k) return k == 'x' and 3 or 4 end}))"));
    EXPECT_EQ(3, thing->x);
    EXPECT_EQ(4, thing->y);
}


// ---- the hold of the functions written by hand ----
// In each of the three styles (a function of a luaL_Reg table, a
// binder::written row, a tolua-style body), the receiver and the object
// arguments the readers return outlive a handler that lets go of them
// during the call, and are released when the function returns or before
// its error is raised.

namespace {

// receiver:fireByHand(with)
int fireByHand(lua_State* L)
{
    Thing* self = veved2d::luaManualSelf<Thing>(L, "bt.Thing");
    if (!self)
        return veved2d::luaerr_invalid_self(L, "fireByHand");
    Thing* with = veved2d::luaManualObjectAt<Thing>(L, 2);
    self->fire(with, false);
    return 0;
}

// receiver:callThrough(f): calls f unprotected, then uses the receiver
int callThrough(lua_State* L)
{
    Thing* self = veved2d::luaManualSelf<Thing>(L, "bt.Thing");
    if (!self)
        return veved2d::luaerr_invalid_self(L, "callThrough");
    lua_pushvalue(L, 2);
    lua_call(L, 0, 0);
    ++self->calls;
    return 0;
}

// receiver:fireWritten(with, fail): the engine's exception raised after the body
int fireWrittenBody(lua_State* L, veved2d::LuaErrorRecord& err)
{
    Thing* self = veved2d::luaManualSelf<Thing>(L, "bt.Thing");
    if (!self) {
        err.set(veved2d::LuaErrorText::InvalidSelf, "fireWritten");
        return 0;
    }
    Thing* with = nullptr;
    if (!veved2d::luaManualToObject<Thing>(L, 2, "bt.Thing", &with)) {
        err.set(veved2d::LuaErrorText::InvalidArguments, "fireWritten");
        return 0;
    }
    self->fire(with, lua_toboolean(L, 3) != 0);
    return 0;
}

// receiver:fireTolua(with)
int fireToluaBody(lua_State* L, veved2d::LuaErrorRecord& err)
{
    namespace tolua = veved2d::tolua;
    if (!tolua::check(L, err, "fireTolua", {tolua::object("bt.Thing"), tolua::object("bt.Thing")}))
        return 0;
    Thing* self = tolua::self<Thing>(L, err, "fireTolua");
    if (!self)
        return 0;
    self->fire(static_cast<Thing*>(veved2d::luaManualObject(L, 2)), false);
    return 0;
}

const veved2d::binder::Row kWrittenRows[] = {
    veved2d::binder::written("fireWritten", veved2d::luaerr_guarded<fireWrittenBody>),
};
const veved2d::binder::ClassTable kWrittenClass = veved2d::binder::classTable<Thing>("", kWrittenRows);

} // namespace

class CallHold : public Binder {
protected:
    void SetUp() override
    {
        Binder::SetUp();
        luaclass_extend(L, "bt.Thing", "fireByHand", fireByHand);
        luaclass_extend(L, "bt.Thing", "callThrough", callThrough);
        luaclass_extend(L, "bt.Thing", "fireTolua", veved2d::tolua::entry<fireToluaBody>);
        veved2d::binder::extendClass(L, kModule, kWrittenClass);
    }
    void push(const char* name, veved2d::Ref* object) { pushGlobal(name, object); }
};

TEST_F(CallHold, AHandWrittenCallKeepsItsObjectsThroughItsHandler)
{
    const struct {
        const char* code;
        const char* result;
    } cases[] = {
        {"v:fireByHand(v)", "ok"},
        {"t:fireByHand(v)", "ok"},
        {"v:fireByHand(nil)", "ok"},
        {"bt.Thing.fireByHand({['.c_instance'] = v}, v)", "ok"},
        {"v:fireWritten(v)", "ok"},
        {"t:fireWritten(v)", "ok"},
        {"v:fireWritten(v, true)", "fired and failed"},
        {"v:fireTolua(v)", "ok"},
        {"t:fireTolua(v)", "ok"},
    };
    ASSERT_EQ(0, run("function onFire() v:release() v = nil collectgarbage() collectgarbage() end"));
    for (const auto& c : cases) {
        push("v", new Thing());
        const int destroyed = Thing::destroyed;
        EXPECT_EQ(c.result, call(c.code)) << c.code;
        // gone once the call has returned, or before its error was raised
        EXPECT_EQ(destroyed + 1, Thing::destroyed) << c.code;
        EXPECT_EQ(0, veved2d::luahold_held_count()) << c.code;
    }
    // the receiver's count as scripts and the engine read it is unchanged
    ASSERT_EQ(0, run("function onFire() end"));
    const unsigned int refs = thing->getReferenceCount();
    for (const char* code : {"t:fireByHand(t)", "t:fireWritten(t)", "t:fireTolua(t)"}) {
        EXPECT_EQ("ok", call(code)) << code;
        EXPECT_EQ(refs, thing->getReferenceCount()) << code;
        EXPECT_EQ(0u, thing->getCallHolds()) << code;
    }
}

// A Lua error that leaves a hand-written call without its return (a
// script's error inside it) ends its hold at the latest when the next
// call enters at its depth.
TEST_F(CallHold, AnErrorThatJumpsOverTheCallEndsItsHold)
{
    push("v", new Thing());
    const int destroyed = Thing::destroyed;
    EXPECT_NE(std::string::npos,
              call("v:callThrough(function() v:release() v = nil collectgarbage() error('handler failed') end)")
                  .find("handler failed"));
    EXPECT_EQ("ok", call("t:fireByHand(nil)"));
    EXPECT_EQ(destroyed + 1, Thing::destroyed);
    EXPECT_EQ(0, veved2d::luahold_held_count());
    // and the call that returns keeps it to the end
    push("v", new Thing());
    EXPECT_EQ("ok", call("v:callThrough(function() v:release() v = nil collectgarbage() end)"));
    EXPECT_EQ(destroyed + 2, Thing::destroyed);
}

// The readers hold nothing outside a call from Lua.
TEST_F(CallHold, NothingIsHeldOutsideACall)
{
    lua_getglobal(L, "t");
    EXPECT_EQ(thing, veved2d::luaManualSelf<Thing>(L, "bt.Thing"));
    lua_pop(L, 1);
    EXPECT_EQ(0u, thing->getCallHolds());
    EXPECT_EQ(0, veved2d::luahold_held_count());
}

} // namespace bindtest
