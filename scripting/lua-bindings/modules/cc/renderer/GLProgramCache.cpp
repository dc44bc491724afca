// cc.GLProgramCache.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/base/Log.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/nodes/Node.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/binder/BinderUniform.h"

#include <string>

namespace veved2d {

namespace luacc_glprogram_cache {

using namespace binder;
using P = GLProgram;

using C = GLProgramCache;

// addGLProgram takes the program first and its name second, and getGLProgram looks up by name
// alone. getInstance and destroyInstance are static and are called on the class. The constructor
// row stands beside them, so a script can also make a cache object of its own, apart from the one
// getInstance returns.
const Row kGLProgramCacheRows[] = {
    constructor<C, New<>>(),
    method<C, Member<&C::reloadDefaultGLProgramsRelativeToLights>>("reloadDefaultGLProgramsRelativeToLights"),
    method<C, Member<&C::addGLProgram, Obj<P>, Str>>("addGLProgram"),
    method<C, Member<&C::reloadDefaultGLPrograms>>("reloadDefaultGLPrograms"),
    method<C, Member<&C::loadDefaultGLPrograms>>("loadDefaultGLPrograms"),
    method<C, Member<&C::getGLProgram, Str>>("getGLProgram"),
    function<C, Static<&C::destroyInstance>>("destroyInstance"),
    function<C, Static<&C::getInstance>>("getInstance"),
};

} // namespace luacc_glprogram_cache

// The parent is cc.Ref, as for cc.GLProgram, whose objects addGLProgram takes.
const binder::ClassTable kCc_GLProgramCache =
    binder::classTable<GLProgramCache>("cc.Ref", luacc_glprogram_cache::kGLProgramCacheRows);

} // namespace veved2d
