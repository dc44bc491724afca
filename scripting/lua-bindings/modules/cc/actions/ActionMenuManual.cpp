// Factories of actions and menus whose engine forms take argument lists,
// point arrays or optional objects, and the reverse of camera and grid
// actions.

#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/modules/cc/CcManual.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"

#include "engine/base/Value.h"
#include "engine/base/Vector.h"
#include "engine/scene2d/nodes/Layer.h"
#include "engine/scene2d/menus/Menu.h"
#include "engine/scene2d/menus/MenuItem.h"
#include "engine/scene2d/actions/CameraActions.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/grid/GridActions.h"
#include "engine/scene2d/actions/IntervalActions.h"
#include "engine/scene2d/actions/SplineActions.h"
#include "scripting/lua-engine/LuaBasicConversions.h"

#include <string>

namespace veved2d {

// Named: the folder builds as one unity source, and other files keep
// helpers of their own in anonymous namespaces.
namespace lua_action_menu {

// The live object at idx when it is a userdata (or a ".c_instance" table)
// of the Lua class or a derived one, and of the C++ class T; else null.
template <class T>
T* listElement(lua_State* L, int idx, const char* luaClass)
{
    // Nil is turned away before the class test, so an absent or nil slot reads as null whatever
    // that test makes of nil.
    if (lua_isnil(L, idx) || !luaconv_is_usertype(L, idx, luaClass, 0))
        return nullptr;
    // The Lua class name says nothing about the C++ type behind the userdata, so the object is
    // fetched and then cast as well. A failed cast gives null, the same answer as a wrong class,
    // and callers need just one null test.
    Ref* p = luaManualObject(L, idx);
    return p ? dynamic_cast<T*>(p) : nullptr;
}

// The objects of the class among slots first .. last.
template <class T>
void collectArguments(lua_State* L, int first, int last, const char* luaClass, Vector<T*>& out)
{
    // Slots are walked in order, so the list keeps the order of the script's arguments. A value
    // that is nil or of another class is skipped without an error: for (a, 5, b) the list holds a
    // and b. When last is below first the loop does not run and out stays as it was.
    for (int i = first; i <= last; ++i)
        if (T* object = listElement<T>(L, i, luaClass))
            out.pushBack(object);
}

// ---- Sequence and Spawn ----

template <class A>
void pushActionList(lua_State* L, int argc, const char* luaClass)
{
    // The list comes in one of two shapes. create({a, b}) has argc 1 with a table in slot 2, so
    // the elements are read out of that table. create(a, b) has argc 2, so slots 2 and 3 are the
    // elements themselves. A single userdata is no table and takes the second path as a list of
    // one.
    Vector<FiniteTimeAction*> actions;
    if (argc == 1 && lua_istable(L, 2)) {
        // lua_objlen gives the raw length and calls no metamethod. For a table with nil holes Lua
        // may report any border as the length, so elements past a hole may or may not be seen; a
        // hole inside the length is skipped by listElement.
        const size_t length = lua_objlen(L, 2);
        for (size_t i = 1; i <= length; ++i) {
            // The element is pushed on top of the stack, which is why listElement is given
            // lua_gettop as its index.
            lua_rawgeti(L, 2, static_cast<int>(i));
            if (auto* action = listElement<FiniteTimeAction>(L, lua_gettop(L), "cc.FiniteTimeAction"))
                actions.pushBack(action);
            // This pop pairs with the lua_rawgeti above and runs for skipped elements too. Without
            // it the stack would grow by one slot for each element of a long list.
            lua_pop(L, 1);
        }
    } else {
        // Slot 1 holds the class, so argc arguments fill slots 2 to argc + 1. With argc 3 these
        // are slots 2, 3 and 4.
        collectArguments(L, 2, argc + 1, "cc.FiniteTimeAction", actions);
    }
    // Both callers return 1 right after this call, so it has to leave its result on top of the
    // stack. The list may be empty here, when nothing in it was a finite time action; it still
    // goes to A::create.
    luaManualPushObject(L, A::create(actions), luaClass);
}

int lua_veved2er_Sequence_create(lua_State* L)
{
    // The colon call passes the class in slot 1, which is not counted: cc.Sequence:create(a, b)
    // has three slots and argc 2.
    const int argc = lua_gettop(L) - 1;
    if (argc < 1)
        return luaerr_count(L, LuaErrorText::CountNewline, "cc.Sequence:create", argc, 1);
    pushActionList<Sequence>(L, argc, "cc.Sequence");
    return 1;
}

int lua_veved2er_Spawn_create(lua_State* L)
{
    // Same argument rule as Sequence: one table or a run of actions, at least one argument. An
    // empty table counts as one argument and so passes this test.
    const int argc = lua_gettop(L) - 1;
    if (argc < 1)
        return luaerr_count(L, LuaErrorText::CountNewline, "cc.Spawn:create", argc, 1);
    pushActionList<Spawn>(L, argc, "cc.Spawn");
    return 1;
}

// ---- point-list actions ----

// The points of slot 3 (new[]-allocated, or null for an empty table);
// false when the value is no array of point tables.
bool readPoints(lua_State* L, Vec2** points, int* count)
{
    *points = nullptr;
    *count = 0;
    // Slot 3 is fixed, as the callers take the duration in slot 2. On success the caller owns the
    // array and must release it with delete[].
    return luaconv_to_vec2_array(L, 3, points, count);
}

// CardinalSplineBy (with tension), CatmullRomBy, CatmullRomTo.
template <class A, bool Tension>
int createSpline(lua_State* L, const char* context, const char* luaClass)
{
    // Tension decides the argument count at compile time: duration and points in slots 2 and 3,
    // plus a tension in slot 4 for the cardinal spline. The count is tested exactly, so an extra
    // argument is an error and not ignored.
    const int expected = Tension ? 3 : 2;
    const int argc = lua_gettop(L) - 1;
    if (argc != expected)
        return luaerr_count(L, LuaErrorText::CountNewline, context, argc, expected);
    double duration = 0;
    // A value that does not convert ends the call with no results, so a script that assigns the
    // call gets nil.
    if (!luaconv_to_number(L, 2, &duration))
        return 0;
    PointArray* array = nullptr;
    if (!luaManualToPointArray(L, 3, &array))
        return 0;
    double tension = 0;
    // For the forms without tension the first operand is false, so slot 4 is not touched.
    if (Tension && !luaconv_to_number(L, 4, &tension))
        return 0;
    // The conversion can succeed and still leave array null. That case is told apart from a failed
    // conversion and gets its own message, after the tension has been read.
    if (!array)
        return luaerr_name_format(L, "%s: the point list is empty", context);
    // The choice below has to be if constexpr: the branch not taken is dropped for each A, so a
    // class whose create has no tension parameter still compiles. A plain if would need both calls
    // to be valid for all three classes.
    A* action = nullptr;
    if constexpr (Tension)
        action = A::create(static_cast<float>(duration), array, static_cast<float>(tension));
    else
        action = A::create(static_cast<float>(duration), array);
    // By now argc equals expected, so this error means that create gave null and not that the
    // count was off.
    if (!action)
        return luaerr_count(L, LuaErrorText::CountNewline, context, argc, expected);
    luaManualPushObject(L, action, luaClass);
    return 1;
}

int lua_veved2er_CardinalSplineBy_create(lua_State* L)
{
    return createSpline<CardinalSplineBy, true>(L, "cc.CardinalSplineBy:create", "cc.CardinalSplineBy");
}

int lua_veved2er_CatmullRomBy_create(lua_State* L)
{
    return createSpline<CatmullRomBy, false>(L, "cc.CatmullRomBy:create", "cc.CatmullRomBy");
}

int lua_veved2er_CatmullRomTo_create(lua_State* L)
{
    return createSpline<CatmullRomTo, false>(L, "cc.CatmullRomTo:create", "cc.CatmullRomTo");
}

// BezierBy, BezierTo: the first three points are the two control points
// and the end; fewer give no result.
template <class A>
int createBezier(lua_State* L, const char* context, const char* luaClass)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return luaerr_count(L, LuaErrorText::CountNewline, context, argc, 2);
    double duration = 0;
    Vec2* points = nullptr;
    int count = 0;
    // The duration is read first and the test stops there when it fails, so the point array is not
    // asked for unless the duration is good.
    if (!luaconv_to_number(L, 2, &duration) || !readPoints(L, &points, &count))
        return 0;
    // Indexes 0 to 2 are read below, so fewer than three points must stop here. An empty table
    // gives a null pointer with count 0, and delete[] on null does nothing.
    if (count < 3) {
        delete[] points;
        return 0;
    }
    // The points are copied by value into the config, so the array can go before create is called
    // and the null check after it has nothing left to free. Points past the third are ignored: a
    // list of five uses entries 0, 1 and 2.
    BezierConfig config;
    config.controlPoint1 = points[0];
    config.controlPoint2 = points[1];
    config.endPosition = points[2];
    delete[] points;
    A* action = A::create(static_cast<float>(duration), config);
    if (!action)
        return luaerr_count(L, LuaErrorText::CountNewline, context, argc, 2);
    luaManualPushObject(L, action, luaClass);
    return 1;
}

int lua_veved2er_BezierBy_create(lua_State* L)
{
    return createBezier<BezierBy>(L, "cc.BezierBy:create", "cc.BezierBy");
}

int lua_veved2er_BezierTo_create(lua_State* L)
{
    return createBezier<BezierTo>(L, "cc.BezierTo:create", "cc.BezierTo");
}

// ---- reverse ----

template <class A>
int reverseAction(lua_State* L, const char* luaClass, const char* context)
{
    // The receiver is tested before the argument count, so a wrong self is reported first even
    // when the count is wrong as well. luaClass serves twice, to check the receiver and to name
    // the class of the result.
    A* action = luaManualSelf<A>(L, luaClass);
    if (!action)
        return luaerr_invalid_self(L, "reverse");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return luaerr_count(L, LuaErrorText::CountMethod, context, argc, 0);
    luaManualPushObject(L, action->reverse(), luaClass);
    return 1;
}

int lua_veved2er_ActionCamera_reverse(lua_State* L)
{
    return reverseAction<ActionCamera>(L, "cc.ActionCamera", "cc.ActionCamera:reverse");
}

int lua_veved2er_GridAction_reverse(lua_State* L)
{
    return reverseAction<GridAction>(L, "cc.GridAction", "cc.GridAction:reverse");
}

// ---- menus ----

void pushMenuOf(lua_State* L, int argc)
{
    // Arguments that are no menu items are dropped, so a call with wrong values still builds a
    // menu, from an empty list if none fits.
    Vector<MenuItem*> items;
    collectArguments(L, 2, argc + 1, "cc.MenuItem", items);
    luaManualPushObject(L, Menu::createWithArray(items), "cc.Menu");
}

int lua_veved2er_Menu_create(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    // A negative count is possible: cc.Menu.create() with a dot and no arguments leaves the stack
    // empty, so argc is 0 - 1 = -1. An empty colon call has argc 0 and makes an empty menu.
    if (argc < 0)
        return luaerr_count_format(L, luaerr_text::kCountCreate, "cc.Menu:create", argc, 0);
    if (argc == 0)
        luaManualPushObject(L, Menu::create(), "cc.Menu");
    else
        pushMenuOf(L, argc);
    return 1;
}

void alignMenu(lua_State* L, Menu* menu, int argc, bool rows)
{
    // The counts are read in full before the menu is touched. When the conversion fails the menu
    // keeps its layout, and the caller returns no values in either case.
    ValueVector counts;
    if (!luaconv_variadic_to_value_vector(L, argc, &counts))
        return;
    if (rows)
        menu->alignItemsInRowsWithArray(counts);
    else
        menu->alignItemsInColumnsWithArray(counts);
}

// The two script functions share this body; rows picks the method name in the self error, the
// count text and the engine call, so these three stay in step.
int alignItems(lua_State* L, bool rows)
{
    Menu* menu = luaManualSelf<Menu>(L, "cc.Menu");
    if (!menu)
        return luaerr_invalid_self(L, rows ? "alignItemsInRows" : "alignItemsInColumns");
    const int argc = lua_gettop(L) - 1;
    if (argc < 1)
        return luaerr_count_format(
            L, rows ? luaerr_text::kCountMenuAlignItemsInRows : luaerr_text::kCountMenuAlignItemsInColumns, "", argc,
            1);
    alignMenu(L, menu, argc, rows);
    return 0;
}

int lua_veved2er_Menu_alignItemsInRows(lua_State* L)
{
    return alignItems(L, true);
}

int lua_veved2er_Menu_alignItemsInColumns(lua_State* L)
{
    return alignItems(L, false);
}

// ---- menu items ----

int lua_veved2er_MenuItemFont_create(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return luaerr_count(L, LuaErrorText::CountNewline, "cc.MenuItemFont:create", argc, 1);
    // The argument goes through luaManualToString with no type test of its own here; what counts
    // as a string is decided by that helper.
    luaManualPushObject(L, MenuItemFont::create(luaManualToString(L, 2)), "cc.MenuItemFont");
    return 1;
}

// Zero, two or three strings are accepted, handed to the matching create in slot order. One
// argument, or more than three, is an error.
int lua_veved2er_MenuItemImage_create(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    MenuItemImage* item = nullptr;
    if (argc == 0)
        item = MenuItemImage::create();
    else if (argc == 2)
        item = MenuItemImage::create(luaManualToString(L, 2), luaManualToString(L, 3));
    else if (argc == 3)
        item = MenuItemImage::create(luaManualToString(L, 2), luaManualToString(L, 3), luaManualToString(L, 4));
    else
        return luaerr_count(L, LuaErrorText::CountNewline, "cc.MenuItemImage:create", argc, 0);
    luaManualPushObject(L, item, "cc.MenuItemImage");
    return 1;
}

// A node argument: an object of cc.Node or a derived class; anything else
// reads as null.
Node* nodeArgument(lua_State* L, int idx)
{
    return listElement<Node>(L, idx, "cc.Node");
}

int lua_veved2er_MenuItemLabel_create(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return luaerr_count(L, LuaErrorText::CountNewline, "cc.MenuItemLabel:create", argc, 1);
    // A value that is no node does not stop the call: nodeArgument turns it into null, and create
    // is called with that null.
    luaManualPushObject(L, MenuItemLabel::create(nodeArgument(L, 2)), "cc.MenuItemLabel");
    return 1;
}

int lua_veved2er_MenuItemSprite_create(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 2 && argc != 3)
        return luaerr_count(L, LuaErrorText::CountNewline, "cc.MenuItemSprite:create", argc, 3);
    // The third node is optional. With argc 3 it sits in slot 4; with argc 2 it is null, the same
    // value that an argument of another class gives.
    Node* disabled = argc == 3 ? nodeArgument(L, 4) : nullptr;
    luaManualPushObject(L, MenuItemSprite::create(nodeArgument(L, 2), nodeArgument(L, 3), disabled),
                        "cc.MenuItemSprite");
    return 1;
}

int lua_veved2er_MenuItemToggle_create(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc < 1)
        return luaerr_count(L, LuaErrorText::CountNewline, "cc.MenuItemToggle:create", argc, 1);
    MenuItemToggle* toggle = MenuItemToggle::create();
    if (!toggle)
        return 0;
    // Sub-items are added in argument order, so the first menu item among the arguments gets index
    // 0. Arguments of other classes are skipped and take up no index.
    Vector<MenuItem*> items;
    collectArguments(L, 2, argc + 1, "cc.MenuItem", items);
    for (MenuItem* item : items)
        toggle->addSubItem(item);
    // The selection follows the loop because index 0 refers to an item that has to be added first.
    toggle->setSelectedIndex(0);
    luaManualPushObject(L, toggle, "cc.MenuItemToggle");
    return 1;
}

// ---- layer multiplexer ----

void pushMultiplexOf(lua_State* L, int argc)
{
    Vector<Layer*> layers;
    collectArguments(L, 2, argc + 1, "cc.Layer", layers);
    luaManualPushObject(L, LayerMultiplex::createWithArray(layers), "cc.LayerMultiplex");
}

// Two filters apply. A userdata that is no cc.Ref fails the whole call before a layer is
// collected. Other values that are no layers, such as a number or a cc.Ref of another class, pass
// that test and are then dropped by collectArguments.
int lua_veved2er_LayerMultiplex_create(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc < 1)
        return luaerr_count(L, LuaErrorText::CountNewline, "cc.LayerMultiplex:create", argc, 1);
    // Every userdata must be an engine object before anything is made.
    for (int i = 2; i <= argc + 1; ++i)
        if (lua_isuserdata(L, i) && !luaconv_is_usertype(L, i, "cc.Ref", 0))
            return luaerr_fixed(L, luaerr_text::kLayerMultiplexCreate);
    pushMultiplexOf(L, argc);
    return 1;
}

} // namespace lua_action_menu

// Each of these tables ends with a pair of nulls, so new entries go above that pair. The class's
// other rows, its constructor and init forms, stand in CompositeActions.cpp.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualSequenceFunctions) = {
    {"create", lua_action_menu::lua_veved2er_Sequence_create},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualSpawnFunctions) = {
    {"create", lua_action_menu::lua_veved2er_Spawn_create},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualCardinalSplineByFunctions) = {
    {"create", lua_action_menu::lua_veved2er_CardinalSplineBy_create},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualCatmullRomByFunctions) = {
    {"create", lua_action_menu::lua_veved2er_CatmullRomBy_create},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualCatmullRomToFunctions) = {
    {"create", lua_action_menu::lua_veved2er_CatmullRomTo_create},
    {nullptr, nullptr},
};
// This create is the script's way to a configured Bezier action: the initWithDuration row in
// IntervalActions.cpp refuses its calls, since BezierConfig has no Lua form there.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualBezierByFunctions) = {
    {"create", lua_action_menu::lua_veved2er_BezierBy_create},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualBezierToFunctions) = {
    {"create", lua_action_menu::lua_veved2er_BezierTo_create},
    {nullptr, nullptr},
};
// Adds reverse to the class whose eye, center and up accessors are listed in CameraActions.cpp.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualActionCameraFunctions) = {
    {"reverse", lua_action_menu::lua_veved2er_ActionCamera_reverse},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualGridActionFunctions) = {
    {"reverse", lua_action_menu::lua_veved2er_GridAction_reverse},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualMenuFunctions) = {
    {"create", lua_action_menu::lua_veved2er_Menu_create},
    {"alignItemsInRows", lua_action_menu::lua_veved2er_Menu_alignItemsInRows},
    {"alignItemsInColumns", lua_action_menu::lua_veved2er_Menu_alignItemsInColumns},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualMenuItemFontFunctions) = {
    {"create", lua_action_menu::lua_veved2er_MenuItemFont_create},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualMenuItemImageFunctions) = {
    {"create", lua_action_menu::lua_veved2er_MenuItemImage_create},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualMenuItemLabelFunctions) = {
    {"create", lua_action_menu::lua_veved2er_MenuItemLabel_create},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualMenuItemSpriteFunctions) = {
    {"create", lua_action_menu::lua_veved2er_MenuItemSprite_create},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualMenuItemToggleFunctions) = {
    {"create", lua_action_menu::lua_veved2er_MenuItemToggle_create},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualLayerMultiplexFunctions) = {
    {"create", lua_action_menu::lua_veved2er_LayerMultiplex_create},
    {nullptr, nullptr},
};

} // namespace veved2d
