// cc.FileUtils whole-file reads, cc.Application's 64-bit queries and the
// Lua-owned cc.Properties.

#include "scripting/lua-bindings/binder/Binder.h"
#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"
#include "scripting/lua-bindings/modules/cc/CcManual.h"

#include "engine/base/Data.h"
#include "engine/base/formats/Properties.h"
#include "engine/platform/files/FileUtils.h"
#include "scripting/lua-engine/LuaBasicConversions.h"

#include <string>

namespace veved2d {

namespace {

// The path argument of the reads: false (the count text filled) when the
// count is not 1 or the path does not convert.
bool filePathArgument(lua_State* L, LuaErrorRecord& err, const char* context, std::string* path)
{
    // Slot 1 holds the receiver of the colon call, so the argument count is the stack top less
    // one: files:getStringFromFile("a.txt") has two slots and gives argc 1.
    const int argc = lua_gettop(L) - 1;
    if (argc == 1 && luaconv_to_std_string(L, 2, path, context))
        return true;
    // A path that fails to convert takes this branch too, so the record can hold a given count of
    // 1 beside the expected 1.
    err.count(LuaErrorText::CountNewline, context, argc, 1);
    return false;
}

// The whole text, "" when the file cannot be read.
int getStringFromFileBody(lua_State* L, LuaErrorRecord& err)
{
    std::string path;
    if (!filePathArgument(L, err, "cc.FileUtils:getStringFromFile", &path))
        return 0;
    FileUtils* files = FileUtils::getInstance();
    // Without a FileUtils instance the fallback is an empty string, so the script still receives a
    // string and not nil.
    const std::string text = files ? files->getStringFromFile(path) : std::string();
    // The explicit length keeps zero bytes inside the text; lua_pushstring would stop at the first
    // one.
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// The bytes, zeros kept; nil when the file cannot be read or is empty.
int getDataFromFileBody(lua_State* L, LuaErrorRecord& err)
{
    std::string path;
    if (!filePathArgument(L, err, "cc.FileUtils:getDataFromFile", &path))
        return 0;
    FileUtils* files = FileUtils::getInstance();
    const Data data = files ? files->getDataFromFile(path) : Data();
    // Tested before the bytes are touched, so a null block is answered with nil and never reaches
    // the cast and the size conversion.
    if (data.isNull())
        lua_pushnil(L);
    else
        lua_pushlstring(L, reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
    return 1;
}

// Never an iOS device here.
int notIOS64Body(lua_State* L, LuaErrorRecord& err, const char* context)
{
    // Shared by both iOS queries, which differ only in the context text. An extra argument, as in
    // isIOS64bit(1), gives argc 1 and is refused before anything is pushed.
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        err.count(LuaErrorText::CountMethod, context, argc, 0);
        return 0;
    }
    // Pushed as a boolean because the number 0 counts as true in a Lua condition.
    lua_pushboolean(L, 0);
    return 1;
}
int isIOS64bitBody(lua_State* L, LuaErrorRecord& err)
{
    return notIOS64Body(L, err, "cc.Application:isIOS64bit");
}
int is64BitIOSDeviceBody(lua_State* L, LuaErrorRecord& err)
{
    return notIOS64Body(L, err, "cc.Application:is64BitIOSDevice");
}

// Owned by Lua: the collector deletes it.
int createNonRefCountedBody(lua_State* L, LuaErrorRecord& err)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        err.count(LuaErrorText::CountStatic, "cc.Properties:createNonRefCounted", argc, 1);
        return 0;
    }
    std::string url;
    if (!luaconv_to_std_string(L, 2, &url, "cc.Properties:createNonRefCounted")) {
        // Unlike the path reads above, a url that fails to convert gets its own text, so a wrong
        // type is not reported as a wrong count.
        err.set(LuaErrorText::InvalidArguments, "lua_veved2er_Properties_createNonRefCounted");
        return 0;
    }
    Properties* properties = Properties::createNonRefCounted(url);
    // A null result returns nil here, before the type lookup and the collector registration, which
    // both need an object.
    if (!properties) {
        lua_pushnil(L);
        return 1;
    }
    const char* type = lua_type_name_of<Properties>(properties, "cc.Properties");
    tolua_pushusertype(L, properties, type);
    // Registration works on the userdata just pushed, so it must follow tolua_pushusertype while
    // that value is still on top of the stack. Without it the collector would not own the object.
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

// The body is a template argument, so this wrapper keeps the plain Lua function signature that the
// tables below hold while the body also receives an error record.
int lua_veved2er_FileUtils_getStringFromFile(lua_State* L)
{
    return luaerr_guarded<getStringFromFileBody>(L);
}
int lua_veved2er_FileUtils_getDataFromFile(lua_State* L)
{
    return luaerr_guarded<getDataFromFileBody>(L);
}
int lua_veved2er_Application_isIOS64bit(lua_State* L)
{
    return luaerr_guarded<isIOS64bitBody>(L);
}
int lua_veved2er_Application_is64BitIOSDevice(lua_State* L)
{
    return luaerr_guarded<is64BitIOSDeviceBody>(L);
}
int lua_veved2er_Properties_createNonRefCounted(lua_State* L)
{
    return luaerr_guarded<createNonRefCountedBody>(L);
}

} // namespace

// Kept outside the unnamed namespace, so it has external linkage and other source files can name
// it; none of the tables below lists it.
int lua_veved2er_Properties_collect(lua_State* L)
{
    return binder::detail::collect<Properties>(L);
}

// The pair of null pointers marks the end of the list, so new entries go above it.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualFileUtilsFunctions) = {
    {"getStringFromFile", lua_veved2er_FileUtils_getStringFromFile},
    {"getDataFromFile", lua_veved2er_FileUtils_getDataFromFile},
    {nullptr, nullptr},
};

// Two script names for one answer: both wrappers end in notIOS64Body.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualApplicationFunctions) = {
    {"isIOS64bit", lua_veved2er_Application_isIOS64bit},
    {"is64BitIOSDevice", lua_veved2er_Application_is64BitIOSDevice},
    {nullptr, nullptr},
};

VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualPropertiesFunctions) = {
    {"createNonRefCounted", lua_veved2er_Properties_createNonRefCounted},
    {nullptr, nullptr},
};

} // namespace veved2d
