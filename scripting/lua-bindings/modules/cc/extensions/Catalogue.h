#pragma once

// The classes of the extension module (in "cc") in registration
// order (each after its Lua base). X(Class) is a registered class, whose
// class table kExtension_<Class> is defined with its rows in its class group's
// file under generated/; LATER(Class) is one still to come (no Lua class yet).
//
// A class issue enters its classes by turning their LATER(...) into X(...) at
// their place here and defining, in its own file,
//   const binder::ClassTable kExtension_<Class> = binder::classTable<T>("<Lua base>", kRows);
// (with VEVED_LUA_CLASS(T, "<Lua name>") visible to every user of T).

#include "scripting/lua-bindings/binder/Binder.h"

#define VEVED_EXTENSION_CLASSES(X, LATER) \
    X(AssetsManagerEx) \
    X(ParticleSystem3D) \
    X(Control) \
    X(ControlHuePicker) \
    X(TableViewCell) \
    X(ControlStepper) \
    X(AssetsManager) \
    X(ControlColourPicker) \
    X(PUParticleSystem3D) \
    X(ControlButton) \
    X(ControlSlider) \
    X(ControlSaturationBrightnessPicker) \
    X(ScrollView) \
    X(Manifest) \
    X(ControlPotentiometer) \
    X(EventAssetsManagerEx) \
    X(TableView) \
    X(EventListenerAssetsManagerEx) \
    X(ControlSwitch)

namespace veved2d {

#define VEVED_EXTENSION_DECLARE(Class) extern const binder::ClassTable kExtension_##Class;
#define VEVED_EXTENSION_NOTHING(Class)
VEVED_EXTENSION_CLASSES(VEVED_EXTENSION_DECLARE, VEVED_EXTENSION_NOTHING)
#undef VEVED_EXTENSION_DECLARE
#undef VEVED_EXTENSION_NOTHING

} // namespace veved2d
