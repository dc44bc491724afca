// The audio component attached by the editor's scene files.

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
using CA = ComAudio;

// CStr marks const char* parameters and Str the std::string kind. The three forms of
// playBackgroundMusic and of playEffect differ in argument count: playEffect("hit.wav", true)
// takes the two-argument form, playEffect("hit.wav") the one without a loop flag, and playEffect()
// the one without a file. playEffect returns an unsigned int, and stopEffect, pauseEffect and
// resumeEffect take a UInt, so a script must keep the result to control that one sound. The rows
// start and stop name PlayableProtocol's members, applied to the component through its base class.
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

} // namespace

// The member end is published to scripts as endToLua because end is a reserved word in Lua, and
// audio:end() would not parse. Keep that name when editing the rows. The table offers no
// constructor, so scripts obtain the component from create or createInstance, and what is common
// to components comes from the cc.Component base.
const ClassTable kStudio_ComAudio = classTable<CA>("cc.Component", kComAudioRows);

} // namespace veved2d
