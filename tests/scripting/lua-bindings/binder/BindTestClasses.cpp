/*
 * Defines the out-of-line parts of the test classes and the tables that expose them to Lua. A row
 * ties a Lua name to one or more C++ callables and their argument types, a class table ties rows
 * to a class and its base, and a module table lists the classes to register. The methods leave
 * traces in plain fields such as tag, calls and lastAdd, so a test can tell which callable ran and
 * with what.
 */
#include "BindTestClasses.h"

#include "scripting/lua-engine/LuaEngine.h"

namespace bindtest {

using namespace veved2d::binder;

int Plain::alive = 0;

// Counts over the whole process and is not set back here, not even by Thing::reset, so a test has
// to compare it with an earlier reading.
int Thing::destroyed = 0;

Thing::~Thing()
{
    ++destroyed;
}

// The autorelease pool takes over the first reference, so whoever wants to keep the object must
// retain it.
Thing* Thing::create()
{
    auto* t = new Thing();
    t->autorelease();
    return t;
}

void Thing::assertNow()
{
    veved2d::LuaEngine::getInstance()->raiseAssert("tag must be set");
}

// An error in onFire, or a missing onFire, is swallowed: pcall catches it and lua_settop drops the
// message. The counters are touched after the script has run, so the caller must keep both objects
// alive across it.
void Thing::fire(Thing* with, bool fail)
{
    lua_State* L = veved2d::LuaEngine::getInstance()->getLuaStack()->getLuaState();
    const int top = lua_gettop(L);
    lua_getglobal(L, "onFire");
    lua_pcall(L, 0, 0, 0);
    lua_settop(L, top);
    ++calls;
    if (with)
        ++with->calls;
    // Thrown last, so both counters have already risen when the call fails.
    if (fail)
        throw std::runtime_error("fired and failed");
}

namespace {

// fire without an object argument: the call holds the receiver alone
void fireAlone(Thing* t, bool fail)
{
    t->fire(nullptr, fail);
}

// Called without an argument, removeAll cleans up; the form below passes on the caller's choice.
void removeAll(Thing* t)
{
    t->removeChild(nullptr, true);
}
void removeAllCleanup(Thing* t, bool cleanup)
{
    t->removeChild(nullptr, cleanup);
}
// One Atlas is made on the first call and returned from then on. Its type has a Lua name but no
// class table in either module.
Atlas* noAtlas(Thing*)
{
    static Atlas* atlas = [] {
        auto* a = new Atlas();
        return a;
    }();
    return atlas;
}
// Records in tag what arrived: 1 for an object, 2 for null.
void takeAtlas(Thing* t, Atlas* a)
{
    t->tag = a ? 1 : 2;
}
// Default for moveTo: called without a position, it puts the Thing at x 1, y 2.
veved2d::Vec2 origin()
{
    return {1, 2};
}
void setPositionOpt(Thing* t, const veved2d::Vec2& p)
{
    t->setPosition(p);
}

// Gives up a reference from within a bound call, which may destroy the receiver while the script
// still holds its handle.
void releaseThing(Thing* t)
{
    t->release();
}

using T = Thing;

// Several callables in one row are overloads of one Lua name. For add the third argument decides:
// (c, 3) leaves "z3" in lastAdd, (c, 3, 4) leaves "tag3,4" and (c, 3, 'a') leaves "name3,a". The
// method end is exposed as endToLua because end is a reserved word in Lua.
const Row kThingRows[] = {
    method<T, Member<&T::setTag, Int>>("setTag"),
    method<T, Member<&T::getTag>>("getTag"),
    method<T, Member<&T::setOpacity, UByte>>("setOpacity"),
    method<T, Member<&T::setVisible, Bool>>("setVisible"),
    method<T, Member<&T::setName, Str>>("setName"),
    method<T, Member<&T::getName>>("getName"),
    method<T, Member<&T::getNullText>>("getNullText"),
    method<T, Member<&T::setPositionXY, Float, Float>>("setPositionXY"),
    method<T, Member<&T::setPosition, Vec2T>>("setPosition"),
    method<T, Member<&T::getPosition>>("getPosition"),
    method<T, Member<&T::end>>("endToLua", "end"),
    method<T, Member<&T::_setZ, Int>>("_setZ"),
    method<T, Member<overload<void(T*, int)>(&T::add), Obj<T>, Int>,
           Member<overload<void(T*, int, int)>(&T::add), Obj<T>, Int, Int>,
           Member<overload<void(T*, int, const std::string&)>(&T::add), Obj<T>, Int, Str>>("add"),
    method<T, Member<&T::removeChild, Obj<T>, Opt<Bool, true>>>("removeChild"),
    method<T, Func<&removeAll>, Func<&removeAllCleanup, Bool>>("removeAll").expecting(1),
    method<T, Member<&T::adopt, NeedObj<T>>>("adopt"),
    method<T, Member<&T::setKids, Objs<T>>>("setKids"),
    method<T, Member<&T::getKids>>("getKids"),
    method<T, Member<&T::setNameAndKids, Str, Objs<T>>>("setNameAndKids"),
    method<T, Member<&T::setNameAndPosition, Str, Vec2T>>("setNameAndPosition"),
    method<T, Member<&T::getChild>>("getChild"),
    method<T, Member<&T::getSelf>>("getSelf"),
    method<T, Returning<veved2d::Ref, Member<&T::getChildAsRef>>>("getChildAsRef"),
    method<T, Member<&T::setCallback, Callback<std::function<void()>>>>("setCallback"),
    method<T, Member<&T::raw, VoidPtr>>("raw"),
    method<T, Func<&noAtlas>>("getAtlas"),
    method<T, Func<&takeAtlas, Obj<Atlas>>>("setAtlas"),
    method<T, Func<&setPositionOpt, Opt<Vec2T, &origin>>>("moveTo"),
    method<T, Member<&T::boom>>("boom"),
    method<T, Member<&T::assertNow>>("assertNow"),
    method<T, Member<&T::fire, Obj<T>, Opt<Bool, false>>>("fire"),
    method<T, Func<&fireAlone, Opt<Bool, false>>>("fireAlone"),
    method<T, Func<&releaseThing>>("release"),
    function<T, Static<&T::create>>("create"),
    function<T, Static<overload<int(int)>(&T::make), Int>,
             Static<overload<int(const std::string&, int)>(&T::make), Str, Int>>("make"),
    function<T, Static<&T::reset>>("reset"),
    constructor<T, New<>>(),
};

// The constructor's argument is optional, so a Plain made without one holds 0.
const Row kPlainRows[] = {
    constructor<Plain, New<Opt<Int, 0>>>(),
    method<Plain, Member<&Plain::get>>("get"),
    method<Plain, Field<&Plain::value>>("value"),
};

const ClassTable kThingClass = classTable<Thing>("", kThingRows);
const ClassTable kSubClass = classTable<Sub>("bt.Thing");
const ClassTable kOtherClass = classTable<Other>("");
const ClassTable kPlainClass = classTable<Plain>("", kPlainRows);

// The base bt.Thing stands before bt.Sub, which is derived from it.
const ClassTable* const kClasses[] = {&kThingClass, &kSubClass, &kOtherClass, &kPlainClass};

// createInstance makes a Thing, not a Widget, and hands it back as a Ref.
const Row kWidgetRows[] = {
    method<Widget, Member<&Thing::setTag, Int>>("setTag"),
    function<Widget, Returning<veved2d::Ref, Static<&Thing::create>>>("createInstance"),
};
const ClassTable kWidgetClass = classTable<Widget>("bt.Thing", kWidgetRows);
const ClassTable* const kUiClasses[] = {&kWidgetClass};

} // namespace

// The last number is the length of the class list and must change with it.
const ModuleTable kModule = {"bt", "lua_veved2er_", kClasses, 4};
const ModuleTable kUiModule = {"btui", "lua_veved2er_ui_", kUiClasses, 1};

} // namespace bindtest
