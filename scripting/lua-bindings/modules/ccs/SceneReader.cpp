// The older reader of scene files.

#include "scripting/lua-bindings/modules/ccs/ComponentClasses.h"

#include "scripting/lua-bindings/binder/BinderSingleton.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-bindings/modules/ccs/Catalogue.h"

#include "engine/editor-support/studio/components/ComAttribute.h"
#include "engine/editor-support/studio/components/ComAudio.h"
#include "engine/editor-support/studio/components/ComController.h"
#include "engine/editor-support/studio/components/ComExtensionData.h"
#include "engine/editor-support/studio/components/ComRender.h"
#include "engine/editor-support/studio/older/GUIReader.h"
#include "engine/editor-support/studio/older/SceneReader.h"
#include "engine/ui/widget/Widget.h"
#include "scripting/lua-engine/LuaPlainObjects.h"

namespace veved2d {

namespace {

using namespace binder;
using namespace vevedstudio;
using SR = SceneReader;

using Target = Callback<std::function<void(Ref*, void*)>>;

// Exposes the scene reader to Lua through a table of rows, with two helpers where a member cannot
// be bound directly. This one takes the attach type as an int, which a script can pass, and casts
// it to the reader's enum; its row fills in 0 when the argument is left out. The other stands
// behind destroyInstance and clears the Lua side's record of the reader before the object goes.
Node* createNodeWithSceneFile(SR* reader, const std::string& file, int attachType)
{
    return reader->createNodeWithSceneFile(file, static_cast<SR::AttachComponentType>(attachType));
}

// Userdata kept across the destruction are refused as receivers afterwards.
void destroySceneReader(lua_State* L)
{
    // Has to come before destroyInstance: peekInstance supplies the address to forget, and once
    // the reader is destroyed that address can no longer be asked for.
    luaconv_forget_plain_object(L, SR::peekInstance());
    SR::destroyInstance();
}

constexpr Row kSceneReaderRows[] = {
    method<SR, Member<&SR::setTarget, Target>>("setTarget"),
    method<SR, Func<&createNodeWithSceneFile, Str, Opt<Int, 0>>>("createNodeWithSceneFile"),
    method<SR, Member<&SR::getAttachComponentType>>("getAttachComponentType"),
    method<SR, Member<&SR::getNodeByTag, Int>>("getNodeByTag"),
    function<SR, DestroySingleton<&destroySceneReader>>("destroyInstance"),
    function<SR, Static<&SR::sceneReaderVersion>>("sceneReaderVersion"),
    function<SR, Plain<Static<&SR::getInstance>>>("getInstance"),
};

} // namespace

const ClassTable kStudio_SceneReader = classTable<SR>("", kSceneReaderRows);

} // namespace veved2d
