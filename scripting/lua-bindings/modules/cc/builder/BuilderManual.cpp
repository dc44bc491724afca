// The builder proxy and the builder extras. Arguments that name objects
// are tested against their Lua class (nil passes as null); a Lua function
// gets a handler id only where it is stored.

#include "scripting/lua-bindings/modules/cc/builder/BuilderManual.h"

#include "engine/editor-support/builder/CCBAnimationManager.h"
#include "engine/editor-support/builder/CCBReader.h"
#include "engine/scene2d/actions/InstantActions.h"
#include "scripting/lua-bindings/binder/Binder.h"
#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/modules/cc/builder/Classes.h"
#include "scripting/lua-bindings/modules/ccs/StudioModules.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"
#include "scripting/lua-engine/CCBProxy.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <string>
#include <typeinfo>

namespace veved2d {

namespace {

using vevedbuilder::CCBAnimationManager;
using vevedbuilder::CCBReader;

// A null state returns at once.
template <int (*Body)(lua_State*, LuaErrorRecord&)>
int entry(lua_State* L)
{
    // The bodies describe a refused call in the error record and return 0 instead of raising a Lua
    // error themselves, so their C++ locals are destroyed normally.
    return L ? luaerr_guarded<Body>(L) : 0;
}

// ---- cc.CCBProxy ----

int createBody(lua_State* L, LuaErrorRecord& err)
{
    // Called with a colon on the class, so slot 1 is the class table and is left out of the count;
    // there is no proxy to check yet.
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        err.count(LuaErrorText::CountFormat, "cc.CCBProxy:create", argc, 0);
        // The count call supplies the name and the numbers, and the format then selects this
        // function's own wording.
        err.format = luaerr_text::kCountCCBProxyCreate;
        return 0;
    }
    luaconv_push_object<CCBProxy>(L, "cc.CCBProxy", CCBProxy::create());
    return 1;
}

// The receiver and the count; the proxy or null with the record set.
CCBProxy* proxyCall(lua_State* L, LuaErrorRecord& err, const char* method, const char* context, const char* format,
                    int low, int high, int expected)
{
    // The receiver is tested before the count, so a call with both wrong reports the receiver.
    // Callers return 0 at once on null, since the record is already filled.
    auto* proxy = luaManualSelf<CCBProxy>(L, "cc.CCBProxy");
    if (!proxy) {
        err.set(LuaErrorText::InvalidSelf, method);
        return nullptr;
    }
    const int argc = lua_gettop(L) - 1;
    // low and high decide what is accepted, while expected appears only in the message:
    // readCCBFromFile takes 2 or 3 arguments and reports 2.
    if (argc < low || argc > high) {
        err.count(LuaErrorText::CountFormat, context, argc, expected);
        err.format = format;
        return nullptr;
    }
    return proxy;
}

int createCCBReaderBody(lua_State* L, LuaErrorRecord& err)
{
    CCBProxy* proxy = proxyCall(L, err, "createCCBReader", "cc.CCBProxy:createCCBReader",
                                luaerr_text::kCountCCBProxyFunction, 0, 0, 0);
    if (!proxy)
        return 0;
    luaconv_push_object<CCBReader>(L, "cc.CCBReader", proxy->createCCBReader());
    return 1;
}

int readCCBFromFileBody(lua_State* L, LuaErrorRecord& err)
{
    CCBProxy* proxy = proxyCall(L, err, "readCCBFromFile", "cc.CCBReader:readCCBFromFile",
                                luaerr_text::kCountCCBProxyFunction, 2, 3, 2);
    if (!proxy)
        return 0;
    CCBReader* reader = nullptr;
    // The reader is the second argument, so it sits in slot 3. It is tested before anything is
    // loaded, and a wrong type ends the call with no work done.
    if (!luaManualToObject<CCBReader>(L, 3, "cc.CCBReader", &reader)) {
        err.set(LuaErrorText::InvalidArguments, "lua_veved2er_vevedbuilder_CCBProxy_readCCBFromFile");
        return 0;
    }
    // The pointer refers to the Lua string in slot 2, which stays on the stack, and so stays
    // valid, until this function returns.
    const char* file = tolua_tostring(L, 2, nullptr);
    // The default of 1 applies only when slot 4 is absent: with two arguments setOwner is true,
    // but an explicit nil as the third counts as false.
    const bool setOwner = tolua_toboolean(L, 4, 1) != 0;
    luaconv_push_object<Node>(L, "cc.Node", proxy->readCCBFromFile(file, reader, setOwner));
    return 1;
}

int getNodeTypeNameBody(lua_State* L, LuaErrorRecord& err)
{
    CCBProxy* proxy = proxyCall(L, err, "getNodeTypeName", "cc.CCBProxy:getNodeTypeName",
                                luaerr_text::kCountLeadingBlank, 1, 1, 1);
    if (!proxy)
        return 0;
    Node* node = nullptr;
    if (!luaManualToObject<Node>(L, 2, "cc.Node", &node)) {
        err.set(LuaErrorText::InvalidArguments, "lua_veved2er_vevedbuilder_CCBProxy_getNodeTypeName");
        return 0;
    }
    const char* name = proxy->getNodeTypeName(node);
    // A null name reaches the script as nil, so it can be told from an empty string.
    if (name)
        lua_pushstring(L, name);
    else
        lua_pushnil(L);
    return 1;
}

int setCallbackBody(lua_State* L, LuaErrorRecord& err)
{
    CCBProxy* proxy = proxyCall(L, err, "setCallback", "cc.CCBProxy:setCallback", luaerr_text::kCountLeadingBlank,
                                2, 3, 2);
    if (!proxy)
        return 0;
    Node* node = nullptr;
    if (!luaManualToObject<Node>(L, 2, "cc.Node", &node)) {
        err.set(LuaErrorText::InvalidArguments, "lua_veved2er_vevedbuilder_CCBProxy_setCallback");
        return 0;
    }
    // With two arguments the top is 3 and the mask is 1. A given number goes through the checked
    // conversion to int32_t, as casting an out-of-range double directly would be undefined. An
    // empty result makes the test below skip the registration.
    const std::optional<int32_t> mask =
        lua_gettop(L) >= 4 ? checked::refuse<int32_t>(lua_tonumber(L, 4), "cc.CCBProxy:setCallback") : 1;
    // The function is registered only after the node is known to take a callback for this mask. An
    // id made earlier would have no owner when the test fails, and the Lua function would stay
    // referenced. A nil node passes the type test above and ends here without an effect.
    if (node && mask && CCBProxy::takesCallback(node, *mask))
        proxy->setCallback(node, toluafixRegisterFunction(L, 3), *mask);
    return 0;
}

VEVED_LUA_MANUAL_FUNCTIONS(kProxyFunctions) = {
    {"create", entry<createBody>},
    {"createCCBReader", entry<createCCBReaderBody>},
    {"readCCBFromFile", entry<readCCBFromFileBody>},
    {"getNodeTypeName", entry<getNodeTypeNameBody>},
    {"setCallback", entry<setCallbackBody>},
};

// ---- the extras ----

int loadBody(lua_State* L, LuaErrorRecord& err)
{
    auto* reader = luaManualSelf<CCBReader>(L, "cc.CCBReader");
    if (!reader) {
        err.set(LuaErrorText::InvalidSelf, "load");
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    // The arguments are the file, an optional owner and an optional parent size, in slots 2 to 4.
    if (argc < 1 || argc > 3) {
        err.count(LuaErrorText::CountNewline, "cc.CCBReader:load", argc, 1);
        return 0;
    }
    std::string file;
    if (!luaconv_to_std_string(L, 2, &file))
        return 0;
    Node* node = nullptr;
    // The count, not the values, selects the reader's overload: one argument passes the file
    // alone, two add the owner, three add the size as well. An explicit nil owner still counts, so
    // load(file, nil) takes the owner form with a null pointer.
    if (argc == 1) {
        node = reader->readNodeGraphFromFile(file.c_str());
    } else {
        Ref* owner = nullptr;
        if (!luaManualToObject<Ref>(L, 3, "cc.Ref", &owner)) {
            err.set(LuaErrorText::InvalidArguments, "lua_veved2er_vevedbuilder_CCBReader_load");
            return 0;
        }
        if (argc == 2) {
            node = reader->readNodeGraphFromFile(file.c_str(), owner);
        } else {
            Size parent;
            // The size is read only when a third argument was given, and the graph is not loaded
            // if its conversion fails.
            if (!luaconv_to_size(L, 4, &parent))
                return 0;
            node = reader->readNodeGraphFromFile(file.c_str(), owner, parent);
        }
    }
    luaconv_push_object<Node>(L, "cc.Node", node);
    return 1;
}

int setCallFuncForLuaCallbackNamedBody(lua_State* L, LuaErrorRecord& err)
{
    auto* manager = luaManualSelf<CCBAnimationManager>(L, "cc.CCBAnimationManager");
    if (!manager) {
        err.set(LuaErrorText::InvalidSelf, "setCallFuncForLuaCallbackNamed");
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) {
        err.count(LuaErrorText::CountNewline, "cc.CCBAnimationManager:setCallFuncForLuaCallbackNamed", argc, 1);
        return 0;
    }
    CallFunc* action = nullptr;
    // The action is tested against cc.CallFunc, not just any action class, because the manager is
    // handed a CallFunc pointer.
    if (!luaManualToObject<CallFunc>(L, 2, "cc.CallFunc", &action)) {
        err.set(LuaErrorText::InvalidArguments,
                "lua_veved2er_vevedbuilder_CCBAnimationManager_setCallFuncForLuaCallbackNamed");
        return 0;
    }
    const char* name = tolua_tostring(L, 3, "");
    // The default in the line above covers only an absent slot. A value that is neither string nor
    // number, such as nil or a table, still gives null, and this test turns it into an empty name.
    manager->setCallFuncForLuaCallbackNamed(action, name ? name : "");
    return 0;
}

// Written rows hold a finished Lua C function instead of one built from a member pointer, so the
// body does its own receiver, count and type checks.
const binder::Row kReaderExtraRows[] = {
    binder::written("load", entry<loadBody>),
};
const binder::Row kManagerExtraRows[] = {
    binder::written("setCallFuncForLuaCallbackNamed", entry<setCallFuncForLuaCallbackNamedBody>),
};
const binder::ClassTable kReaderExtras = binder::classTable<CCBReader>("", kReaderExtraRows);
const binder::ClassTable kManagerExtras = binder::classTable<CCBAnimationManager>("", kManagerExtraRows);

} // namespace

// The class is declared with cc.Layer as its base before it is opened for functions. The first
// close ends the class and the second the cc module, so the two opens stay balanced.
int lua_register_CCBProxy(lua_State* L)
{
    luaclass_open_module(L, "cc");
    luaclass_declare(L, "CCBProxy", "cc.CCBProxy", "cc.Layer");
    luaclass_begin(L, "CCBProxy");
    // The length comes from the array itself, 5 entries at present. The table has no null entry at
    // its end, so the count must be passed, and a new function needs only a new row.
    luaclass_functions(L, kProxyFunctions, sizeof(kProxyFunctions) / sizeof(kProxyFunctions[0]));
    luaclass_close(L);
    luaclass_close(L);
    // Links the C++ type name to the Lua class, so conversions that look up an object's type in
    // this map find cc.CCBProxy.
    luaconv_typeid_to_lua_type[typeid(CCBProxy).name()] = "cc.CCBProxy";
    return 1;
}

// The proxy is registered as a class of its own, while the two extras only add functions to the
// reader and animation manager classes of the builder module. Those classes have to be registered
// before this runs.
int lua_register_builder_manual(lua_State* L)
{
    lua_register_CCBProxy(L);
    binder::extendClass(L, kBuilderModule, kReaderExtras);
    binder::extendClass(L, kBuilderModule, kManagerExtras);
    return 1;
}

} // namespace veved2d
