/*
 * Registers old-style Lua names: the CCPoint, CCRect and CCSize constructors, the CCArray and
 * CCString classes and four kmGL globals. It also replaces tolua.cast and puts argument checks in
 * front of other tolua functions. A class function runs inside entry, checks its Lua arguments,
 * fetches the receiver, makes the C++ call and pushes the result, while a failed check leaves its
 * report in the error record and returns nothing. Bad indexes and nil objects in array changes are
 * logged and ignored. Registration has two entry points, one for classes and globals and one that
 * reworks an existing tolua table.
 */
#include "scripting/lua-bindings/modules/deprecated/DeprecatedManual.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/legacy/DeprecatedMatrix.h"
#include "engine/base/Log.h"
#include "engine/base/deprecated/__Array.h"
#include "engine/base/deprecated/__String.h"
#include "scripting/lua-bindings/binder/BinderTolua.h"
#include "scripting/lua-bindings/modules/cc/text/LegacyLabels.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaCallHold.h"

#include <cstring>
#include <type_traits>

namespace veved2d {

namespace lua_deprecated {

using namespace tolua;

// The same names are used to register the classes, to check arguments and to push objects, so the
// three uses cannot drift apart.
constexpr const char kArrayType[] = "CCArray";
constexpr const char kStringType[] = "CCString";
constexpr const char kRefType[] = "cc.Ref";

// ---- CCPoint, CCRect, CCSize: plain tables ----

template <int N, void (*PushValues)(lua_State*, const float*)>
int valueNewBody(lua_State* L, LuaErrorRecord& err, const char* type)
{
    // Collects the outcome of the first, probing pass and is then dropped. A mismatch there is no
    // error yet, because the call may still be the form without numbers.
    tolua_Error e;
    // Tries the full form first: the class table in slot 1, N numbers from slot 2 and nothing
    // after them. CCPoint:new(3, 4) has its numbers in slots 2 and 3 and needs slot 4 empty.
    bool full = tolua_isusertable(L, 1, type, 0, &e) != 0;
    for (int i = 0; full && i < N; ++i)
        full = tolua_isnumber(L, i + 2, 0, &e) != 0;
    if (full && tolua_isnoobj(L, N + 2, &e)) {
        float v[N];
        for (int i = 0; i < N; ++i)
            v[i] = toFloat(L, i + 2);
        PushValues(L, v);
        return 1;
    }
    // Only this second check writes to the error record, so a call that fits neither form is
    // reported against the form without numbers.
    if (!check(L, err, "new", {classTable(type)}))
        return 0;
    // The form without numbers gives a value with all N parts 0.
    const float zero[N] = {};
    PushValues(L, zero);
    return 1;
}

// These three share one signature so that valueNewBody can take them as a template argument; each
// reads exactly as many floats as the N it is paired with below.
void pushPoint(lua_State* L, const float* v) { luaconv_push_vec2(L, Vec2(v[0], v[1])); }
void pushRect(lua_State* L, const float* v) { luaconv_push_rect(L, Rect(v[0], v[1], v[2], v[3])); }
void pushSize(lua_State* L, const float* v) { luaconv_push_size(L, Size(v[0], v[1])); }

// The number given here must match the push function: two values for a point or a size, four for a
// rectangle.
int pointNew(lua_State* L, LuaErrorRecord& err) { return valueNewBody<2, pushPoint>(L, err, "CCPoint"); }
int rectNew(lua_State* L, LuaErrorRecord& err) { return valueNewBody<4, pushRect>(L, err, "CCRect"); }
int sizeNew(lua_State* L, LuaErrorRecord& err) { return valueNewBody<2, pushSize>(L, err, "CCSize"); }

// ---- CCArray ----

void pushArray(lua_State* L, __Array* a)
{
    // A factory that returns null therefore gives the script nil instead of an error.
    if (!a) {
        lua_pushnil(L);
        return;
    }
    // The address of _luaID is passed, not its value, so the push can record the object's Lua id
    // in the object itself.
    toluafixPushRefObject(L, static_cast<int>(a->_ID), &a->_luaID, a, kArrayType);
}

Ref* refAt(lua_State* L, int slot)
{
    return luaManualObject(L, slot);
}
// The cast is unchecked, so the slot must already have passed a check for kArrayType, as it has in
// each caller.
__Array* arrayAt(lua_State* L, int slot)
{
    return static_cast<__Array*>(luaManualObject(L, slot));
}

// Valid indexes run from 0 to count - 1: with 3 elements, 0 to 2 pass, while -1 and 3 are logged.
// The script gets no Lua error, and the caller simply skips the operation.
bool inside(__Array* a, int index, const char* function)
{
    if (index >= 0 && index < a->count())
        return true;
    log("CCArray:%s: index %d outside the array of %d, ignored", function, index, a->count());
    return false;
}
// Used where a null object must not be put into the array; passing the argument check does not
// alone rule null out.
bool present(Ref* object, const char* function)
{
    if (object)
        return true;
    log("CCArray:%s: nil object, ignored", function);
    return false;
}

// Checks args after the receiver (or class table) and returns the receiver.
__Array* arraySelf(lua_State* L, LuaErrorRecord& err, const char* function, std::initializer_list<Arg> rest)
{
    // Room for the receiver and at most three more arguments, which is what replaceObjectAtIndex
    // needs; a method with a longer list needs a larger array.
    Arg args[4] = {object(kArrayType)};
    size_t n = 1;
    for (const Arg& a : rest)
        args[n++] = a;
    if (!check(L, err, function, args, n))
        return nullptr;
    // The pointer is taken as Ref first and narrowed afterwards, so the second cast applies any
    // offset between the two classes.
    return static_cast<__Array*>(static_cast<Ref*>(self(L, err, function)));
}

// The factories expect the class table in slot 1, as in CCArray:create(), so their own arguments
// start at slot 2.
int arrayCreate(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "create", {classTable(kArrayType)}))
        return 0;
    pushArray(L, __Array::create());
    return 1;
}
int arrayCreateWithObject(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "createWithObject", {classTable(kArrayType), object(kRefType)}))
        return 0;
    pushArray(L, __Array::createWithObject(refAt(L, 2)));
    return 1;
}
int arrayCreateWithArray(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "createWithArray", {classTable(kArrayType), object(kArrayType)}))
        return 0;
    pushArray(L, __Array::createWithArray(arrayAt(L, 2)));
    return 1;
}
int arrayCreateWithCapacity(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "createWithCapacity", {classTable(kArrayType), number()}))
        return 0;
    pushArray(L, __Array::createWithCapacity(toInt(L, 2)));
    return 1;
}
int arrayCreateWithContentsOfFile(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "createWithContentsOfFile", {classTable(kArrayType), string()}))
        return 0;
    pushArray(L, __Array::createWithContentsOfFile(luaManualToString(L, 2)));
    return 1;
}
int arrayCount(lua_State* L, LuaErrorRecord& err)
{
    __Array* a = arraySelf(L, err, "count", {});
    if (!a)
        return 0;
    lua_pushnumber(L, a->count());
    return 1;
}
int arrayCapacity(lua_State* L, LuaErrorRecord& err)
{
    __Array* a = arraySelf(L, err, "capacity", {});
    if (!a)
        return 0;
    lua_pushnumber(L, a->capacity());
    return 1;
}
int arrayIndexOfObject(lua_State* L, LuaErrorRecord& err)
{
    __Array* a = arraySelf(L, err, "indexOfObject", {object(kRefType)});
    if (!a)
        return 0;
    // The cast makes the result unsigned: a C++ index of -1 reaches Lua as 4294967295, so a script
    // cannot recognise a missing object by a negative number.
    lua_pushnumber(L, static_cast<uint32_t>(a->indexOfObject(refAt(L, 2))));
    return 1;
}
int arrayObjectAtIndex(lua_State* L, LuaErrorRecord& err)
{
    __Array* a = arraySelf(L, err, "objectAtIndex", {number()});
    if (!a)
        return 0;
    const int index = toInt(L, 2);
    // An index out of range passes null to the push and writes no log line, unlike the changing
    // methods that go through inside.
    luaManualPushObject(L, index >= 0 && index < a->count() ? a->getObjectAtIndex(index) : nullptr, kRefType);
    return 1;
}
int arrayLastObject(lua_State* L, LuaErrorRecord& err)
{
    __Array* a = arraySelf(L, err, "lastObject", {});
    if (!a)
        return 0;
    luaManualPushObject(L, a->getLastObject(), kRefType);
    return 1;
}
int arrayRandomObject(lua_State* L, LuaErrorRecord& err)
{
    __Array* a = arraySelf(L, err, "randomObject", {});
    if (!a)
        return 0;
    luaManualPushObject(L, a->randomObject(), kRefType);
    return 1;
}
int arrayIsEqualToArray(lua_State* L, LuaErrorRecord& err)
{
    __Array* a = arraySelf(L, err, "isEqualToArray", {object(kArrayType)});
    if (!a)
        return 0;
    lua_pushboolean(L, a->isEqualToArray(arrayAt(L, 2)));
    return 1;
}
int arrayContainsObject(lua_State* L, LuaErrorRecord& err)
{
    __Array* a = arraySelf(L, err, "containsObject", {object(kRefType)});
    if (!a)
        return 0;
    lua_pushboolean(L, a->containsObject(refAt(L, 2)));
    return 1;
}
int arrayAddObject(lua_State* L, LuaErrorRecord& err)
{
    __Array* a = arraySelf(L, err, "addObject", {object(kRefType)});
    if (a && present(refAt(L, 2), "addObject"))
        a->addObject(refAt(L, 2));
    return 0;
}
int arrayAddObjectsFromArray(lua_State* L, LuaErrorRecord& err)
{
    __Array* a = arraySelf(L, err, "addObjectsFromArray", {object(kArrayType)});
    if (a)
        a->addObjectsFromArray(arrayAt(L, 2));
    return 0;
}
int arrayInsertObject(lua_State* L, LuaErrorRecord& err)
{
    __Array* a = arraySelf(L, err, "insertObject", {object(kRefType), number()});
    if (!a || !present(refAt(L, 2), "insertObject"))
        return 0;
    const int index = toInt(L, 3);
    // An index equal to the count appends: with 3 elements, 0 to 3 are accepted. That case is
    // tested first so that inside does not log it as out of range.
    if (index == a->count() || inside(a, index, "insertObject"))
        a->insertObject(refAt(L, 2), index);
    return 0;
}
int arrayRemoveLastObject(lua_State* L, LuaErrorRecord& err)
{
    // The release flag may be left out and then counts as true.
    __Array* a = arraySelf(L, err, "removeLastObject", {optBoolean()});
    if (a)
        a->removeLastObject(toBoolean(L, 2, true));
    return 0;
}
int arrayRemoveObject(lua_State* L, LuaErrorRecord& err)
{
    __Array* a = arraySelf(L, err, "removeObject", {object(kRefType), optBoolean()});
    if (a) {
        Ref* object = refAt(L, 2);
        const bool release = toBoolean(L, 3, true);
        // Kept unreleased, the array's reference is the script's to give back.
        const bool handed = !release && object && a->containsObject(object);
        // Whether the array held the object had to be asked before this call, as the removal
        // changes the answer; the reference is handed to the script only after it.
        a->removeObject(object, release);
        if (handed)
            toluafixGrantReference(object);
    }
    return 0;
}
int arrayRemoveObjectAtIndex(lua_State* L, LuaErrorRecord& err)
{
    __Array* a = arraySelf(L, err, "removeObjectAtIndex", {number(), optBoolean()});
    if (a && inside(a, toInt(L, 2), "removeObjectAtIndex")) {
        // Fetched before the removal, because afterwards the index no longer leads to this object.
        Ref* object = a->getObjectAtIndex(toInt(L, 2));
        const bool release = toBoolean(L, 3, true);
        a->removeObjectAtIndex(toInt(L, 2), release);
        // With release set to false the array's reference passes to the script, as in
        // removeObject.
        if (!release && object)
            toluafixGrantReference(object);
    }
    return 0;
}
int arrayRemoveObjectsInArray(lua_State* L, LuaErrorRecord& err)
{
    __Array* a = arraySelf(L, err, "removeObjectsInArray", {object(kArrayType)});
    if (a)
        a->removeObjectsInArray(arrayAt(L, 2));
    return 0;
}
int arrayRemoveAllObjects(lua_State* L, LuaErrorRecord& err)
{
    __Array* a = arraySelf(L, err, "removeAllObjects", {});
    if (a)
        a->removeAllObjects();
    return 0;
}
int arrayFastRemoveObject(lua_State* L, LuaErrorRecord& err)
{
    // An object that is not in the array is skipped silently; the index lookup below guards the
    // call.
    __Array* a = arraySelf(L, err, "fastRemoveObject", {object(kRefType)});
    if (a && a->indexOfObject(refAt(L, 2)) >= 0)
        a->fastRemoveObject(refAt(L, 2));
    return 0;
}
int arrayFastRemoveObjectAtIndex(lua_State* L, LuaErrorRecord& err)
{
    __Array* a = arraySelf(L, err, "fastRemoveObjectAtIndex", {number()});
    if (a && inside(a, toInt(L, 2), "fastRemoveObjectAtIndex"))
        a->fastRemoveObjectAtIndex(toInt(L, 2));
    return 0;
}
int arrayExchangeObject(lua_State* L, LuaErrorRecord& err)
{
    __Array* a = arraySelf(L, err, "exchangeObject", {object(kRefType), object(kRefType)});
    if (a)
        a->exchangeObject(refAt(L, 2), refAt(L, 3));
    return 0;
}
int arrayExchangeObjectAtIndex(lua_State* L, LuaErrorRecord& err)
{
    __Array* a = arraySelf(L, err, "exchangeObjectAtIndex", {number(), number()});
    // Both indexes have to be valid. The test stops at the first bad one, so one call logs at most
    // one line.
    if (a && inside(a, toInt(L, 2), "exchangeObjectAtIndex") && inside(a, toInt(L, 3), "exchangeObjectAtIndex"))
        a->exchangeObjectAtIndex(toInt(L, 2), toInt(L, 3));
    return 0;
}
int arrayReverseObjects(lua_State* L, LuaErrorRecord& err)
{
    __Array* a = arraySelf(L, err, "reverseObjects", {});
    if (a)
        a->reverseObjects();
    return 0;
}
int arrayReduceMemoryFootprint(lua_State* L, LuaErrorRecord& err)
{
    __Array* a = arraySelf(L, err, "reduceMemoryFootprint", {});
    if (a)
        a->reduceMemoryFootprint();
    return 0;
}
int arrayReplaceObjectAtIndex(lua_State* L, LuaErrorRecord& err)
{
    // Index and object are each checked before anything changes, and the optional release flag in
    // slot 4 counts as true when left out.
    __Array* a = arraySelf(L, err, "replaceObjectAtIndex", {number(), object(kRefType), optBoolean()});
    if (a && inside(a, toInt(L, 2), "replaceObjectAtIndex") && present(refAt(L, 3), "replaceObjectAtIndex"))
        a->replaceObjectAtIndex(toInt(L, 2), refAt(L, 3), toBoolean(L, 4, true));
    return 0;
}

// There is no closing null row, in contrast to the ccui lists: the length is taken with sizeof,
// and registerDeprecatedClass compares every name with strcmp, which must not get a null.
VEVED_LUA_MANUAL_FUNCTIONS(kArrayFunctions) = {
    {"create", entry<arrayCreate>},
    {"createWithObject", entry<arrayCreateWithObject>},
    {"createWithArray", entry<arrayCreateWithArray>},
    {"createWithCapacity", entry<arrayCreateWithCapacity>},
    {"createWithContentsOfFile", entry<arrayCreateWithContentsOfFile>},
    {"count", entry<arrayCount>},
    {"capacity", entry<arrayCapacity>},
    {"indexOfObject", entry<arrayIndexOfObject>},
    {"objectAtIndex", entry<arrayObjectAtIndex>},
    {"lastObject", entry<arrayLastObject>},
    {"randomObject", entry<arrayRandomObject>},
    {"isEqualToArray", entry<arrayIsEqualToArray>},
    {"containsObject", entry<arrayContainsObject>},
    {"addObject", entry<arrayAddObject>},
    {"addObjectsFromArray", entry<arrayAddObjectsFromArray>},
    {"insertObject", entry<arrayInsertObject>},
    {"removeLastObject", entry<arrayRemoveLastObject>},
    {"removeObject", entry<arrayRemoveObject>},
    {"removeObjectAtIndex", entry<arrayRemoveObjectAtIndex>},
    {"removeObjectsInArray", entry<arrayRemoveObjectsInArray>},
    {"removeAllObjects", entry<arrayRemoveAllObjects>},
    {"fastRemoveObject", entry<arrayFastRemoveObject>},
    {"fastRemoveObjectAtIndex", entry<arrayFastRemoveObjectAtIndex>},
    {"exchangeObject", entry<arrayExchangeObject>},
    {"exchangeObjectAtIndex", entry<arrayExchangeObjectAtIndex>},
    {"reverseObjects", entry<arrayReverseObjects>},
    {"reduceMemoryFootprint", entry<arrayReduceMemoryFootprint>},
    {"replaceObjectAtIndex", entry<arrayReplaceObjectAtIndex>},
};

// ---- CCString ----

constexpr const char kConstStringType[] = "const CCString";

// Works as pushArray does, with null becoming nil.
void pushString(lua_State* L, __String* s)
{
    if (!s) {
        lua_pushnil(L);
        return;
    }
    toluafixPushRefObject(L, static_cast<int>(s->_ID), &s->_luaID, s, kStringType);
}

// For methods without arguments only. compare and isEqual take one and run their own check before
// they fetch the receiver.
__String* stringSelf(lua_State* L, LuaErrorRecord& err, const char* function)
{
    if (!check(L, err, function, {object(kConstStringType)}))
        return nullptr;
    return static_cast<__String*>(static_cast<Ref*>(self(L, err, function)));
}

int stringCreate(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "create", {classTable(kStringType), string()}))
        return 0;
    pushString(L, __String::create(luaManualToString(L, 2)));
    return 1;
}
int stringCreateWithData(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "createWithData", {classTable(kStringType), string(), number()}))
        return 0;
    size_t length = 0;
    // Reads the text with its true length, so bytes after an embedded zero still count.
    const char* data = lua_tolstring(L, 2, &length);
    const int64_t n = toInt(L, 3);
    // Limits the requested size to what the text holds: for a text of 4 bytes, 10 gives 4, 2 gives
    // 2 and -1 gives 0. The sign is tested before the cast, which would turn a negative number
    // into a huge one.
    const size_t take = n < 0 ? 0 : (static_cast<size_t>(n) < length ? static_cast<size_t>(n) : length);
    // If there is no text, the length is 0 and so is take, so nothing is read from the substitute
    // empty string.
    pushString(L, __String::createWithData(reinterpret_cast<const unsigned char*>(data ? data : ""), take));
    return 1;
}
int stringCreateWithContentsOfFile(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "createWithContentsOfFile", {classTable(kStringType), string()}))
        return 0;
    pushString(L, __String::createWithContentsOfFile(luaManualToString(L, 2)));
    return 1;
}
void pushResult(lua_State* L, bool v) { lua_pushboolean(L, v); }
// A null pointer is pushed as nil by lua_pushstring.
void pushResult(lua_State* L, const char* v) { lua_pushstring(L, v); }
void pushResult(lua_State* L, double v) { lua_pushnumber(L, v); }

// An instance function without arguments: its result pushed.
template <auto Get, const char* Name>
int stringGetter(lua_State* L, LuaErrorRecord& err)
{
    // The name serves the check and the report. As a template argument it cannot be a string
    // literal, which is why the names are constexpr arrays below.
    __String* s = stringSelf(L, err, Name);
    if (!s)
        return 0;
    using R = decltype((s->*Get)());
    // Other results, such as int, are cast to double before the push: an int converts equally well
    // to bool and to double, so the overloaded call would be ambiguous.
    if constexpr (std::is_same_v<R, bool> || std::is_same_v<R, const char*>)
        pushResult(L, (s->*Get)());
    else
        pushResult(L, static_cast<double>((s->*Get)()));
    return 1;
}
constexpr char kIntValue[] = "intValue";
constexpr char kUintValue[] = "uintValue";
constexpr char kFloatValue[] = "floatValue";
constexpr char kDoubleValue[] = "doubleValue";
constexpr char kBoolValue[] = "boolValue";
constexpr char kGetCString[] = "getCString";
constexpr char kLength[] = "length";

int stringCompare(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "compare", {object(kConstStringType), string()}))
        return 0;
    __String* s = static_cast<__String*>(static_cast<Ref*>(self(L, err, "compare")));
    if (!s)
        return 0;
    // Null here would mean slot 2 has no text form; the comparison then runs against an empty
    // string.
    const char* text = lua_tostring(L, 2);
    lua_pushnumber(L, s->compare(text ? text : ""));
    return 1;
}
int stringIsEqual(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "isEqual", {object(kConstStringType), object("const CCObject")}))
        return 0;
    __String* s = static_cast<__String*>(static_cast<Ref*>(self(L, err, "isEqual")));
    if (!s)
        return 0;
    lua_pushboolean(L, s->isEqual(refAt(L, 2)));
    return 1;
}

// Each getter entry pairs a member pointer with its name array, and the two must match the Lua
// name for an error to name the right method. As with the array functions, the length comes from
// sizeof.
VEVED_LUA_MANUAL_FUNCTIONS(kStringFunctions) = {
    {"create", entry<stringCreate>},
    {"createWithData", entry<stringCreateWithData>},
    {"createWithContentsOfFile", entry<stringCreateWithContentsOfFile>},
    {"intValue", entry<stringGetter<&__String::intValue, kIntValue>>},
    {"uintValue", entry<stringGetter<&__String::uintValue, kUintValue>>},
    {"floatValue", entry<stringGetter<&__String::floatValue, kFloatValue>>},
    {"doubleValue", entry<stringGetter<&__String::doubleValue, kDoubleValue>>},
    {"boolValue", entry<stringGetter<&__String::boolValue, kBoolValue>>},
    {"getCString", entry<stringGetter<&__String::getCString, kGetCString>>},
    {"length", entry<stringGetter<&__String::length, kLength>>},
    {"compare", entry<stringCompare>},
    {"isEqual", entry<stringIsEqual>},
};

// ---- kmGL globals ----

int kmPush(lua_State* L, LuaErrorRecord& err)
{
    // The kmGL functions are plain globals without receiver or class table, so their arguments,
    // where they have any, start at slot 1.
    if (check(L, err, "kmGLPushMatrix", {}))
        kmGLPushMatrix();
    return 0;
}
int kmPop(lua_State* L, LuaErrorRecord& err)
{
    if (check(L, err, "kmGLPopMatrix", {}))
        kmGLPopMatrix();
    return 0;
}
int kmTranslate(lua_State* L, LuaErrorRecord& err)
{
    if (check(L, err, "kmGLTranslatef", {number(), number(), number()}))
        kmGLTranslatef(toFloat(L, 1), toFloat(L, 2), toFloat(L, 3));
    return 0;
}
int kmLoad(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "kmGLLoadMatrix", {table()}))
        return 0;
    // Elements that a shorter table lacks keep the value the default constructor gave them.
    Mat4 m;
    const int length = static_cast<int>(lua_objlen(L, 1));
    // Reads at most 16 elements, so a table of 20 has its last four ignored. Lua element 1 goes to
    // m.m[0] and element 16 to m.m[15].
    for (int i = 1; i <= length && i <= 16; ++i) {
        lua_rawgeti(L, 1, i);
        tolua_Error e;
        if (!tolua_isnumber(L, -1, 0, &e)) {
            // The report names the element's place in the table instead of a stack slot. The
            // return below comes before kmGLLoadMatrix, so a bad element leaves the current matrix
            // as it was.
            e.index = i;
            err.set(LuaErrorText::ArgumentError, "kmGLLoadMatrix");
            err.argument = e;
            lua_pop(L, 1);
            return 0;
        }
        m.m[i - 1] = veved2d::checked::toFloat(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    kmGLLoadMatrix(&m);
    return 0;
}

// ---- tolua.cast ----

bool oldNameKept(const char* name)
{
    // Matched anywhere in the name, not only as a whole, so a longer name that contains CCArray or
    // CCPoint is kept too.
    static const char* const kept[] = {"CCBAnimationManager", "CCString", "CCPoint", "CCRect", "CCSize", "CCArray"};
    for (const char* k : kept)
        if (std::strstr(name, k))
            return true;
    return false;
}

// The Lua name that the short-name map gives, or null.
const char* mappedLuaName(const char* name)
{
    // Uses find rather than the index operator, so asking for an unknown name adds nothing to the
    // map. The returned text belongs to the map's entry.
    auto found = luaconv_class_to_lua_type.find(name);
    return found == luaconv_class_to_lua_type.end() ? nullptr : found->second.c_str();
}

// Declares the class under the given base and fills it with n functions. It runs while the
// enclosing module is still open, because the loop afterwards looks the new class up in the table
// on top.
void registerDeprecatedClass(lua_State* L, const char* name, const char* base, const luaL_Reg* fns, size_t n)
{
    luaclass_declare(L, name, name, base);
    luaclass_begin(L, name);
    luaclass_functions(L, fns, n);
    luaclass_close(L);
    // The library's call event looks for ".call" in the called table itself.
    for (size_t i = 0; i < n; ++i) {
        // Only .call entries are stored a second time, raw, in the class table itself; the value
        // classes have one each, CCArray and CCString none.
        if (std::strcmp(fns[i].name, ".call") != 0)
            continue;
        lua_pushstring(L, name);
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            lua_pushstring(L, ".call");
            luahold_push_function(L, fns[i].func);
            lua_rawset(L, -3);
        }
        // Removes what the lookup found, table or not, so the module table is on top for the next
        // pass.
        lua_pop(L, 1);
    }
}

} // namespace lua_deprecated

using namespace lua_deprecated;

namespace lua_deprecated {

// Pushes the object in the slot as the Lua type when its real class is that
// class or derives from it, else nil: a cast never makes a pointer of one
// class pass for another. A reference-counted object's real class is its
// dynamic type; any other object's is the class of its userdata. Light
// userdata carry no class and give nil.
void pushCheckedCast(lua_State* L, int slot, const char* type)
{
    // Looks the type name up in the registry. A name without a metatable there, or an empty one,
    // is not a bound class, and the cast then gives nil.
    luaL_getmetatable(L, type);
    const bool registered = *type && lua_istable(L, -1);
    lua_pop(L, 1);
    void* object = lua_type(L, slot) == LUA_TUSERDATA ? tolua_tousertype(L, slot, nullptr) : nullptr;
    if (!object || !registered) {
        lua_pushnil(L);
        return;
    }
    // The older containers have no Lua form of their own dynamic class:
    // their casts are checked against the C++ class.
    if (luaconv_is_usertype(L, slot, kRefType) && std::strcmp(type, kStringType) == 0) {
        // The C++ dynamic type decides here, and the object goes out as CCString or as nil.
        if (dynamic_cast<__String*>(static_cast<Ref*>(object)))
            tolua_pushusertype(L, object, kStringType);
        else
            lua_pushnil(L);
        return;
    }
    if (luaconv_is_usertype(L, slot, kRefType)) {
        // The name of the userdata's class, the fallback for a dynamic
        // class without Lua form (kept on the stack while it is used).
        if (lua_getmetatable(L, slot))
            lua_rawget(L, LUA_REGISTRYINDEX);
        else
            lua_pushnil(L);
        // The text belongs to the string on the stack, which is why that string is removed only
        // after the push below has used it.
        const char* current = lua_tostring(L, -1);
        auto* ref = static_cast<Ref*>(object);
        toluafixPushRefObject(L, static_cast<int>(ref->_ID), &ref->_luaID, ref, current ? current : kRefType);
        // Takes away the class name from under the new object, leaving the object as the one value
        // added.
        lua_remove(L, -2);
    } else {
        // An object that is not reference-counted is judged by the class its userdata already has,
        // so a copy of the value is enough.
        lua_pushvalue(L, slot);
    }
    // The class of the value now on top decides. If it does not fit the wanted type, nil takes its
    // place, so exactly one value is pushed on this path as on the others.
    if (!luaconv_is_usertype(L, lua_gettop(L), type)) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
}

} // namespace lua_deprecated

// tolua.cast: the short names "CCX" of classes now called "X" and the names
// of the short-name map are read as those, then the cast is checked.
int lua_deprecated_cast(lua_State* L)
{
    // Null when the second argument is neither a string nor a number; the cast then ends in the
    // nil at the bottom.
    const char* name = lua_tostring(L, 2);
    if (name && std::strncmp(name, "CC", 2) == 0 && !oldNameKept(name)) {
        // Skips the first two letters, so CCNode is looked up as Node.
        pushCheckedCast(L, 1, name + 2);
        return 1;
    }
    // Reached by names without the CC prefix and by the kept old ones. The short-name map is asked
    // first, and a name it does not know is used as it stands.
    if (name) {
        if (const char* mapped = mappedLuaName(name))
            name = mapped;
        pushCheckedCast(L, 1, name);
        return 1;
    }
    lua_pushnil(L);
    return 1;
}

// The tolua table's other functions trust their arguments: each runs only
// on an object of a bound class (the first argument, the second of
// inherit) and with the table it needs. Handing an object over to Lua's
// collector is refused: the engine keeps its objects, and a script holds
// a reference-counted one with retain and release.
struct ToluaChecked {
    const char* name;
    int object; // the argument that must be a bound object
    int table;  // the argument that must be a table (0: none; setpeer also takes nil)
};
// inherit is the odd one: its table is argument 1 and its object argument 2. These entries are
// pointed to by the wrapping closures, so they must last as long as the Lua state, which a
// namespace-scope array does.
constexpr ToluaChecked kToluaChecked[] = {
    {"inherit", 2, 1}, {"setpeer", 1, 2}, {"getpeer", 1, 0}, {"releaseownership", 1, 0},
};

// Looks up the metatable's type name in the registry and requires it to lead back to that very
// metatable, so a userdata from elsewhere with its own metatable is turned down.
bool isBoundObject(lua_State* L, int slot)
{
    // lua_getmetatable pushes nothing when it finds none, so this early return leaves the stack
    // level.
    if (lua_type(L, slot) != LUA_TUSERDATA || !lua_getmetatable(L, slot))
        return false;
    // A bound class's metatable is registered under its name.
    tolua_typename(L, slot);
    lua_rawget(L, LUA_REGISTRYINDEX);
    // The stack holds the value's metatable and, above it, the registry's entry for the name; both
    // are popped below.
    const bool bound = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return bound;
}

int checkedToluaFunction(lua_State* L)
{
    // Upvalue 2 points to this function's entry in kToluaChecked, upvalue 1 is the original
    // function, both set by checkToluaFunctions.
    const auto* c = static_cast<const ToluaChecked*>(lua_touserdata(L, lua_upvalueindex(2)));
    // Only setpeer may be given nil, or nothing, in place of its table.
    const bool nilPeer = std::strcmp(c->name, "setpeer") == 0 && lua_isnoneornil(L, c->table);
    if (!isBoundObject(L, c->object) || (c->table && !lua_istable(L, c->table) && !nilPeer))
        return luaL_error(L, "tolua.%s: argument %d must be an object of a bound class%s", c->name, c->object,
                          c->table ? (c->table == 1 ? ", argument 1 a table" : ", argument 2 a table or nil") : "");
    // Puts the original function beneath the arguments, as lua_call needs it. With 2 arguments the
    // top is then 3, and 3 - 1 gives the 2 to pass.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    // The call has consumed the function and its arguments, so whatever is on the stack now is a
    // result.
    return lua_gettop(L);
}

int refusedTakeOwnership(lua_State* L)
{
    return luaL_error(L, "tolua.takeownership: the engine keeps its objects (a script holds one with retain and "
                         "gives it back with release)");
}

// In the tolua table on top of the stack.
void checkToluaFunctions(lua_State* L)
{
    // Taken by reference because the address of the entry is stored in the closure; a copy in the
    // loop variable would be gone after the pass.
    for (const ToluaChecked& c : kToluaChecked) {
        lua_getfield(L, -1, c.name);
        // Null for a missing field as well as for a function written in Lua; both are left as they
        // are.
        lua_CFunction current = lua_tocfunction(L, -1);
        // Kept when it is no C function or the checked one already.
        if (!current || luahold_target(L, -1) == checkedToluaFunction) {
            lua_pop(L, 1);
        } else {
            // Lies above the original function on the stack, so the closure gets the function as
            // upvalue 1 and this pointer as upvalue 2, the order checkedToluaFunction reads.
            lua_pushlightuserdata(L, const_cast<ToluaChecked*>(&c));
            luahold_push_closure(L, checkedToluaFunction, 2);
            lua_setfield(L, -2, c.name);
        }
    }
    // Replaced whatever is there, with no test for an earlier replacement, since storing the same
    // refusal again changes nothing.
    luahold_push_function(L, refusedTakeOwnership);
    lua_setfield(L, -2, "takeownership");
}

// Opens the unnamed module, registers the five classes in it, adds the legacy labels to cc and
// ends with the kmGL globals. Each opened module is closed again before the next step.
int lua_register_deprecated(lua_State* L)
{
    luaclass_open_module(L, nullptr);
    // All three names run the same body, so CCPoint:new(1, 2), CCPoint:new_local(1, 2) and
    // CCPoint(1, 2) give the same value.
    const luaL_Reg point[] = {{"new", entry<pointNew>}, {"new_local", entry<pointNew>}, {".call", entry<pointNew>}};
    const luaL_Reg rect[] = {{"new", entry<rectNew>}, {"new_local", entry<rectNew>}, {".call", entry<rectNew>}};
    const luaL_Reg size[] = {{"new", entry<sizeNew>}, {"new_local", entry<sizeNew>}, {".call", entry<sizeNew>}};
    registerDeprecatedClass(L, "CCPoint", "", point, 3);
    registerDeprecatedClass(L, "CCRect", "", rect, 3);
    registerDeprecatedClass(L, "CCSize", "", size, 3);
    registerDeprecatedClass(L, kArrayType, "CCObject", kArrayFunctions, sizeof kArrayFunctions / sizeof kArrayFunctions[0]);
    registerDeprecatedClass(L, kStringType, kRefType, kStringFunctions, sizeof kStringFunctions / sizeof kStringFunctions[0]);
    luaclass_close(L);

    // The globals table is put on top so that the cc module is opened within it; the pop after the
    // close removes it again.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    luaclass_open_module(L, "cc");
    lua_register_legacy_labels(L);
    luaclass_close(L);
    lua_pop(L, 1);

    const luaL_Reg km[] = {{"kmGLPushMatrix", entry<kmPush>},
                           {"kmGLTranslatef", entry<kmTranslate>},
                           {"kmGLPopMatrix", entry<kmPop>},
                           {"kmGLLoadMatrix", entry<kmLoad>}};
    for (const luaL_Reg& r : km) {
        luahold_push_function(L, r.func);
        lua_setglobal(L, r.name);
    }
    return 0;
}

// Works on the tolua table that is already in the state and does nothing when _G or tolua is not a
// table. Running it twice does not wrap a function twice, because functions already replaced are
// recognised by their target.
int lua_register_deprecated_extensions(lua_State* L)
{
    lua_getglobal(L, "_G");
    const bool globals = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!globals)
        return 0;
    lua_getglobal(L, "tolua");
    if (lua_istable(L, -1)) {
        // Pushed twice on purpose: the lookup uses up the second copy, and the first stays as the
        // key for the raw set that stores the replacement.
        lua_pushliteral(L, "cast");
        lua_pushliteral(L, "cast");
        lua_rawget(L, -3);
        lua_CFunction current = lua_tocfunction(L, -1);
        // Kept when it is no C function or the replacement already.
        if (!current || luahold_target(L, -1) == lua_deprecated_cast) {
            lua_pop(L, 2);
        } else {
            // Takes the old function off the stack as its upvalue, though lua_deprecated_cast
            // itself does not read it.
            luahold_push_closure(L, lua_deprecated_cast, 1);
            lua_rawset(L, -3);
        }
        // Both branches leave the tolua table on top, where this call expects it.
        checkToluaFunctions(L);
    }
    lua_pop(L, 1);
    return 0;
}

} // namespace veved2d
