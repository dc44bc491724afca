// The hand-written cc.CSLoader functions: createNode (with a Lua function
// called for every node the loader makes) and createTimeline.

#include "scripting/lua-bindings/binder/BinderHandler.h"
#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/modules/ccs/Classes.h"
#include "scripting/lua-bindings/modules/ccs/StudioModules.h"
#include "scripting/lua-bindings/modules/ccs/StudioModuleManual.h"

#include "engine/editor-support/studio/loader/CSLoader.h"
#include "engine/editor-support/studio/timeline/ActionTimeline.h"
#include "engine/scene2d/nodes/Node.h"
#include "scripting/lua-engine/LuaStack.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"
#include "scripting/lua-engine/ToluaFix.h"

namespace veved2d {

namespace {

// 1 argument: the file; 2: the file and a function, called with each node
// the loader makes, before the call returns. Its id stays with the node
// (a custom handler kind), or goes at once when no node is made.
int createNodeBody(lua_State* L, LuaErrorRecord& err)
{
    const int argc = lua_gettop(L) - 1;
    std::string file;
    if ((argc != 1 && argc != 2) || !luaconv_to_std_string(L, 2, &file)) {
        err.count(LuaErrorText::CountOverloaded, "cc.CSLoader:createNode", argc, 1);
        return 0;
    }
    if (argc == 1) {
        luaconv_push_object<Node>(L, "cc.Node", CSLoader::createNode(file));
        return 1;
    }
    const int handler = toluafixRegisterFunction(L, 3);
    Node* node = CSLoader::createNode(file, [handler](Ref* object) {
        LuaStack* stack = binder::SharedHandler::installedStack();
        if (!object || !handler || !stack)
            return;
        stack->pushRefObject(object, "cc.Ref");
        stack->callHandler(handler, 1);
    });
    if (handler) {
        if (node)
            ScriptHandlerMgr::getInstance()->registerCustomScriptHandler(node, handler);
        else
            toluafixUnregisterFunction(L, handler);
    }
    luaconv_push_object<Node>(L, "cc.Node", node);
    return 1;
}

// A file name that does not convert gives no results.
int createTimelineBody(lua_State* L, LuaErrorRecord& err)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        err.count(LuaErrorText::CountStatic, "cc.CSLoader:createTimeline", argc, 1);
        return 0;
    }
    std::string file;
    if (!luaconv_to_std_string(L, 2, &file))
        return 0;
    luaconv_push_object<vevedstudio::timeline::ActionTimeline>(L, "ccs.ActionTimeline",
                                                               CSLoader::createTimeline(file));
    return 1;
}

const binder::Row kCSLoaderManualRows[] = {
    binder::written("createTimeline", luaerr_guarded<createTimelineBody>, binder::RowKind::Static),
    binder::written("createNode", luaerr_guarded<createNodeBody>, binder::RowKind::Static),
};
const binder::ClassTable kCSLoaderManual = binder::classTable<CSLoader>("", kCSLoaderManualRows);

} // namespace

int lua_register_csloader_manual(lua_State* L)
{
    binder::extendClass(L, kCsLoaderModule, kCSLoaderManual);
    return 1;
}

} // namespace veved2d
