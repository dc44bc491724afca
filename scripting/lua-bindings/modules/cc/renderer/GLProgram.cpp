// cc.GLProgram: shader programs.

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

namespace luacc_glprogram {

using namespace binder;
using P = GLProgram;
using S = GLProgramState;
using Name = const std::string&;

// The overloads within one row differ in their number of arguments: initWithByteArrays and
// initWithFilenames take two, three or four strings, and so do the matching createWith factories.
// The init rows work on an existing program and return a bool, while the factories return a
// program pointer. setUniformLocationI32 is the script's name for setUniformLocationWith1i. In
// OpenGL an attribute binding takes effect at the next link, so bindAttribLocation has to be
// called before link; the order of the rows says nothing about the order of calls.
const Row kGLProgramRows[] = {
    constructor<P, New<>>(),
    method<P, Member<&P::getFragmentShaderLog>>("getFragmentShaderLog"),
    method<P, Member<overload<bool(const char*, const char*, Name)>(&P::initWithByteArrays), CStr, CStr, Str>,
           Member<overload<bool(const char*, const char*)>(&P::initWithByteArrays), CStr, CStr>,
           Member<overload<bool(const char*, const char*, Name, Name)>(&P::initWithByteArrays), CStr, CStr, Str,
                  Str>>("initWithByteArrays"),
    method<P, Member<overload<bool(Name, Name, Name)>(&P::initWithFilenames), Str, Str, Str>,
           Member<overload<bool(Name, Name)>(&P::initWithFilenames), Str, Str>,
           Member<overload<bool(Name, Name, Name, Name)>(&P::initWithFilenames), Str, Str, Str, Str>>(
        "initWithFilenames"),
    method<P, Member<&P::use>>("use"),
    method<P, Member<&P::getVertexShaderLog>>("getVertexShaderLog"),
    method<P, Member<overload<void()>(&P::setUniformsForBuiltins)>,
           Member<overload<void(const Mat4&)>(&P::setUniformsForBuiltins), Mat4T>>("setUniformsForBuiltins"),
    method<P, Member<&P::updateUniforms>>("updateUniforms"),
    method<P, Member<&P::setUniformLocationWith1i, Int, Int>>("setUniformLocationI32", "setUniformLocationWith1i"),
    method<P, Member<&P::reset>>("reset"),
    method<P, Member<&P::bindAttribLocation, Str, UInt>>("bindAttribLocation"),
    method<P, Member<&P::getAttribLocation, Str>>("getAttribLocation"),
    method<P, Member<&P::link>>("link"),
    function<P, Static<overload<P*(const char*, const char*, Name)>(&P::createWithByteArrays), CStr, CStr, Str>,
             Static<overload<P*(const char*, const char*)>(&P::createWithByteArrays), CStr, CStr>,
             Static<overload<P*(const char*, const char*, Name, Name)>(&P::createWithByteArrays), CStr, CStr, Str,
                    Str>>("createWithByteArrays"),
    function<P, Static<overload<P*(Name, Name, Name)>(&P::createWithFilenames), Str, Str, Str>,
             Static<overload<P*(Name, Name)>(&P::createWithFilenames), Str, Str>,
             Static<overload<P*(Name, Name, Name, Name)>(&P::createWithFilenames), Str, Str, Str, Str>>(
        "createWithFilenames"),
};

} // namespace luacc_glprogram

// These rows are only part of what belongs to cc.GLProgram. create, getProgram, getUniform,
// getVertexAttrib, the float setter and the array setters are written by hand in
// GLProgramManual.cpp and listed in kLuaManualGLProgramFunctions. Check both lists before adding a
// name.
const binder::ClassTable kCc_GLProgram = binder::classTable<GLProgram>("cc.Ref", luacc_glprogram::kGLProgramRows);

} // namespace veved2d
