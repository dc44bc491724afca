// cc.CSLoader: the scene loader, not reference counted. "new" gives a
// loader Lua collects; getInstance the shared one as plain userdata, which
// destroyInstance cuts loose.

#include "scripting/lua-bindings/binder/BinderSingleton.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-bindings/modules/ccs/Catalogue.h"
#include "scripting/lua-bindings/modules/ccs/Classes.h"

#include "engine/editor-support/studio/loader/CSLoader.h"
#include "engine/editor-support/studio/timeline/ActionTimelineCache.h"
#include "engine/scene2d/nodes/Node.h"
#include "scripting/lua-engine/LuaPlainObjects.h"

namespace veved2d {

namespace studio_csloader {

using namespace binder;
using L_ = CSLoader;

// The shared loader destroys the shared timeline cache with it; neither is
// made only to be destroyed.
void destroyLoader(lua_State* L)
{
    luaconv_forget_plain_object(L, CSLoader::peekInstance());
    luaconv_forget_plain_object(L, vevedstudio::timeline::ActionTimelineCache::peekInstance());
    CSLoader::destroyInstance();
}

using Loaded = CSLoader::ccNodeLoadCallback;

const Row kCSLoaderRows[] = {
    constructor<L_, New<>>(),
    method<L_, Member<&L_::createNodeFromJson, Str>>("createNodeFromJson"),
    method<L_, Member<overload<Node*(const std::string&)>(&L_::createNodeWithFlatBuffersFile), Str>>(
        "createNodeWithFlatBuffersFile"),
    method<L_, Member<&L_::loadNodeWithFile, Str>>("loadNodeWithFile"),
    method<L_, Member<&L_::bindCallback, Str, Str, Obj<ui::Widget>, Obj<Node>>>("bindCallback"),
    method<L_, Member<&L_::setJsonPath, Str>>("setJsonPath"),
    method<L_, Member<&L_::init>>("init"),
    method<L_, Member<&L_::loadNodeWithContent, Str>>("loadNodeWithContent"),
    method<L_, Member<&L_::isRecordJsonPath>>("isRecordJsonPath"),
    method<L_, Member<&L_::getJsonPath>>("getJsonPath"),
    method<L_, Member<&L_::setRecordJsonPath, Bool>>("setRecordJsonPath"),
    method<L_, Member<&L_::createNodeWithFlatBuffersForSimulator, Str>>("createNodeWithFlatBuffersForSimulator"),
    function<L_, DestroySingleton<&destroyLoader>>("destroyInstance"),
    // the second argument is counted, not read
    function<L_, Static<overload<Node*(const std::string&)>(&L_::createNodeWithVisibleSize), Str>,
             Static<overload<Node*(const std::string&, const Loaded&)>(&L_::createNodeWithVisibleSize), Str,
                    Callback<Loaded>>>("createNodeWithVisibleSize")
        .expecting(1),
    function<L_, Plain<Static<&L_::getInstance>>>("getInstance"),
};

} // namespace studio_csloader

const binder::ClassTable kStudio_CSLoader = binder::classTable<CSLoader>("", studio_csloader::kCSLoaderRows);

} // namespace veved2d
