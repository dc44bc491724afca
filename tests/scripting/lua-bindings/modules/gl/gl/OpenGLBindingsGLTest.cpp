/*
 * Checks the Lua gl table, the draw handler of cc.GLNode and cc.DrawPrimitives by running scripts
 * against a live GL context. A test loads Lua through run(), lets frame() or an explicit render()
 * call the handler, and then compares text from eval() and check(), pixels, or state read straight
 * from GL. The script in kProgram leaves globals such as prog, loc and resetUniforms behind, so it
 * must run before scripts that draw with them. GL state outlives a call, so handlers that bind
 * buffers unbind them again, and tests that may provoke GL errors read the error flag afterwards.
 */
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/nodes/Scene.h"
#include "scripting/lua-bindings/modules/gl/GLNode.h"
#include "scripting/lua-bindings/modules/gl/OpenGLManual.h"
#include "support/ManualBindingsHost.h"
#include "support/LuaSceneFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace openglbind {

using namespace veved2d;
using testsupport::LuaCase;

// Lua globals the tests lean on. show() turns an array into one string, so {1, 2} becomes "{1,2}",
// and prints other values with tostring. err() returns 'ok' or just the first line of the error,
// because a description of the argument can follow on later lines; the parentheses around gsub
// drop its second result, the replacement count. The constants are plain numbers, so the scripts
// do not rely on the engine defining them.
const char kHelpers[] = R"(
function show(v)
  if type(v) ~= 'table' then return tostring(v) end
  local out = {}
  for i = 1, #v do out[i] = tostring(v[i]) end
  return '{' .. table.concat(out, ',') .. '}'
end
function err(f, ...)
  local ok, e = pcall(f, ...)
  if ok then return 'ok' end
  return (tostring(e):gsub('\n.*', ''))
end
GL_FLOAT, GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT, GL_RGBA = 5126, 5121, 5123, 6408
GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW = 34962, 34963, 35044
GL_TRIANGLES, GL_VERTEX_SHADER, GL_FRAGMENT_SHADER = 4, 35633, 35632
GL_COMPILE_STATUS, GL_LINK_STATUS, GL_FRAMEBUFFER, GL_TEXTURE_2D = 35713, 35714, 36160, 3553
GL_TEXTURE_MAG_FILTER, GL_NEAREST = 10240, 9728
)";

// A program with one attribute and uniforms of several types, compiled
// and linked from Lua: globals prog, vs, fs and the locations.
const char kProgram[] = R"(
vsSource = [[
attribute vec2 a_pos;
uniform mat4 u_m;
void main() { gl_Position = u_m * vec4(a_pos, 0.0, 1.0); }
]]
fsSource = [[
uniform vec4 u_color;
uniform vec3 u_v3;
uniform vec2 u_v2;
uniform ivec2 u_i2;
uniform float u_arr[3];
uniform sampler2D u_tex;
void main() {
  gl_FragColor = u_color + vec4(u_v3, 0.0) + vec4(u_v2, 0.0, 0.0) + vec4(float(u_i2.x), float(u_i2.y), 0.0, 0.0)
    + texture2D(u_tex, vec2(0.5)) * u_arr[1] + vec4(u_arr[0] + u_arr[2]);
}
]]
function compile(kind, source)
  local s = gl._createShader(kind)
  gl._shaderSource(s, source)
  gl._compileShader(s)
  assert(gl._getShaderParameter(s, GL_COMPILE_STATUS) == 1, gl._getShaderInfoLog(s))
  return s
end
vs = compile(GL_VERTEX_SHADER, vsSource)
fs = compile(GL_FRAGMENT_SHADER, fsSource)
prog = gl._createProgram()
gl._attachShader(prog, vs)
gl._attachShader(prog, fs)
gl._bindAttribLocation(prog, 3, 'a_pos')
gl._linkProgram(prog)
assert(gl._getProgramParameter(prog, GL_LINK_STATUS) == 1, gl._getProgramInfoLog(prog))
gl._useProgram(prog)
loc = {}
for _, n in ipairs({'u_m', 'u_color', 'u_v3', 'u_v2', 'u_i2', 'u_arr', 'u_tex'}) do
  loc[n] = gl._getUniformLocation(prog, n)
end
identity = {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1}
function resetUniforms()
  gl.uniformMatrix4fv(loc.u_m, false, 16, identity)
  gl.uniform4f(loc.u_color, 0, 0, 0, 1)
  gl.uniform3f(loc.u_v3, 0, 0, 0)
  gl.uniform2f(loc.u_v2, 0, 0)
  gl.uniform2i(loc.u_i2, 0, 0)
  gl.uniform1fv(loc.u_arr, 3, 3, {0, 0, 0})
end
)";

// Adds the Lua helpers and a count of stored Lua functions to the scene fixture. The handler tests
// use that count to see whether a callback was released.
class OpenGLBindings : public testsupport::LuaSceneFixture<> {
protected:
    void SetUp() override
    {
        // The base fixture goes first because run() needs the Lua state it sets up.
        LuaSceneFixture::SetUp();
        run(kHelpers);
    }

    // Meant for comparing two readings: one more registered handler has to raise the number by
    // exactly one, and releasing it has to bring the number back.
    int storedFunctions() { return manualtest::storedLuaFunctions(L); }
};

// Pins the size of the bindings from both sides, so adding or dropping a function means updating
// these numbers on purpose.
TEST_F(OpenGLBindings, ModulesHoldTheirFunctions)
{
    EXPECT_EQ(128u, kLuaGlFunctionCount);
    // Counts what the script side really sees. The assert inside the loop makes a value that is
    // not a function fail the whole expression, and the result is compared as text because eval()
    // returns strings.
    EXPECT_EQ("128", eval("(function() local n = 0 for k, v in pairs(gl) do assert(type(v) == 'function') n = n + 1 end "
                          "return n end)()"));
    // The sixteen names counted here are the ones DrawPrimitivesArgumentErrors calls with bad
    // arguments.
    EXPECT_EQ("16", eval("(function() local n = 0 for k in pairs(cc.DrawPrimitives) do n = n + 1 end return n end)()"));
    // Matching counts alone would miss a renamed entry, so each name in the C++ table is also
    // looked up in gl.
    for (size_t i = 0; i < kLuaGlFunctionCount; ++i)
        EXPECT_EQ("function", eval(std::string("type(gl['") + kLuaGlFunctions[i].luaName + "'])"));
    EXPECT_EQ("function", eval("type(cc.GLNode.registerScriptDrawHandler)"));
}

// Follows the transform and flags from draw() through the renderer into the Lua handler, first in
// a normal frame and then with hand-made draw calls.
TEST_F(OpenGLBindings, DrawHandlerGetsTheTransformAndFlagsInRenderOrder)
{
    // The matrix arrives as a one-based Lua array, so the translation at m[12] and m[13] is read
    // from t[13] and t[14]. The third parameter exists only to show that nothing is passed after
    // the flags.
    run(R"(
        runs = {}
        node = cc.GLNode:create()
        node:setPosition(10, 20)
        scene:addChild(node)
        node:registerScriptDrawHandler(function(t, flags, extra)
          runs[#runs + 1] = {count = #t, x = t[13], y = t[14], m0 = t[1], flags = flags, extra = extra}
        end)
    )");
    frame();
    ASSERT_EQ("1", eval("#runs"));
    // Reads as: 16 elements, x 10 and y 20 from setPosition, 1 for the first matrix element, flags
    // that are a number, and no third argument.
    EXPECT_EQ("16 10 20 1 number nil", eval("runs[1].count .. ' ' .. runs[1].x .. ' ' .. runs[1].y .. ' ' .. runs[1].m0"
                                            " .. ' ' .. type(runs[1].flags) .. ' ' .. tostring(runs[1].extra)"));

    // Drawn twice before the renderer runs: two runs, both with the later
    // transform and flags.
    auto* node = peek<GLNode>("node");
    ASSERT_NE(nullptr, node);
    // Only the x translation differs, 1 against 2, which is enough to tell from inside the handler
    // whose transform was used.
    Mat4 first, second;
    first.m[12] = 1;
    second.m[12] = 2;
    run("runs = {}");
    node->draw(renderer(), first, 5);
    node->draw(renderer(), second, 6);
    renderer()->render();
    // The fields are the run count, then x and flags of each run. If each queued draw had kept its
    // own values, the text would be "2 1 5 2 6" instead.
    EXPECT_EQ("2 2 6 2 6", eval("#runs .. ' ' .. runs[1].x .. ' ' .. runs[1].flags .. ' ' .. runs[2].x .. ' ' .. "
                                "runs[2].flags"));

    // Rendered from inside a call: the caller's slots survive the handler.
    const int top = lua_gettop(L);
    // 42 is a marker standing in for a value that some outer C function still has on the stack
    // while the handler runs.
    lua_pushinteger(L, 42);
    node->draw(renderer(), first, 5);
    renderer()->render();
    // One slot above the old top means the handler call left neither its arguments nor a result
    // behind and did not pop the marker.
    EXPECT_EQ(top + 1, lua_gettop(L));
    EXPECT_EQ(42, lua_tointeger(L, -1));
    // Takes the marker off again so that the test ends with the stack as it found it.
    lua_settop(L, top);
}

// Covers refused registrations first, and then the lifetime of a stored handler: failing,
// replaced, and dropped together with its node.
TEST_F(OpenGLBindings, DrawHandlerRegistrationAndErrors)
{
    // Unregistering before anything was registered has to be harmless, and the node then stays in
    // the scene without a handler.
    run("node = cc.GLNode:create()\nscene:addChild(node)\nnode:unregisterScriptDrawHandler()");
    frame(); // no handler: nothing runs, nothing fails
    // Two kinds of failure are told apart: a wrong argument gives "error in function", a nil self
    // gives "invalid 'self'". nil is refused as a draw handler but accepted as a shader program.
    // Calling create without the class table counts as a wrong argument too.
    const std::vector<LuaCase> cases = {
        {"tolua.type(node)", "cc.GLNode"},
        {"err(node.registerScriptDrawHandler, node, 5)", "error in function 'registerScriptDrawHandler'."},
        {"err(node.registerScriptDrawHandler, node, {})", "error in function 'registerScriptDrawHandler'."},
        {"err(node.registerScriptDrawHandler, node, nil)", "error in function 'registerScriptDrawHandler'."},
        {"err(node.registerScriptDrawHandler, node)", "error in function 'registerScriptDrawHandler'."},
        {"err(node.unregisterScriptDrawHandler, node, 1)", "error in function 'unregisterScriptDrawHandler'."},
        {"err(cc.GLNode.create, cc.GLNode, 1)", "error in function 'create'."},
        {"err(cc.GLNode.create)", "error in function 'create'."},
        {"err(node.setShaderProgram, node, 1)", "error in function 'setShaderProgram'."},
        {"err(node.setShaderProgram, nil, nil)", "invalid 'self' in function 'setShaderProgram'"},
        {"err(node.setShaderProgram, node, nil)", "ok"},
        {"err(node.registerScriptDrawHandler, nil, print)", "invalid 'self' in function 'registerScriptDrawHandler'"},
    };
    check(cases);

    // A failing handler is reported and rendering goes on; a replaced
    // handler is released; a destroyed node takes its handler along.
    const int before = storedFunctions();
    // The handler raises an error on purpose, and the frame after it must still return to the
    // test.
    run("count = 0\nnode:registerScriptDrawHandler(function() error('boom') end)");
    frame();
    run("node:registerScriptDrawHandler(function() count = count + 1 end)");
    // The second registration has to release the failing function. A leak would show here as
    // before + 2.
    EXPECT_EQ(before + 1, storedFunctions());
    frame();
    // One frame with the new handler gives one run, so the earlier error did not stop the node
    // from being drawn.
    EXPECT_EQ("1", eval("count"));
    // Drops both references the test knows of, the one held by the scene and the one in the Lua
    // global.
    run("node:removeFromParent()\nnode = nil");
    // References still waiting in the autorelease pool are given up here, so the next frame runs
    // with the node already gone.
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    frame();
    // A count still at 1 shows that the frame did not reach the old handler, and the stored
    // functions have to be back at the starting number as well.
    EXPECT_EQ("1", eval("count"));
    EXPECT_EQ(before, storedFunctions());
}

// Goes through the whole path from Lua shader source to pixels, using only gl functions inside the
// handler.
TEST_F(OpenGLBindings, ShadersFromLuaDrawATriangleInTheHandler)
{
    // Defines prog, loc and resetUniforms, which the handler uses on each draw.
    run(kProgram);
    // kProgram binds a_pos to location 3 before linking, hence vertexAttribPointer(3, ...) and the
    // enable mask 8, which is 1 << 3. Six floats make three vertices of two floats, so the stride
    // is 8 bytes. resetUniforms zeroes the other terms of the fragment sum, including the
    // texture's factor u_arr[1], so u_color alone decides the colour.
    run(R"(
        buffer = gl._createBuffer()
        node = cc.GLNode:create()
        scene:addChild(node)
        node:registerScriptDrawHandler(function()
          gl._useProgram(prog)
          resetUniforms()
          gl.uniform4f(loc.u_color, 1, 0, 0, 1)
          gl._bindBuffer(GL_ARRAY_BUFFER, buffer)
          gl.bufferData(GL_ARRAY_BUFFER, 6, {-1, -1, 1, -1, 0, 1}, GL_STATIC_DRAW)
          gl.glEnableVertexAttribs(8)
          gl.vertexAttribPointer(3, 2, GL_FLOAT, false, 8, 0)
          gl.drawArrays(GL_TRIANGLES, 0, 3)
          centre = gl.readPixels(80, 60, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, 4)
          gl._bindBuffer(GL_ARRAY_BUFFER, 0)
          gl.glEnableVertexAttribs(0)
        end)
    )");
    frame();
    // Read inside the handler right after the draw: u_color (1, 0, 0, 1) plus zeros becomes these
    // four bytes.
    EXPECT_EQ("{255,0,0,255}", eval("show(centre)"));
    EXPECT_TRUE(near(pixel(80, 60), 255, 0, 0));
    // Near the bottom edge the triangle is at its widest, so this point is covered as well, while
    // the one in the upper left corner is not.
    EXPECT_TRUE(near(pixel(80, 10), 255, 0, 0));
    EXPECT_TRUE(near(pixel(2, 117), 0, 0, 0)); // outside the triangle
    EXPECT_EQ("0", eval("gl.getError()"));
}

// Uses a program attached to the node instead of raw shader objects, and fetches it back from the
// node inside the handler.
TEST_F(OpenGLBindings, NodeProgramFromLuaDrawsInTheHandler)
{
    // a_position is the only attribute, and the handler addresses it as index 0 with mask 1. The
    // four vertices are the corners of clip space, so the shape fills the view, and a stride of 0
    // tells GL that they are tightly packed.
    run(R"(
        program = cc.GLProgram:createWithByteArrays(
          'attribute vec4 a_position; void main() { gl_Position = vec4(a_position.xy, 0.0, 1.0); }',
          'uniform vec4 u_tint; void main() { gl_FragColor = u_tint; }')
        buffer = gl._createBuffer()
        node = cc.GLNode:create()
        node:setShaderProgram(program)
        scene:addChild(node)
        node:registerScriptDrawHandler(function()
          local p = node:getGLProgram()
          p:use()
          gl.uniform4f(gl._getUniformLocation(p:getProgram(), 'u_tint'), 0, 0, 1, 1)
          gl._bindBuffer(GL_ARRAY_BUFFER, buffer)
          gl.bufferData(GL_ARRAY_BUFFER, 8, {-1, -1, 1, -1, -1, 1, 1, 1}, GL_STATIC_DRAW)
          gl.glEnableVertexAttribs(1)
          gl.vertexAttribPointer(0, 2, GL_FLOAT, false, 0, 0)
          gl.drawArrays(5, 0, 4)
          gl._bindBuffer(GL_ARRAY_BUFFER, 0)
          gl.glEnableVertexAttribs(0)
        end)
    )");
    // The getter must hand Lua the same object that was set, not a new wrapper that compares
    // unequal.
    EXPECT_EQ("true", eval("node:getGLProgram() == program"));
    frame();
    // Two points near opposite corners are enough to show that the shape covers the view and not
    // just one half of it.
    EXPECT_TRUE(near(pixel(10, 10), 0, 0, 255));
    EXPECT_TRUE(near(pixel(150, 110), 0, 0, 255));
    EXPECT_EQ("0", eval("gl.getError()"));
}

// Sets uniforms through the array functions and reads them back with _getUniform, then asks the
// program about its attributes, uniforms and shaders.
TEST_F(OpenGLBindings, UniformsAndProgramQueries)
{
    run(kProgram);
    // Starts the uniforms from known values, so a row that reads back zeros or its own numbers
    // does not depend on what ran earlier.
    run("resetUniforms()");
    // The vector setters take location, count, number of table elements and the table. With
    // uniform4fv(loc, 1, 1, {0.5}) GL reads four floats but the table supplies one, giving
    // {0.5,0,0,0}; the matrix row likewise finds 0 in element 6. u_arr + 2 relies on array
    // elements having consecutive locations. Samplers and unknown locations raise a Lua error,
    // while unknown program or shader ids give empty results.
    const std::vector<LuaCase> cases = {
        {"(function() gl.uniform2f(loc.u_v2, 0.25, 0.75) return show(gl._getUniform(prog, loc.u_v2)) end)()",
         "{0.25,0.75}"},
        {"(function() gl.uniform3fv(loc.u_v3, 1, 3, {1, 2, 3}) return show(gl._getUniform(prog, loc.u_v3)) end)()",
         "{1,2,3}"},
        {"(function() gl.uniform2fv(loc.u_v2, 1, 2, {4, 5}) return show(gl._getUniform(prog, loc.u_v2)) end)()",
         "{4,5}"},
        {"(function() gl.uniform2iv(loc.u_i2, 1, 2, {7, -8}) return show(gl._getUniform(prog, loc.u_i2)) end)()",
         "{7,-8}"},
        {"(function() gl.uniform1fv(loc.u_arr, 3, 3, {1, 2, 3}) return show(gl._getUniform(prog, loc.u_arr + 2)) end)()",
         "{3}"},
        {"#gl._getUniform(prog, loc.u_m)", "16"},
        {"err(gl._getUniform, prog, loc.u_tex)", "error in function 'glGetUniformfv'."},
        {"err(gl._getUniform, prog, 999)", "error in function 'glGetUniformfv'."},
        // Arrays shorter than what the GL reads: the rest reads 0.
        {"(function() gl.uniform4fv(loc.u_color, 1, 1, {0.5}) return show(gl._getUniform(prog, loc.u_color)) end)()",
         "{0.5,0,0,0}"},
        {"(function() gl.uniformMatrix4fv(loc.u_m, false, 1, {2}) return gl._getUniform(prog, loc.u_m)[6] end)()", "0"},
        {"(function() gl.uniform2iv(loc.u_i2, 1, 0, {}) return show(gl._getUniform(prog, loc.u_i2)) end)()", "{0,0}"},
        {"(function() gl.vertexAttrib4fv(5, 1, {9}) return 'ok' end)()", "ok"},
        {"show({gl._getActiveAttrib(prog, 0)})", "{1,35664,a_pos}"},
        {"(function() local s, t, n = gl._getActiveUniform(prog, 0) return #n > 0 and n:sub(1, 2) end)()", "u_"},
        {"(function() for i = 0, 6 do local s, t, n = gl._getActiveUniform(prog, i) if n == 'u_arr[0]' then return s end end end)()",
         "3"},
        {"gl._getAttribLocation(prog, 'a_pos')", "3"},
        {"gl._getAttribLocation(prog, nil)", "-1"},
        {"#gl._getAttachedShaders(prog)", "2"},
        {"gl._getShaderSource(vs) == vsSource", "true"},
        {"gl._getShaderInfoLog(987654)", ""},
        {"gl._getProgramInfoLog(987654)", ""},
        {"#gl._getAttachedShaders(987654)", "0"},
        {"gl.isProgram(prog)", "true"},
        {"gl.isShader(prog)", "false"},
    };
    check(cases);
    // The rows with unknown ids can leave an error recorded in GL; reading the flag clears it.
    run("gl.getError()");
}

// Sets state from Lua and reads it back with GL calls in C++, so only the setter stands between
// the script's number and the check. The test values are sums of powers of two, which floats hold
// exactly, so plain equality works.
TEST_F(OpenGLBindings, ValuesReachTheGLUnchanged)
{
    run("gl.blendColor(0.25, 0.5, 0.75, 0.125)\ngl.clearDepthf(0.25)\ngl.depthRangef(0.125, 0.75)\n"
        "gl.sampleCoverage(0.5, 1)");
    GLfloat colour[4] = {};
    glGetFloatv(GL_BLEND_COLOR, colour);
    EXPECT_EQ(0.25f, colour[0]);
    EXPECT_EQ(0.5f, colour[1]);
    EXPECT_EQ(0.75f, colour[2]);
    EXPECT_EQ(0.125f, colour[3]);
    GLfloat depth = 0, range[2] = {}, coverage = 0;
    GLboolean invert = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    glGetFloatv(GL_DEPTH_RANGE, range);
    glGetFloatv(GL_SAMPLE_COVERAGE_VALUE, &coverage);
    glGetBooleanv(GL_SAMPLE_COVERAGE_INVERT, &invert);
    EXPECT_EQ(0.25f, depth);
    EXPECT_EQ(0.125f, range[0]);
    EXPECT_EQ(0.75f, range[1]);
    EXPECT_EQ(0.5f, coverage);
    EXPECT_EQ(GL_TRUE, invert);
    // Puts sample coverage, depth range and clear depth back to GL's initial values, because this
    // state belongs to the context and not to the script.
    run("gl.sampleCoverage(1, 0)\ngl.depthRangef(0, 1)\ngl.clearDepthf(1)");

    // bufferData: n floats, missing elements 0; n = 0 uploads nothing.
    run("b = gl._createBuffer()\ngl._bindBuffer(GL_ARRAY_BUFFER, b)\n"
        "gl.bufferData(GL_ARRAY_BUFFER, 3, {1, 2}, GL_STATIC_DRAW)");
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    // Three floats of four bytes each. The size follows the count that was passed, not the two
    // elements in the table.
    EXPECT_EQ(12, size);
    // Filled with 9 beforehand, so a read that fetched nothing could not pass for the expected 0
    // in the last element.
    float data[3] = {9, 9, 9};
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, 12, data);
    EXPECT_EQ(1.0f, data[0]);
    EXPECT_EQ(2.0f, data[1]);
    EXPECT_EQ(0.0f, data[2]);
    // The offset is counted in floats: 2 lands on the third element, at byte 8, as the check on
    // data[2] shows.
    run("gl.bufferSubData(GL_ARRAY_BUFFER, 2, 1, {7})");
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, 12, data);
    EXPECT_EQ(7.0f, data[2]);
    run("gl.bufferData(GL_ARRAY_BUFFER, 0, {1, 2}, GL_STATIC_DRAW)");
    // The call with a count of 0 still replaces the store, so the size drops from 12 to 0 instead
    // of staying as it was.
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(0, size);
    run("gl._bindBuffer(GL_ARRAY_BUFFER, 0)\ngl._deleteBuffer(b)");
    EXPECT_EQ("false", eval("gl.isBuffer(b)"));

    // GL reports a name as an object only once it has been bound, so the rows bind before they
    // ask. The last argument of readPixels is the length of the result: 4 gives four values even
    // for a 4 by 4 area, 0 gives an empty table, and -1 gives no value at all, which select('#')
    // tells apart from nil. The isEnabled row compares the answer with itself and so holds for
    // either state. The final row requires that no GL error is pending.
    const std::vector<LuaCase> cases = {
        {"(function() local f = gl._createFramebuffer(0) gl._bindFramebuffer(GL_FRAMEBUFFER, f) "
         "local made = gl.isFramebuffer(f) gl._bindFramebuffer(GL_FRAMEBUFFER, 0) gl._deleteFramebuffer(f) "
         "return tostring(made) .. ' ' .. tostring(gl.isFramebuffer(f)) end)()",
         "true false"},
        {"(function() local t = gl._createTexture() gl._bindTexture(GL_TEXTURE_2D, t) "
         "gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST) "
         "local v = gl.getTexParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER) "
         "gl._texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, 4, {1, 2, 3, 260}) "
         "local sub = gl._texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, 2) "
         "gl._bindTexture(GL_TEXTURE_2D, 0) gl._deleteTexture(t) return v .. ' ' .. show(sub) .. ' ' .. "
         "tostring(gl.isTexture(t)) end)()",
         "9728 {0,0} false"},
        {"(function() local r = gl._createRenderbuffer(1) gl._bindRenderbuffer(36161, r) "
         "local made = gl.isRenderbuffer(r) gl._bindRenderbuffer(36161, 0) gl._deleteRenderbuffer(r) "
         "return tostring(made) end)()",
         "true"},
        {"#gl.readPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, 4)", "4"},
        {"#gl.readPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, 0)", "0"},
        {"select('#', gl.readPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, -1))", "0"},
        {"gl.isEnabled(3042) == gl.isEnabled(3042)", "true"},
        {"#gl.getSupportedExtensions() > 0", "true"},
        {"gl.getError()", "0"},
    };
    check(cases);
}

// Draws the same triangle with indices from different sources, choosing the branch through the
// global mode, which the handler reads afresh on each frame.
TEST_F(OpenGLBindings, ElementDrawsAndTheirIndexTypes)
{
    run(kProgram);
    // With an element buffer bound, drawElements takes an offset as its fourth argument. Without
    // one it takes the number of indices and then a table. The vertex data is uploaded on each
    // run, so the modes differ only in their indices.
    run(R"(
        vb = gl._createBuffer()
        eb = gl._createBuffer()
        node = cc.GLNode:create()
        scene:addChild(node)
        mode = 'buffer'
        node:registerScriptDrawHandler(function()
          gl._useProgram(prog)
          resetUniforms()
          gl.uniform4f(loc.u_color, 0, 1, 0, 1)
          gl._bindBuffer(GL_ARRAY_BUFFER, vb)
          gl.bufferData(GL_ARRAY_BUFFER, 6, {-1, -1, 1, -1, 0, 1}, GL_STATIC_DRAW)
          gl.glEnableVertexAttribs(8)
          gl.vertexAttribPointer(3, 2, GL_FLOAT, false, 8, 0)
          if mode == 'buffer' then
            -- indices from the bound element buffer (two bytes each, from floats)
            gl._bindBuffer(GL_ELEMENT_ARRAY_BUFFER, eb)
            gl.bufferData(GL_ELEMENT_ARRAY_BUFFER, 1, {0}, GL_STATIC_DRAW)
            gl.drawElements(GL_TRIANGLES, 0, GL_UNSIGNED_SHORT, 0)
            gl._bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0)
          elseif mode == 'short' then
            -- one index given for three: the others read 0
            gl.drawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, 3, {0, 1, 2})
          elseif mode == 'float' then
            gl.drawElements(GL_TRIANGLES, 3, GL_FLOAT, 3, {0, 1, 2})
          elseif mode == 'short_undersized' then
            gl.drawElements(GL_TRIANGLES, 3, GL_UNSIGNED_BYTE, 1, {0})
          end
          gl._bindBuffer(GL_ARRAY_BUFFER, 0)
          gl.glEnableVertexAttribs(0)
        end)
    )");
    frame();
    // The buffer mode asks for zero indices, so the draw succeeds but leaves the centre dark.
    EXPECT_TRUE(near(pixel(80, 60), 0, 0, 0));
    run("mode = 'short'");
    frame();
    // Indices 0, 1, 2 pick the three vertices in order, which gives the full green triangle.
    EXPECT_TRUE(near(pixel(80, 60), 0, 255, 0));
    run("mode = 'float'");
    frame();
    // GL_FLOAT is no valid index type. The call raises no Lua error and draws nothing.
    EXPECT_TRUE(near(pixel(80, 60), 0, 0, 0));
    run("mode = 'short_undersized'");
    // One index is supplied for a count of three. The rest read as 0, so each corner is vertex 0
    // and the area is zero.
    frame();
    EXPECT_TRUE(near(pixel(80, 60), 0, 0, 0)); // a degenerate triangle
    EXPECT_EQ("0", eval("gl.getError()"));
}

// Fixes how the extension string is cut up. A space or a comma ends a name and is dropped, but a
// second separator right behind it stays at the front of the next name.
TEST_F(OpenGLBindings, ExtensionListSplitRules)
{
    // show() joins with a bare comma, so the space in "{GL_a, GL_b}" belongs to the second name,
    // which is " GL_b". A single trailing space adds no further entry.
    const struct {
        const char* extensions;
        const char* expected;
    } cases[] = {
        {"GL_a GL_b", "{GL_a,GL_b}"},
        {"GL_a GL_b ", "{GL_a,GL_b}"},
        {"GL_a,GL_b", "{GL_a,GL_b}"},
        {"GL_a, GL_b", "{GL_a, GL_b}"},
        {"GL_a  GL_b", "{GL_a, GL_b}"},
        {"", "{}"},
    };
    for (const auto& c : cases) {
        // The function leaves its table on the stack and lua_setglobal pops it, so the stack stays
        // level from case to case.
        luaGlPushExtensionNames(L, c.extensions);
        lua_setglobal(L, "names");
        EXPECT_EQ(c.expected, eval("show(names)")) << '"' << c.extensions << '"';
    }
    // Looks at the table of the last row. It shows as {} because # finds no sequence in it, yet
    // pairs still meets one entry under some other key.
    EXPECT_EQ("1", eval("(function() local n = 0 for _ in pairs(names) do n = n + 1 end return n end)()"));
}

// Errors carry the name of the entry point and not the Lua name, so gl._createBuffer complains as
// glGenBuffers. Scripts or logs that match on these texts depend on that.
TEST_F(OpenGLBindings, ArgumentErrorsNameTheEntryPoint)
{
    // blendColor is tried with a table in each of its four places, to show that each argument is
    // checked. The matrix functions disagree on the transpose argument: uniformMatrix4fv refuses a
    // number, uniformMatrix3fv accepts one, and uniformMatrix2fv refuses false. drawElements
    // accepts a float index type without raising an error.
    const std::vector<LuaCase> cases = {
        {"err(gl.blendColor, {}, 0, 0, 0)", "error in function 'glBlendColor'."},
        {"err(gl.blendColor, 0, {}, 0, 0)", "error in function 'glBlendColor'."},
        {"err(gl.blendColor, 0, 0, {}, 0)", "error in function 'glBlendColor'."},
        {"err(gl.blendColor, 0, 0, 0, {})", "error in function 'glBlendColor'."},
        {"err(gl._createFramebuffer)", "error in function 'glGenFramebuffers'."},
        {"err(gl._createBuffer, 1)", "error in function 'glGenBuffers'."},
        {"err(gl._getProgramParameter, 1)", "error in function 'glGetProgramiv'."},
        {"err(gl.getTexParameter, 1)", "error in function 'glGetTexParameterfv'."},
        {"err(gl.getSupportedExtensions, 1)", "error in function 'glGetSupportedExtensions'."},
        {"err(gl.glEnableVertexAttribs)", "error in function 'glEnableVertexAttribs'."},
        {"err(gl._bindFramebuffer, 1)", "error in function 'glBindFramebuffer'."},
        {"err(gl.viewport, 0, 0, 'x', 1)", "error in function 'glViewport'."},
        {"err(gl.uniformMatrix4fv, 0, 1, 16, {})", "error in function 'glUniformMatrix4fv'."},
        {"err(gl.uniformMatrix2fv, 0, false, 4, {})", "error in function 'glUniformMatrix2fv'."},
        {"err(gl.uniformMatrix3fv, 0, 0, 9, {})", "ok"},
        {"err(gl.bufferData, 1, 2, 3, 4)", "error in function 'glBufferData'."},
        {"err(gl.drawElements, 4, 3, 5123)", "error in function 'glDrawElements'."},
        {"err(gl.drawElements, 4, 3, 5126, 0)", "ok"},
        {"err(gl._shaderSource, 1, {})", "error in function 'glShaderSource'."},
        {"err(gl.finish, 1)", "error in function 'glFinish'."},
        {"err(gl.readPixels, 0, 0, 1, 1, 1, 1)", "error in function 'glReadPixels'."},
        {"err(gl._texSubImage2D, 1, 2, 3, 4, 5, 6, 7, 8)", "error in function 'glTexSubImage2D'."},
        {"err(gl.vertexAttribPointer, 0, 2, 5126, 0, 0, 0)", "error in function 'glVertexAttribPointer'."},
        {"err(gl.releaseShaderCompiler)", "ok"},
    };
    check(cases);
    // The tolua++ description of the failing argument follows the first line.
    EXPECT_NE(std::string::npos, eval("select(2, pcall(gl.blendColor, 0, 0, 0, {}))").find("argument #4"));
    // Rows that answer "ok" get as far as GL with made-up arguments, so any error they left is
    // read away here.
    run("gl.getError()");
}

// Draws one shape per region of the view in a single handler run, so that each pixel below belongs
// to one call.
TEST_F(OpenGLBindings, DrawPrimitivesShapesAndColours)
{
    // The drawing colour and the point size are shared state that later calls inherit, so the
    // order matters: the circle comes before the first drawColor call and is expected in white.
    // The calls with a count of 0 or with malformed splines must draw nothing and raise nothing,
    // as an error would cut off the curve drawn after them. The last two lines put size and colour
    // back.
    run(R"(
        node = cc.GLNode:create()
        scene:addChild(node)
        node:registerScriptDrawHandler(function()
          local dp = cc.DrawPrimitives
          dp.drawSolidRect({x = 10, y = 10}, {x = 40, y = 40}, {r = 1, g = 0, b = 0, a = 1})
          dp.drawSolidPoly({{x = 50, y = 10}, {x = 70, y = 10}, {x = 70, y = 30}, {x = 50, y = 30}}, 4,
                           {r = 0, g = 0, b = 1, a = 1})
          -- no y: the rectangle starts at y = 0
          dp.drawSolidRect({x = 100}, {x = 120, y = 6}, {r = 0, g = 1, b = 0, a = 1})
          -- one scale given: x 2, y 1
          dp.drawSolidCircle({x = 120, y = 80}, 10, 0, 40, 2)
          dp.setPointSize(4)
          dp.drawColor4B(255, 256, 255, 255)
          dp.drawPoints({{x = 20, y = 100}, {x = 40, y = 100}, {x = 60, y = 100}, {x = 80, y = 100}}, 2)
          dp.drawColor4F(1, 1, 0, 1)
          dp.drawLine({x = 10, y = 60}, {x = 60, y = 60})
          dp.drawPoints({1, 2}, 0)
          dp.drawPoly({'x'}, 0, true)
          dp.drawSolidPoly({}, 0, {})
          dp.drawCatmullRom({{x = 1, y = 1}, 5}, 10)
          dp.drawCatmullRom({}, 10)
          dp.drawCardinalSpline({}, 0.5, 10)
          dp.drawCatmullRom({{x = 90, y = 40}, {x = 110, y = 40}, {x = 130, y = 40}}, 20)
          dp.setPointSize(1)
          dp.drawColor4F(1, 1, 1, 1)
        end)
    )");
    frame();
    EXPECT_TRUE(near(pixel(25, 25), 255, 0, 0));
    EXPECT_TRUE(near(pixel(60, 20), 0, 0, 255));
    EXPECT_TRUE(near(pixel(110, 2), 0, 255, 0));
    // With a scale of 2 in x the circle around (120, 80) reaches x = 140, so 137 is inside; in y
    // it ends at 90, so 93 is outside.
    EXPECT_TRUE(near(pixel(137, 80), 255, 255, 255)); // inside the x radius 20
    EXPECT_TRUE(near(pixel(120, 93), 0, 0, 0));       // beyond the y radius 10
    // The green component was given as 256, which does not fit in a byte and wraps to 0, so the
    // points come out magenta and not white.
    EXPECT_TRUE(near(pixel(20, 100), 255, 0, 255));
    EXPECT_TRUE(near(pixel(40, 100), 255, 0, 255));
    EXPECT_TRUE(near(pixel(60, 100), 0, 0, 0)); // after the count
    // One-pixel lines land on the row at or below their y.
    EXPECT_TRUE(near(pixel(35, 60), 255, 255, 0) || near(pixel(35, 59), 255, 255, 0));
    // The three control points of the spline share y = 40, so the curve is a straight line through
    // its middle point at x = 110.
    EXPECT_TRUE(near(pixel(110, 40), 255, 255, 0) || near(pixel(110, 39), 255, 255, 0));
}

// Calls each DrawPrimitives function with too few, too many or wrongly typed arguments.
TEST_F(OpenGLBindings, DrawPrimitivesArgumentErrors)
{
    run("dp = cc.DrawPrimitives");
    // drawPoly reports itself as ccDrawPoly, unlike the others, which use their Lua name. Table
    // elements are checked only up to the count: {5} with a count of 1 fails here, while the
    // drawing test passes {'x'} with a count of 0. A count of 3 for two points fails as well.
    // drawCircle is refused both with four arguments and with eight.
    const std::vector<LuaCase> cases = {
        {"err(dp.drawPoint, 1)", "error in function 'drawPoint'."},
        {"err(dp.drawPoints, {{x = 1, y = 1}, {x = 2, y = 2}}, 3)", "error in function 'drawPoints'."},
        {"err(dp.drawPoly, {}, 1)", "error in function 'ccDrawPoly'."},
        {"err(dp.drawPoly, {5}, 1, true)", "error in function 'ccDrawPoly'."},
        {"err(dp.drawSolidPoly, {{}}, 1)", "error in function 'drawSolidPoly'."},
        {"err(dp.drawCircle, {}, 1, 0, 10)", "error in function 'drawCircle'."},
        {"err(dp.drawCircle, {}, 1, 0, 10, false, 1, 1, 1)", "error in function 'drawCircle'."},
        {"err(dp.drawSolidCircle, {}, 1, 0, 10, 'x')", "error in function 'drawSolidCircle'."},
        {"err(dp.drawCardinalSpline, {}, 1)", "error in function 'drawCardinalSpline'."},
        {"err(dp.drawCatmullRom, {})", "error in function 'drawCatmullRom'."},
        {"err(dp.drawColor4B, 1, 2, 3)", "error in function 'drawColor4B'."},
        {"err(dp.drawColor4F, 1, 2, 3, {})", "error in function 'drawColor4F'."},
        {"err(dp.setPointSize)", "error in function 'setPointSize'."},
        {"err(dp.drawQuadBezier, {}, {}, {})", "error in function 'drawQuadBezier'."},
        {"err(dp.drawCubicBezier, {}, {}, {}, {}, {})", "error in function 'drawCubicBezier'."},
        {"err(dp.drawLine, {})", "error in function 'drawLine'."},
        {"err(dp.drawRect, {}, 1)", "error in function 'drawRect'."},
        {"err(dp.drawSolidRect, {}, {})", "error in function 'drawSolidRect'."},
    };
    check(cases);
}

} // namespace openglbind
