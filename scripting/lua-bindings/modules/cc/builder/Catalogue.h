#pragma once

// The classes of the builder module (in "cc") in registration
// order (each after its Lua base). X(Class) is a registered class, whose
// class table kBuilder_<Class> is defined with its rows in its class group's
// file under generated/; LATER(Class) is one still to come (no Lua class yet).
//
// A class issue enters its classes by turning their LATER(...) into X(...) at
// their place here and defining, in its own file,
//   const binder::ClassTable kBuilder_<Class> = binder::classTable<T>("<Lua base>", kRows);
// (with VEVED_LUA_CLASS(T, "<Lua name>") visible to every user of T).

#include "scripting/lua-bindings/binder/Binder.h"

#define VEVED_BUILDER_CLASSES(X, LATER) \
    X(CCBAnimationManager) \
    X(CCBReader)

namespace veved2d {

#define VEVED_BUILDER_DECLARE(Class) extern const binder::ClassTable kBuilder_##Class;
#define VEVED_BUILDER_NOTHING(Class)
VEVED_BUILDER_CLASSES(VEVED_BUILDER_DECLARE, VEVED_BUILDER_NOTHING)
#undef VEVED_BUILDER_DECLARE
#undef VEVED_BUILDER_NOTHING

} // namespace veved2d
