// cc.GLProgramState: per-drawable uniform state.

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

namespace luacc_glprogram_state {

using namespace binder;
using P = GLProgram;
using S = GLProgramState;
using Name = const std::string&;

// A vector array reaches Lua only as nil: refused before the engine would
// read the vectors through it.
template <class Key, class V, void (S::*Set)(Key, ssize_t, const V*)>
void setVectors(S* state, Key key, ssize_t count, const V* vectors)
{
    // The test must come before the call, because the setter is given a count and a pointer to
    // read that many vectors from. A refusal is logged and returns normally: the state's setter is
    // not called, so the uniform is left as it was and the script carries on. The same body serves
    // both key forms. Key is int32_t for a location and Name for a name, and since it is part of
    // the type of Set, it also selects the right one of the engine's overloads.
    if (!vectors) {
        log("GLProgramState: a vector array uniform without vectors is refused");
        return;
    }
    (state->*Set)(key, count, vectors);
}

// Uniform setters: the location form first, then the name form.
template <class V>
using VectorsPtr = ValuePtr<const V>;

// Each setUniform row binds two overloads that take the same number of arguments and differ only
// in the key, a location or a name; overload<> picks the C++ member by signature. The Vec2, Vec3
// and Vec4 array rows go through setVectors for its null test, while setUniformFloatv binds the
// members directly and marks its pointer as NoLuaForm. applyAttributes() means
// applyAttributes(true). getOrCreateWithGLProgramName takes a name with or without a texture. The
// create and getOrCreate rows are static, so scripts call them on the class.
const Row kGLProgramStateRows[] = {
    method<S, Member<&S::getVertexAttribsFlags>>("getVertexAttribsFlags"),
    method<S, Member<overload<void(int32_t, const Vec4&)>(&S::setUniformVec4), UniformLocation, Vec4T>,
           Member<overload<void(Name, const Vec4&)>(&S::setUniformVec4), Str, Vec4T>>("setUniformVec4"),
    method<S, Member<&S::applyAutoBinding, Str, Str>>("applyAutoBinding"),
    method<S, Member<overload<void(int32_t, const Vec2&)>(&S::setUniformVec2), UniformLocation, Vec2T>,
           Member<overload<void(Name, const Vec2&)>(&S::setUniformVec2), Str, Vec2T>>("setUniformVec2"),
    method<S, Member<overload<void(int32_t, const Vec3&)>(&S::setUniformVec3), UniformLocation, Vec3T>,
           Member<overload<void(Name, const Vec3&)>(&S::setUniformVec3), Str, Vec3T>>("setUniformVec3"),
    method<S, Member<&S::apply, Mat4T>>("apply"),
    method<S, Member<&S::getNodeBinding>>("getNodeBinding"),
    method<S, Func<&setVectors<int32_t, Vec4, &S::setUniformVec4v>, UniformLocation, SSize, VectorsPtr<Vec4>>,
           Func<&setVectors<Name, Vec4, &S::setUniformVec4v>, Str, SSize, VectorsPtr<Vec4>>>("setUniformVec4v"),
    method<S, Member<&S::applyGLProgram, Mat4T>>("applyGLProgram"),
    method<S, Member<&S::setNodeBinding, Obj<Node>>>("setNodeBinding"),
    method<S, Member<overload<void(int32_t, int)>(&S::setUniformInt), UniformLocation, Int>,
           Member<overload<void(Name, int)>(&S::setUniformInt), Str, Int>>("setUniformInt"),
    method<S, Member<&S::setParameterAutoBinding, Str, Str>>("setParameterAutoBinding"),
    method<S, Func<&setVectors<int32_t, Vec2, &S::setUniformVec2v>, UniformLocation, SSize, VectorsPtr<Vec2>>,
           Func<&setVectors<Name, Vec2, &S::setUniformVec2v>, Str, SSize, VectorsPtr<Vec2>>>("setUniformVec2v"),
    method<S, Member<&S::getUniformCount>>("getUniformCount"),
    method<S, Member<&S::applyAttributes, Opt<Bool, true>>>("applyAttributes"),
    method<S, Member<&S::clone>>("clone"),
    method<S, Member<&S::setGLProgram, Obj<P>>>("setGLProgram"),
    method<S, Member<overload<void(int32_t, ssize_t, const float*)>(&S::setUniformFloatv), UniformLocation, SSize,
                     NoLuaForm<const float*>>,
           Member<overload<void(Name, ssize_t, const float*)>(&S::setUniformFloatv), Str, SSize,
                  NoLuaForm<const float*>>>("setUniformFloatv"),
    method<S, Member<&S::getGLProgram>>("getGLProgram"),
    method<S, Member<overload<void(int32_t, Texture2D*)>(&S::setUniformTexture), UniformLocation, Obj<Texture2D>>,
           Member<overload<void(Name, Texture2D*)>(&S::setUniformTexture), Str, Obj<Texture2D>>>(
        "setUniformTexture"),
    method<S, Member<&S::applyUniforms>>("applyUniforms"),
    method<S, Member<overload<void(int32_t, float)>(&S::setUniformFloat), UniformLocation, Float>,
           Member<overload<void(Name, float)>(&S::setUniformFloat), Str, Float>>("setUniformFloat"),
    method<S, Member<overload<void(int32_t, const Mat4&)>(&S::setUniformMat4), UniformLocation, Mat4T>,
           Member<overload<void(Name, const Mat4&)>(&S::setUniformMat4), Str, Mat4T>>("setUniformMat4"),
    method<S, Func<&setVectors<int32_t, Vec3, &S::setUniformVec3v>, UniformLocation, SSize, VectorsPtr<Vec3>>,
           Func<&setVectors<Name, Vec3, &S::setUniformVec3v>, Str, SSize, VectorsPtr<Vec3>>>("setUniformVec3v"),
    method<S, Member<&S::getVertexAttribCount>>("getVertexAttribCount"),
    function<S, Static<&S::create, Obj<P>>>("create"),
    function<S, Static<overload<S*(Name, Texture2D*)>(&S::getOrCreateWithGLProgramName), Str, Obj<Texture2D>>,
             Static<overload<S*(Name)>(&S::getOrCreateWithGLProgramName), Str>>("getOrCreateWithGLProgramName"),
    function<S, Static<&S::getOrCreateWithGLProgram, Obj<P>>>("getOrCreateWithGLProgram"),
    function<S, Static<&S::getOrCreateWithShaders, Str, Str, Str>>("getOrCreateWithShaders"),
};

} // namespace luacc_glprogram_state

// The parent is cc.Ref. setVertexAttribPointer is not among the rows: it is written by hand in
// GLProgramManual.cpp, where it takes a byte offset into the bound array buffer, and is listed in
// kLuaManualGLProgramStateFunctions. A new name should be checked against both lists. The row
// array must stay defined above this line, since the table is built from it.
const binder::ClassTable kCc_GLProgramState =
    binder::classTable<GLProgramState>("cc.Ref", luacc_glprogram_state::kGLProgramStateRows);

} // namespace veved2d
