// One frame's 200 GL calls (100 uniform sets, 100 draws of a small
// triangle, after binding the program and the buffer) made by a Lua GLNode
// draw handler through the gl module, against the same calls made by a C++
// custom command. Each frame queues the command, renders the queue and
// ends with glFinish. Needs a GL window (run under xvfb-run with
// LIBGL_ALWAYS_SOFTWARE=1).

#include "engine/base/Director.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/math/Mat4.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "scripting/lua-bindings/modules/gl/GLNode.h"
#include "scripting/lua-engine/LuaEngine.h"

#include <benchmark/benchmark.h>
#include <tolua++.h>

namespace {

// Times two ways of issuing the same GL calls on one shared scene. scene() makes the window,
// director and Lua state once, runs kSetup there, and copies the resulting GL names from Lua
// globals into a GLNodeScene. One benchmark draws through the node, whose handler is the Lua
// function; the other queues a CustomCommand that calls drawFromCpp with the same names. The loop
// in kSetup and the one in drawFromCpp must keep the same count and arguments, or the two times no
// longer compare.
constexpr int kPairs = 100;

// The window, the Lua engine and, made from Lua: the program, its colour
// uniform, the vertex buffer and a GLNode whose handler draws.
struct GLNodeScene {
    veved2d::Director* director = nullptr;
    lua_State* L = nullptr;
    GLNode* node = nullptr;
    GLuint program = 0, buffer = 0;
    // -1 is what GL returns for a uniform it cannot find, and glUniform calls ignore that
    // location.
    GLint colour = -1;
};

// prog, colour, buffer and node are left global because scene() reads them back by name. The
// attribute is bound to location 0 before linking, since a binding takes effect only at the next
// link, and the handler's vertexAttribPointer relies on it. The handler's 34962, 5126 and 4 stand
// where drawFromCpp passes GL_ARRAY_BUFFER, GL_FLOAT and GL_TRIANGLES, and its 100 must match
// kPairs.
const char kSetup[] = R"(
local function compile(kind, source)
  local s = gl._createShader(kind)
  gl._shaderSource(s, source)
  gl._compileShader(s)
  return s
end
prog = gl._createProgram()
gl._attachShader(prog, compile(35633, 'attribute vec2 a_pos; void main() { gl_Position = vec4(a_pos, 0.0, 1.0); }'))
gl._attachShader(prog, compile(35632, 'uniform vec4 u_c; void main() { gl_FragColor = u_c; }'))
gl._bindAttribLocation(prog, 0, 'a_pos')
gl._linkProgram(prog)
colour = gl._getUniformLocation(prog, 'u_c')
buffer = gl._createBuffer()
gl._bindBuffer(34962, buffer)
gl.bufferData(34962, 6, {-0.1, -0.1, 0.1, -0.1, 0, 0.1}, 35044)
gl._bindBuffer(34962, 0)
node = cc.GLNode:create()
node:retain()
node:registerScriptDrawHandler(function()
  gl._useProgram(prog)
  gl._bindBuffer(34962, buffer)
  gl.glEnableVertexAttribs(1)
  gl.vertexAttribPointer(0, 2, 5126, false, 0, 0)
  for i = 1, 100 do
    gl.uniform4f(colour, i / 100, 0.5, 0.25, 1)
    gl.drawArrays(4, 0, 3)
  end
  gl._bindBuffer(34962, 0)
end)
)";

// The static initializer runs once, so a null result is kept too: after one failed setup, both
// benchmarks skip.
GLNodeScene* scene()
{
    static GLNodeScene* made = [] {
        auto* view = veved2d::GLViewImpl::createWithRect("veved-bench", veved2d::Rect(0, 0, 320, 240));
        if (!view)
            return static_cast<GLNodeScene*>(nullptr);
        auto* s = new GLNodeScene();
        s->director = veved2d::Director::getInstance();
        s->director->setOpenGLView(view);
        s->director->mainLoop();
        auto* engine = veved2d::LuaEngine::getInstance();
        veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        s->L = engine->getLuaStack()->getLuaState();
        if (luaL_dostring(s->L, kSetup) != 0)
            return static_cast<GLNodeScene*>(nullptr);
        lua_getglobal(s->L, "node");
        // tolua_tousertype gives an untyped pointer, so it is read as the Node base first and then
        // downcast, which adjusts the address if the two differ.
        s->node = static_cast<GLNode*>(static_cast<veved2d::Node*>(tolua_tousertype(s->L, -1, nullptr)));
        lua_getglobal(s->L, "prog");
        s->program = static_cast<GLuint>(lua_tonumber(s->L, -1));
        lua_getglobal(s->L, "colour");
        s->colour = static_cast<GLint>(lua_tonumber(s->L, -1));
        lua_getglobal(s->L, "buffer");
        s->buffer = static_cast<GLuint>(lua_tonumber(s->L, -1));
        // Drops the four pushed values; the globals themselves stay, so the handler can still read
        // them.
        lua_settop(s->L, 0);
        return s;
    }();
    return made;
}

void drawFromCpp(const GLNodeScene& s)
{
    glUseProgram(s.program);
    glBindBuffer(GL_ARRAY_BUFFER, s.buffer);
    veved2d::GLStateCache::enableVertexAttribs(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // i runs from 1 to 100 as in Lua, so red goes from 0.01 to 1.0.
    for (int i = 1; i <= kPairs; ++i) {
        glUniform4f(s.colour, static_cast<float>(i) / 100.0f, 0.5f, 0.25f, 1.0f);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void BM_GLNodeLuaHandler(benchmark::State& state)
{
    GLNodeScene* s = scene();
    if (!s) {
        state.SkipWithError("no GL window or Lua setup failed");
        return;
    }
    veved2d::Renderer* renderer = s->director->getRenderer();
    const veved2d::Mat4 transform;
    for (auto _ : state) {
        s->node->draw(renderer, transform, 0);
        renderer->render();
        // Waits until GL has completed the frame, so the time covers the drawing and not just the
        // queueing of calls.
        glFinish();
    }
    // Two calls per pair and 100 pairs make 200 items a frame; the binds and attribute setup are
    // not counted.
    state.SetItemsProcessed(state.iterations() * 2 * kPairs);
}
BENCHMARK(BM_GLNodeLuaHandler)->Unit(benchmark::kMicrosecond);

void BM_CustomCommandCpp(benchmark::State& state)
{
    GLNodeScene* s = scene();
    if (!s) {
        state.SkipWithError("no GL window");
        return;
    }
    veved2d::Renderer* renderer = s->director->getRenderer();
    // The renderer is given this object's address, so it must outlive render(); one command serves
    // all the frames.
    veved2d::CustomCommand command;
    for (auto _ : state) {
        command.init(0);
        command.func = [s] { drawFromCpp(*s); };
        renderer->addCommand(&command);
        renderer->render();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kPairs);
}
BENCHMARK(BM_CustomCommandCpp)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
