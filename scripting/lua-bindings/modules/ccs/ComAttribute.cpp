// The studio components attached by the editor's scene files and the two
// older readers of GUI and scene files.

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
using Attr = ComAttribute;
using CA = ComAudio;
using Ext = ComExtensionData;
using Gui = GUIReader;
using SR = SceneReader;

std::string noText()
{
    return std::string();
}

constexpr Row kComAttributeRows[] = {
    method<Attr, Member<&Attr::getFloat, Str, Opt<Float, 0>>>("getFloat"),
    method<Attr, Member<&Attr::getString, Str, Opt<Str, &noText>>>("getString"),
    method<Attr, Member<&Attr::setFloat, Str, Float>>("setFloat"),
    method<Attr, Member<&Attr::setString, Str, Str>>("setString"),
    method<Attr, Member<&Attr::getBool, Str, Opt<Bool, false>>>("getBool"),
    method<Attr, Member<&Attr::setInt, Str, Int>>("setInt"),
    method<Attr, Member<&Attr::parse, Str>>("parse"),
    method<Attr, Member<&Attr::getInt, Str, Opt<Int, 0>>>("getInt"),
    method<Attr, Member<&Attr::setBool, Str, Bool>>("setBool"),
    function<Attr, Static<&Attr::create>>("create"),
    function<Attr, Returning<Ref, Static<&Attr::createInstance>>>("createInstance"),
};

constexpr Row kComAudioRows[] = {
    method<CA, Member<&CA::stopAllEffects>>("stopAllEffects"),
    method<CA, Member<&CA::getEffectsVolume>>("getEffectsVolume"),
    method<CA, Member<&CA::stopEffect, UInt>>("stopEffect"),
    method<CA, Member<&CA::getBackgroundMusicVolume>>("getBackgroundMusicVolume"),
    method<CA, Member<&CA::willPlayBackgroundMusic>>("willPlayBackgroundMusic"),
    method<CA, Member<&CA::setBackgroundMusicVolume, Float>>("setBackgroundMusicVolume"),
    method<CA, Member<&PlayableProtocol::start>>("start"),
    method<CA, Member<overload<void()>(&CA::stopBackgroundMusic)>,
           Member<overload<void(bool)>(&CA::stopBackgroundMusic), Bool>>("stopBackgroundMusic"),
    method<CA, Member<&CA::pauseBackgroundMusic>>("pauseBackgroundMusic"),
    method<CA, Member<&CA::isBackgroundMusicPlaying>>("isBackgroundMusicPlaying"),
    method<CA, Member<&CA::isLoop>>("isLoop"),
    method<CA, Member<&CA::resumeAllEffects>>("resumeAllEffects"),
    method<CA, Member<&CA::pauseAllEffects>>("pauseAllEffects"),
    method<CA, Member<&CA::preloadBackgroundMusic, CStr>>("preloadBackgroundMusic"),
    method<CA, Member<overload<void(const char*)>(&CA::playBackgroundMusic), CStr>,
           Member<overload<void(const char*, bool)>(&CA::playBackgroundMusic), CStr, Bool>,
           Member<overload<void()>(&CA::playBackgroundMusic)>>("playBackgroundMusic"),
    method<CA, Member<&PlayableProtocol::stop>>("stop"),
    method<CA, Member<&CA::end>>("endToLua", "end"),
    method<CA, Member<overload<unsigned int(const char*)>(&CA::playEffect), CStr>,
           Member<overload<unsigned int(const char*, bool)>(&CA::playEffect), CStr, Bool>,
           Member<overload<unsigned int()>(&CA::playEffect)>>("playEffect"),
    method<CA, Member<&CA::preloadEffect, CStr>>("preloadEffect"),
    method<CA, Member<&CA::setLoop, Bool>>("setLoop"),
    method<CA, Member<&CA::unloadEffect, CStr>>("unloadEffect"),
    method<CA, Member<&CA::rewindBackgroundMusic>>("rewindBackgroundMusic"),
    method<CA, Member<&CA::pauseEffect, UInt>>("pauseEffect"),
    method<CA, Member<&CA::resumeBackgroundMusic>>("resumeBackgroundMusic"),
    method<CA, Member<&CA::setFile, Str>>("setFile"),
    method<CA, Member<&CA::setEffectsVolume, Float>>("setEffectsVolume"),
    method<CA, Member<&CA::getFile>>("getFile"),
    method<CA, Member<&CA::resumeEffect, UInt>>("resumeEffect"),
    function<CA, Static<&CA::create>>("create"),
    function<CA, Returning<Ref, Static<&CA::createInstance>>>("createInstance"),
};

constexpr Row kComControllerRows[] = {
    constructor<ComController, New<>>(),
    function<ComController, Static<&ComController::create>>("create"),
    function<ComController, Returning<Ref, Static<&ComController::createInstance>>>("createInstance"),
};

constexpr Row kComExtensionDataRows[] = {
    constructor<Ext, New<>>(),
    method<Ext, Member<&Ext::setActionTag, Int>>("setActionTag"),
    method<Ext, Member<&Ext::getCustomProperty>>("getCustomProperty"),
    method<Ext, Member<&Ext::getActionTag>>("getActionTag"),
    method<Ext, Member<&Ext::setCustomProperty, Str>>("setCustomProperty"),
    function<Ext, Static<&Ext::create>>("create"),
    function<Ext, Returning<Ref, Static<&Ext::createInstance>>>("createInstance"),
};

constexpr Row kComRenderRows[] = {
    method<ComRender, Member<&ComRender::setNode, Obj<Node>>>("setNode"),
    method<ComRender, Member<&ComRender::getNode>>("getNode"),
    function<ComRender, Static<overload<ComRender*(Node*, const char*)>(&ComRender::create), Obj<Node>, CStr>,
             Static<overload<ComRender*()>(&ComRender::create)>>("create"),
    function<ComRender, Returning<Ref, Static<&ComRender::createInstance>>>("createInstance"),
};

constexpr Row kGUIReaderRows[] = {
    method<Gui, Member<&Gui::setFilePath, Str>>("setFilePath"),
    method<Gui, Member<&Gui::widgetFromJsonFile, CStr>>("widgetFromJsonFile"),
    method<Gui, Member<&Gui::getFilePath>>("getFilePath"),
    method<Gui, Member<&Gui::widgetFromBinaryFile, CStr>>("widgetFromBinaryFile"),
    method<Gui, Member<&Gui::getVersionInteger, CStr>>("getVersionInteger"),
    function<Gui, Static<&Gui::destroyInstance>>("destroyInstance"),
    function<Gui, Static<&Gui::getInstance>>("getInstance"),
};

Node* createNodeWithSceneFile(SR* reader, const std::string& file, int attachType)
{
    return reader->createNodeWithSceneFile(file, static_cast<SR::AttachComponentType>(attachType));
}

// Userdata kept across the destruction are refused as receivers afterwards.
void destroySceneReader(lua_State* L)
{
    luaconv_forget_plain_object(L, SR::peekInstance());
    SR::destroyInstance();
}

using Target = Callback<std::function<void(Ref*, void*)>>;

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

const ClassTable kStudio_ComAttribute = classTable<Attr>("cc.Component", kComAttributeRows);
const ClassTable kStudio_ComAudio = classTable<CA>("cc.Component", kComAudioRows);
const ClassTable kStudio_ComController = classTable<ComController>("cc.Component", kComControllerRows);
const ClassTable kStudio_ComExtensionData = classTable<Ext>("cc.Component", kComExtensionDataRows);
const ClassTable kStudio_ComRender = classTable<ComRender>("cc.Component", kComRenderRows);
const ClassTable kStudio_GUIReader = classTable<Gui>("cc.Ref", kGUIReaderRows);
const ClassTable kStudio_SceneReader = classTable<SR>("", kSceneReaderRows);

} // namespace veved2d
