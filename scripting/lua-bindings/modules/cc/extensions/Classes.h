/*
 * Gives the binder the Lua type name for each C++ class that the extension rows take, return or
 * register. The engine classes are only declared, so a file that binds their members must also
 * include their engine headers. The names then serve for testing arguments and pushing results,
 * and they have to be visible wherever a row uses the type. Naming a class here does not register
 * it: that takes an entry in the catalogue and a class table, which also states the Lua base.
 */
#pragma once

// Lua type names of the extension module's classes (all in "cc"); their
// class tables are declared by LuaExtensionCatalogue.h.

#include "scripting/lua-bindings/binder/Binder.h"

namespace veved2d {
class ParticleSystem3D;
class PUParticleSystem3D;
// From here to PUObserver the classes have a name but no catalogue entry, so a script cannot hold
// an object of these types.
class Particle3DAffector;
class Particle3DEmitter;
class Particle3DRender;
class PUBehaviour;
class PUEmitter;
class PUListener;
class PUObserver;
namespace extension {
// These live in the nested extension namespace, while the particle classes sit directly in
// veved2d. A declaration in the wrong one would introduce a different, never defined class, and
// the name mapping would miss the engine's type.
class AssetsManager;
class AssetsManagerEx;
class Control;
class ControlButton;
class ControlColourPicker;
class ControlHuePicker;
class ControlPotentiometer;
class ControlSaturationBrightnessPicker;
class ControlSlider;
class ControlStepper;
class ControlSwitch;
class EventAssetsManagerEx;
class EventListenerAssetsManagerEx;
class Manifest;
class ScrollView;
class TableView;
class TableViewCell;
} // namespace extension
} // namespace veved2d

// The mappings stand outside the namespaces and therefore spell out each full type name. This
// group follows the catalogue entry for entry; a class added there needs its line here too.
VEVED_LUA_CLASS(veved2d::extension::AssetsManagerEx, "cc.AssetsManagerEx")
VEVED_LUA_CLASS(veved2d::ParticleSystem3D, "cc.ParticleSystem3D")
VEVED_LUA_CLASS(veved2d::extension::Control, "cc.Control")
VEVED_LUA_CLASS(veved2d::extension::ControlHuePicker, "cc.ControlHuePicker")
VEVED_LUA_CLASS(veved2d::extension::TableViewCell, "cc.TableViewCell")
VEVED_LUA_CLASS(veved2d::extension::ControlStepper, "cc.ControlStepper")
VEVED_LUA_CLASS(veved2d::extension::AssetsManager, "cc.AssetsManager")
VEVED_LUA_CLASS(veved2d::extension::ControlColourPicker, "cc.ControlColourPicker")
VEVED_LUA_CLASS(veved2d::PUParticleSystem3D, "cc.PUParticleSystem3D")
VEVED_LUA_CLASS(veved2d::extension::ControlButton, "cc.ControlButton")
VEVED_LUA_CLASS(veved2d::extension::ControlSlider, "cc.ControlSlider")
VEVED_LUA_CLASS(veved2d::extension::ControlSaturationBrightnessPicker, "cc.ControlSaturationBrightnessPicker")
VEVED_LUA_CLASS(veved2d::extension::ScrollView, "cc.ScrollView")
VEVED_LUA_CLASS(veved2d::extension::Manifest, "cc.Manifest")
VEVED_LUA_CLASS(veved2d::extension::ControlPotentiometer, "cc.ControlPotentiometer")
VEVED_LUA_CLASS(veved2d::extension::EventAssetsManagerEx, "cc.EventAssetsManagerEx")
VEVED_LUA_CLASS(veved2d::extension::TableView, "cc.TableView")
VEVED_LUA_CLASS(veved2d::extension::EventListenerAssetsManagerEx, "cc.EventListenerAssetsManagerEx")
VEVED_LUA_CLASS(veved2d::extension::ControlSwitch, "cc.ControlSwitch")

// Parts of a particle system: no registrar registers them (only nil
// passes for them, and they push nil).
VEVED_LUA_CLASS(veved2d::Particle3DEmitter, "cc.Particle3DEmitter")
VEVED_LUA_CLASS(veved2d::Particle3DAffector, "cc.Particle3DAffector")
VEVED_LUA_CLASS(veved2d::Particle3DRender, "cc.Particle3DRender")
VEVED_LUA_CLASS(veved2d::PUEmitter, "cc.PUEmitter")
VEVED_LUA_CLASS(veved2d::PUBehaviour, "cc.PUBehaviour")
VEVED_LUA_CLASS(veved2d::PUObserver, "cc.PUObserver")
VEVED_LUA_CLASS(veved2d::PUListener, "cc.PUListener")
