#pragma once

// The extension module for binding tests: its classes under "cc" in
// registration order, then the hand-written extras.

#include "engine/extensions/GUI/Control.h"
#include "engine/extensions/GUI/ControlButton.h"
#include "engine/extensions/GUI/ControlColourPicker.h"
#include "engine/extensions/GUI/ControlHuePicker.h"
#include "engine/extensions/GUI/ControlPotentiometer.h"
#include "engine/extensions/GUI/ControlSaturationBrightnessPicker.h"
#include "engine/extensions/GUI/ControlSlider.h"
#include "engine/extensions/GUI/ControlStepper.h"
#include "engine/extensions/GUI/ControlSwitch.h"
#include "engine/scene3d/particles/PUParticleSystem3D.h"
#include "engine/scene3d/particles/ParticleSystem3D.h"
#include "scripting/lua-bindings/generated/LuaExtensionClasses.h"
#include "scripting/lua-bindings/manual/LuaExtensionManual.h"

#include <lua.hpp>

namespace extensionhost {

using namespace veved2d;
namespace ext = veved2d::extension;

inline const binder::ClassTable kParticleSystem3D = binder::classTable<ParticleSystem3D>("cc.Node");
inline const binder::ClassTable kControl = binder::classTable<ext::Control>("cc.Layer");
inline const binder::ClassTable kControlHuePicker = binder::classTable<ext::ControlHuePicker>("cc.Control");
inline const binder::ClassTable kControlStepper = binder::classTable<ext::ControlStepper>("cc.Control");
inline const binder::ClassTable kControlColourPicker = binder::classTable<ext::ControlColourPicker>("cc.Control");
inline const binder::ClassTable kPUParticleSystem3D =
    binder::classTable<PUParticleSystem3D>("cc.ParticleSystem3D");
inline const binder::ClassTable kControlButton = binder::classTable<ext::ControlButton>("cc.Control");
inline const binder::ClassTable kControlSlider = binder::classTable<ext::ControlSlider>("cc.Control");
inline const binder::ClassTable kControlSaturationBrightnessPicker =
    binder::classTable<ext::ControlSaturationBrightnessPicker>("cc.Control");
inline const binder::ClassTable kControlPotentiometer = binder::classTable<ext::ControlPotentiometer>("cc.Control");
inline const binder::ClassTable kControlSwitch = binder::classTable<ext::ControlSwitch>("cc.Control");

inline const binder::ClassTable* const kClasses[] = {
    &kExt_AssetsManagerEx, &kParticleSystem3D, &kControl, &kControlHuePicker, &kExt_TableViewCell,
    &kControlStepper, &kExt_AssetsManager, &kControlColourPicker, &kPUParticleSystem3D, &kControlButton,
    &kControlSlider, &kControlSaturationBrightnessPicker, &kExt_ScrollView, &kExt_Manifest, &kControlPotentiometer,
    &kExt_EventAssetsManagerEx, &kExt_TableView, &kExt_EventListenerAssetsManagerEx, &kControlSwitch,
};
inline const binder::ModuleTable kModule = {"cc", "lua_veved2er_extension_", kClasses,
                                            sizeof(kClasses) / sizeof(kClasses[0])};

// The classes, without the extras.
inline void registerClasses(lua_State* L)
{
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    binder::registerModule(L, kModule);
    lua_pop(L, 1);
}

// The module's registration step: the classes, then the extras.
inline void registerModule(lua_State* L)
{
    registerClasses(L);
    lua_register_extension_manual(L);
}

} // namespace extensionhost
