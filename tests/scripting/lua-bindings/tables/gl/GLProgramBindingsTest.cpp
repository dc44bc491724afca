/*
 * Runs Lua snippets against a real GL context and checks the GL program, program state and program
 * cache bindings by pixels read back, GL queries, or the exact text a call returns or raises. The
 * fixture builds one program and its state in Lua and holds the same two objects in C++, so a
 * change made on the Lua side can be verified natively. Snippets that draw apply the state first,
 * which makes the program current, and then write uniforms directly by location. Values set
 * through the program state are instead given before the apply that sends them.
 */
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "support/LogCapture.h"
#include "support/LuaSceneFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glprogramtest {

using namespace veved2d;
using testsupport::LuaCase;

// Draws a full-view quad scaled by u_mat; red from u_red, green from
// u_ints.y, blue from u_ints.z + u_pairs[1].y.
const char kVertexShader[] = "attribute vec4 a_position;\n"
                             "uniform mat4 u_mat;\n"
                             "void main() { gl_Position = u_mat * a_position; }\n";
// Integer uniforms are divided by 255 so that an integer comes back as the same byte value in the
// pixel. With u_ints {0, 128, 200, 0} and u_pairs {1, 2, 3, 50}, u_pairs[1] is (3, 50), so green
// is 128 and blue is 200 + 50 = 250. Blue depends on the last of the four pair values, so it is
// right only if both array elements reached the GL.
const char kFragmentShader[] = "uniform float u_red;\n"
                               "uniform ivec4 u_ints;\n"
                               "uniform ivec2 u_pairs[2];\n"
                               "void main() {\n"
                               "  gl_FragColor = vec4(u_red, float(u_ints.y) / 255.0,\n"
                               "                      float(u_ints.z + u_pairs[1].y) / 255.0, 1.0);\n"
                               "}\n";

// A window, the Lua engine and shader files in a temporary resource root;
// "p" is a program built from them through cc.GLProgram:create, "state" its
// program state.
class GLProgramBindings : public testsupport::LuaEngineFixture<testsupport::ResourceRootGLFixture> {
protected:
    // Writes the shader files, builds the program and its state in Lua, then fetches both as
    // native pointers.
    void SetUp() override
    {
        // The base set-up comes first: the resource root and the Lua state are used by the lines
        // that follow.
        LuaEngineFixture::SetUp();
        root->tmp.write("quad.vsh", kVertexShader);
        root->tmp.write("quad.fsh", kFragmentShader);
        // Uniforms are looked up after linking, since locations exist only in a linked program,
        // and the state is made last, from that finished program. The two matrices stay as Lua
        // globals for the tests: identity makes the quad fill the view, while half scales x and y
        // by 0.5 so that it covers the middle and leaves the corners clear.
        run("p = cc.GLProgram:create('quad.vsh', 'quad.fsh')\n"
            "assert(p:link())\n"
            "p:updateUniforms()\n"
            "state = cc.GLProgramState:create(p)\n"
            "identity = {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1}\n"
            "half = {0.5,0,0,0, 0,0.5,0,0, 0,0,1,0, 0,0,0,1}");
        program = take<GLProgram>("p");
        state = take<GLProgramState>("state");
        // A fatal failure in SetUp keeps the test body from running, so the tests may use both
        // pointers without checking them again.
        ASSERT_NE(nullptr, program);
        ASSERT_NE(nullptr, state);
    }

    void TearDown() override
    {
        // The globals are cleared while the Lua engine is still running, so this must stay ahead
        // of the base TearDown.
        run("p, state = nil, nil");
        LuaEngineFixture::TearDown();
    }

    // Runs the Lua set-up with the quad's buffer bound (so the attribute
    // pointer is an offset into it), draws the quad and reads the centre
    // and a corner back.
    void drawQuad(const std::string& setUp, Color4B* centre, Color4B* corner)
    {
        // Four corners in clip space, ordered for a triangle strip: the first three make the lower
        // left triangle, the last three the upper right one. There are two tightly packed floats
        // for a vertex, which the Lua snippets describe with size 2, stride 0 and offset 0.
        const float vertices[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        GLuint buffer = 0;
        // The attribute pointers set by the Lua code are then recorded in the default vertex
        // array, not in one left bound by earlier drawing.
        GLStateCache::bindVAO(0);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
        // With these tests off, the pixel read back is the shader's own output. The scissor test
        // matters for the clear as well, since glClear is limited to the scissor box.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        // Black is the background the tests expect wherever the quad does not reach, or when
        // nothing is drawn.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Must run after the buffer is bound and before the draw. The result is the error text,
        // empty on success; a mismatch is recorded without leaving the function, so the buffer is
        // still deleted and both colours are still written.
        EXPECT_EQ("", testsupport::runLua(L, setUp));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // Waits for the draw to complete before the frame is read back.
        glFinish();
        readFrame();
        // The buffer is deleted only after the frame has been read. An attribute pointer into it
        // is of no use afterwards, so every drawQuad call needs a set-up that applies the state
        // again.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &buffer);
        *centre = pixel(kWidth / 2, kHeight / 2);
        *corner = pixel(2, 2);
    }

    // The same objects as the Lua globals p and state, fetched again for each test in SetUp;
    // TearDown neither clears nor releases these pointers.
    GLProgram* program = nullptr;
    GLProgramState* state = nullptr;
};

// The quad's colour comes from a uniform set by name or location through
// the program state and from the program's array setters; the scale from
// its matrix setter.
TEST_F(GLProgramBindings, AQuadIsColouredThroughTheUniformSetters)
{
    // Locations are chosen by the GL, so they are looked up, not written as numbers. A uniform
    // array may be listed with or without the [0] suffix, hence the two names tried for u_pairs.
    // The global pairs holds the whole description table, read later as pairs.location, and it
    // hides Lua's own pairs function in this Lua state; the other three globals are plain numbers.
    run("red = p:getUniform('u_red').location\n"
        "ints = p:getUniform('u_ints').location\n"
        "pairs = p:getUniform('u_pairs[0]') or p:getUniform('u_pairs')\n"
        "mat = p:getUniform('u_mat').location");
    // The order matters: apply makes the program current, and the setters after it write to the
    // current program. The count of the 2iv setter is in pairs, so 2 covers four integers. The
    // matrix is written last, so half is what the draw uses.
    const std::string apply =
        "state:setVertexAttribPointer('a_position', 2, 5126, false, 0, 0)\n"
        "state:apply(identity)\n"
        "p:setUniformLocationWith4iv(ints, {0, 128, 200, 0}, 1)\n"
        "p:setUniformLocationWith2iv(pairs.location, {1, 2, 3, 50}, 2)\n"
        "p:setUniformLocationWithMatrix4fv(mat, half, 1)\n";
    Color4B centre;
    Color4B corner;
    // The assert also checks that the setter returns the state for chaining. Expected at the
    // centre: red 1.0 gives 255, green 128, blue 200 + 50 = 250.
    drawQuad("assert(state:setUniformFloat('u_red', 1.0) == state)\n" + apply, &centre, &corner);
    EXPECT_TRUE(near(centre, 255, 128, 250, 2));
    // Pixel (2, 2) lies outside the half-size quad, so it keeps the clear colour; this is what
    // shows that the matrix arrived.
    EXPECT_TRUE(near(corner, 0, 0, 0));

    // by location, and by a string of digits (taken as the location); the
    // iv setter pads a short table with zeros
    drawQuad("state:setUniformFloat(red, 0.0)\n" + apply, &centre, &corner);
    // Only red differs from the first draw, so the number was taken as the location of u_red.
    EXPECT_TRUE(near(centre, 0, 128, 250, 2));
    // The extra 2iv call comes after the one in apply that stored 50. The table {1, 2} with count
    // 2 is sent as {1, 2, 0, 0}, so u_pairs[1].y goes from 50 back to 0 and blue falls from 250 to
    // 200. Had the missing values not been written, blue would have stayed at 250.
    drawQuad("state:setUniformFloat(tostring(red), 0.5)\n" + apply
                 + "p:setUniformLocationWith2iv(pairs.location, {1, 2}, 2)\n",
             &centre, &corner);
    // Red is 0.5 * 255 = 127.5, which may be stored as 127 or 128; the tolerance of 2 covers both.
    EXPECT_TRUE(near(centre, 128, 128, 200, 2));

    // the matrix table is read for 16 values: 15 numbers leave the 16th (w)
    // 0, and nothing is drawn
    drawQuad(apply + "p:setUniformLocationWithMatrix4fv(mat, {0.5,0,0,0, 0,0.5,0,0, 0,0,1,0, 0,0,0}, 1)\n", &centre,
             &corner);
    // The vertex has w = 1 and z = 0, so the clip-space w is the 16th matrix value alone. With it
    // 0, the corners at +-0.5 fall outside the range -w to w, the quad is clipped away and the
    // centre shows the clear colour.
    EXPECT_TRUE(near(centre, 0, 0, 0));
}

// The attribute's offset counts in the array buffer bound when the state is
// applied: with none bound it is not sent (the GL would read it as a client
// address) and the attribute's array stays off; with one bound it is.
TEST_F(GLProgramBindings, AnOffsetIsSentOnlyWithAnArrayBufferBound)
{
    // The GL queries below take an unsigned index, while the lookup is signed because it gives -1
    // for an unknown name.
    const GLuint position = static_cast<GLuint>(program->getAttribLocation("a_position"));
    // Both bindings are cleared so that the first part starts with no array buffer, whatever was
    // drawn before.
    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The large offset is a marker that no other code here uses, so the pointer query below can
    // tell whether it was sent. Setting it is accepted even with no buffer bound; the decision
    // falls when the state is applied.
    run("mat = p:getUniform('u_mat').location\n"
        "state:setVertexAttribPointer('a_position', 2, 5126, false, 0, 0x10000000)");
    // The capture spans both applies and the matrix setter, so a message from any of them counts.
    const std::string log = testsupport::logOf([&] {
        EXPECT_EQ("", testsupport::runLua(L, "state:apply(identity)\n"
                                             "p:setUniformLocationWithMatrix4fv(mat, identity, 1)"));
        // A second apply meets the same offset with still no buffer bound.
        EXPECT_EQ("", testsupport::runLua(L, "state:apply(identity)"));
    });
    // Two refused applies give one line in total: the message is not repeated for the second one.
    EXPECT_EQ(1, testsupport::lineCount(log)) << log;
    EXPECT_NE(std::string::npos, log.find("no array buffer bound")) << log;
    void* pointer = nullptr;
    glGetVertexAttribPointerv(position, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    EXPECT_NE(reinterpret_cast<void*>(0x10000000), pointer);
    // Starts as GL_TRUE so that a query that wrote nothing would fail the check instead of passing
    // it.
    GLint enabled = GL_TRUE;
    glGetVertexAttribiv(position, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(GL_FALSE, enabled);
    // With its array off, the attribute takes a constant value and no vertex memory is read, so
    // the draw must get through. glFinish makes the GL carry it out here, before the second part
    // starts.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glFinish();

    // Set with no buffer bound, applied with the quad's buffer bound.
    run("state:setVertexAttribPointer('a_position', 2, 5126, false, 0, 0)");
    Color4B centre;
    Color4B corner;
    // Offset 0 has replaced the marker and now counts from the start of the quad's buffer, which
    // drawQuad binds before this snippet runs.
    drawQuad("state:setUniformFloat('u_red', 1.0)\n"
             "state:apply(identity)\n"
             "p:setUniformLocationWithMatrix4fv(mat, identity, 1)",
             &centre, &corner);
    // The identity matrix makes the quad fill the view, so the corner is red too. Green and blue
    // are 0 because this test never sets u_ints or u_pairs, and uniforms start at zero when a
    // program is linked.
    EXPECT_TRUE(near(centre, 255, 0, 0));
    EXPECT_TRUE(near(corner, 255, 0, 0));
}

// getUniform and getVertexAttrib give their tables, nil for unknown names;
// the array setters pass exactly the table's values.
TEST_F(GLProgramBindings, DescriptionsAndArrayValues)
{
    // The native description supplies the location to compare with and to write to.
    const Uniform* ints = program->getUniform("u_ints");
    ASSERT_NE(nullptr, ints);
    // The count from select('#', ...) tells a call that returns nothing from one that returns nil,
    // which would look alike as text: a table as the name gives no result at all, an unknown name
    // gives nil. The program id is compared inside Lua, so its number format plays no part.
    const std::vector<LuaCase> cases = {
        {"p:getUniform('u_ints').name", "u_ints"},
        {"p:getUniform('u_ints').type", "35669"}, // GL_INT_VEC4
        {"p:getUniform('u_ints').size", "1"},
        {"p:getUniform('nope')", "nil"},
        {"p:getVertexAttrib('a_position').name", "a_position"},
        {"p:getVertexAttrib('a_position').index", "0"},
        {"p:getVertexAttrib('a_position').size", "1"},
        {"p:getVertexAttrib('nope')", "nil"},
        {"select('#', p:getUniform({}))", "0"},
        {"p:getProgram() == " + std::to_string(program->getProgram()) + "", "true"},
        {"select('#', p:setUniformLocationF32(-1, 1, 2))", "0"},
    };
    check(cases);
    // Compared with the native value, since the GL may place the uniform at a different location
    // on another driver.
    EXPECT_EQ(std::to_string(ints->location), eval("p:getUniform('u_ints').location"));

    // The setters write to the current program, and no apply has run here to make it current.
    program->use();
    GLint values[4] = {};
    // Count 1 of a four-integer uniform reads four table entries. 7 and 9 pass as they are, -3.9
    // is cut toward zero to -3 (rounding down would give -4), the text 'x' becomes 0, and the
    // fifth entry, 10, is ignored.
    run("p:setUniformLocationWith4iv(" + std::to_string(ints->location) + ", {7, -3.9, 'x', 9, 10}, 1)");
    glGetUniformiv(program->getProgram(), ints->location, values);
    EXPECT_EQ(7, values[0]);
    EXPECT_EQ(-3, values[1]);
    EXPECT_EQ(0, values[2]);
    EXPECT_EQ(9, values[3]);

    // the float setter picks its form by count: u_red set through the
    // one-float form
    const Uniform* red = program->getUniform("u_red");
    ASSERT_NE(nullptr, red);
    // One value after the location selects the one-float form. 0.75 has an exact float
    // representation, so nothing is lost on the way.
    run("p:setUniformLocationF32(" + std::to_string(red->location) + ", 0.75)");
    GLfloat f = 0;
    glGetUniformfv(program->getProgram(), red->location, &f);
    EXPECT_FLOAT_EQ(0.75f, f);

    // the program state's location form takes any text Lua reads as a
    // number (blanks first), the name form the rest
    const std::string at = std::to_string(red->location);
    // The rows depend on their order. The first three store different values, so each shows its
    // own write; the last names an unknown uniform and must leave the 0.125 of the row before it.
    const std::vector<LuaCase> uniforms = {
        {"state:setUniformFloat(' " + at + "', 0.25)", "0.25"},
        {"state:setUniformFloat('u_red', 0.5)", "0.5"},
        {"state:setUniformFloat(" + at + ", 0.125)", "0.125"},
        {"state:setUniformFloat('nope', 1)", "0.125"},
    };
    for (const LuaCase& c : uniforms) {
        // The apply sends the value held by the program state to the GL, so it must come before
        // the query.
        run(c.expression + "\nstate:apply(identity)");
        glGetUniformfv(program->getProgram(), red->location, &f);
        // std::to_string writes six decimals, as in 0.250000, so the text is cut to the length of
        // the expected value before comparing.
        EXPECT_EQ(c.expected, std::to_string(f).substr(0, c.expected.size())) << c.expression;
    }
}

// Results and chaining of the generated rows; the count selects the program
// constructors' forms.
TEST_F(GLProgramBindings, RowsResultsAndForms)
{
    // The sources are wrapped in Lua quotes because they are pasted into the expressions; they
    // must not contain a single quote themselves.
    const std::string vs = "'attribute vec4 a_position; void main() { gl_Position = a_position; }'";
    const std::string fs = "'void main() { gl_FragColor = vec4(1.0); }'";
    // A row such as 'call == state and x' gives x only if the call returned the state, and false
    // otherwise, so one row checks both chaining and result. The rows share p and state and run in
    // order: getNodeBinding is nil until the next row sets a node. The uniform count of 4 takes
    // the array u_pairs as one. A cache made with new() starts empty, so it gives nil for a name
    // that the shared cache knows.
    const std::vector<LuaCase> cases = {
        {("tolua.type(cc.GLProgram:createWithByteArrays(" + vs + ", " + fs + "))"), "cc.GLProgram"},
        {("tolua.type(cc.GLProgram:createWithByteArrays(" + vs + ", " + fs + ", ''))"), "cc.GLProgram"},
        {("tolua.type(cc.GLProgram:createWithByteArrays(" + vs + ", " + fs + ", '', 'X 1;Z'))"),
         "cc.GLProgram"},
        {"cc.GLProgram:createWithByteArrays('garbage', 'garbage')", "nil"},
        {"tolua.type(cc.GLProgram:createWithFilenames('quad.vsh', 'quad.fsh'))", "cc.GLProgram"},
        {"tolua.type(cc.GLProgram:createWithFilenames('quad.vsh', 'quad.fsh', 'Y 2'))", "cc.GLProgram"},
        {"cc.GLProgram:new():initWithFilenames('quad.vsh', 'quad.fsh', '', '')", "true"},
        {("cc.GLProgram:new():initWithByteArrays(" + vs + ", " + fs + ")"), "true"},
        {"p:getAttribLocation('a_position')", "0"},
        {"p:getAttribLocation('nope')", "-1"},
        {"type(p:getVertexShaderLog())", "string"},
        {"type(p:getFragmentShaderLog())", "string"},
        {"p:use() == p and p:updateUniforms() == p and p:setUniformsForBuiltins() == p", "true"},
        {"p:setUniformsForBuiltins(identity) == p", "true"},
        {"p:setUniformLocationI32(-1, 3) == p and p:bindAttribLocation('a_position', 0) == p", "true"},
        {"p.setUniformLocationWith1i", "nil"},
        {"state:getGLProgram() == p", "true"},
        {"state:getUniformCount()", "4"},
        {"state:getVertexAttribCount()", "1"},
        {"state:applyAttributes() == state and state:applyAttributes(false) == state", "true"},
        {"state:setUniformInt('u_red', 1) == state and state:setUniformVec2(0, {x = 1, y = 2}) == state", "true"},
        {"state:setUniformVec3('u_red', {x = 1, y = 2, z = 3}) == state", "true"},
        {"state:setUniformVec4(0, {x = 1, y = 2, z = 3, w = 4}) == state", "true"},
        {"state:setUniformMat4('u_mat', identity) == state", "true"},
        {"state:setUniformTexture('u_red', nil) == state", "true"},
        {"state:setUniformVec2v(0, 2, nil) == state and state:setUniformVec4v('u_red', 2, nil) == state", "true"},
        {"state:setUniformVec3v(0, 2, nil) == state", "true"},
        {"state:setParameterAutoBinding('u_red', 'none') == state", "true"},
        {"state:getNodeBinding()", "nil"},
        {"state:setNodeBinding(cc.Node:create()) == state and tolua.type(state:getNodeBinding())", "cc.Node"},
        {"state:getVertexAttribsFlags()", "0"},
        {"tolua.type(state:clone())", "cc.GLProgramState"},
        {"cc.GLProgramState:getOrCreateWithGLProgram(p) == cc.GLProgramState:getOrCreateWithGLProgram(p)", "true"},
        {"tolua.type(cc.GLProgramState:getOrCreateWithGLProgramName('ShaderPositionTextureColor'))",
         "cc.GLProgramState"},
        {"tolua.type(cc.GLProgramState:getOrCreateWithGLProgramName('ShaderPositionTextureColor', nil))",
         "cc.GLProgramState"},
        {"cc.GLProgramState:getOrCreateWithGLProgramName('no such program')", "nil"},
        {"tolua.type(cc.GLProgramState:getOrCreateWithShaders('quad.vsh', 'quad.fsh', ''))", "cc.GLProgramState"},
        {"cc.GLProgramCache:getInstance() == cc.GLProgramCache:getInstance()", "true"},
        {"tolua.type(cc.GLProgramCache:getInstance():getGLProgram('ShaderPositionTextureColor'))", "cc.GLProgram"},
        {"cc.GLProgramCache:getInstance():addGLProgram(p, 'lua quad'):getGLProgram('lua quad') == p", "true"},
        {"cc.GLProgramCache:new():getGLProgram('ShaderPositionTextureColor')", "nil"},
        {"cc.GLProgramCache:new():loadDefaultGLPrograms() ~= nil", "true"},
    };
    check(cases);
    // A row above stored p in the shared cache under this name; equal pointers show that the cache
    // holds the very same object.
    EXPECT_EQ(program, GLProgramCache::getInstance()->getGLProgram("lua quad"));
}

// Every wrong call raises its text byte for byte.
TEST_F(GLProgramBindings, WrongCallsRaiseTheirTexts)
{
    // Gives the raised text, or an empty one if the call succeeds. No row expects an empty text,
    // so a call that wrongly succeeds fails its row too.
    auto error = [this](const std::string& code) { return testsupport::runLua(L, code); };
    // Leading blanks and trailing blanks or line ends belong to the expected texts. Counts leave
    // out self. An argument of the wrong type may be reported with the count text even when the
    // count is right, as in '2, was expecting 2' for setUniformFloat({}, 1). A text may also use a
    // name other than the one called: setUniformLocationI32 reports setUniformLocationWith1i. A
    // table of 15 numbers is refused by setUniformsForBuiltins, while
    // setUniformLocationWithMatrix4fv fills it up with zero.
    const std::vector<LuaCase> cases = {
        {"cc.GLProgram:createWithByteArrays('a', 'b', 'c', 'd', 'e')",
         "cc.GLProgram:createWithByteArrays has wrong number of arguments: 5, was expecting 4"},
        {"cc.GLProgram:createWithFilenames('a')",
         "cc.GLProgram:createWithFilenames has wrong number of arguments: 1, was expecting 4"},
        {"p:initWithByteArrays()", "cc.GLProgram:initWithByteArrays has wrong number of arguments: 0, was expecting 4 \n"},
        {"p:initWithFilenames({}, 'b')",
         "cc.GLProgram:initWithFilenames has wrong number of arguments: 2, was expecting 4 \n"},
        {"p:setUniformsForBuiltins({1,2,3,4,5,6,7,8,9,10,11,12,13,14,15})",
         "cc.GLProgram:setUniformsForBuiltins has wrong number of arguments: 1, was expecting 1 \n"},
        {"p:setUniformLocationI32(1, {})", "invalid arguments in function 'lua_veved2er_GLProgram_setUniformLocationWith1i'"},
        {"p:setUniformLocationI32(1)",
         "cc.GLProgram:setUniformLocationWith1i has wrong number of arguments: 1, was expecting 2 \n"},
        {"cc.GLProgram:create('quad.vsh')", "cc.GLProgram:create wrong number of arguments: 1, was expecting 2\n"},
        {"p:getProgram(1)", "cc.GLProgram:getProgram has wrong number of arguments: 1, was expecting 0\n"},
        {"p:getUniform()", "cc.GLProgram:getUniform:getUniform has wrong number of arguments: 0, was expecting 1 \n"},
        {"p:getVertexAttrib('a', 'b')",
         "cc.GLProgram:getVertexAttrib has wrong number of arguments: 2, was expecting 1 \n"},
        {"p:setUniformLocationF32(1)",
         " cc.GLProgram:setUniformLocationF32 has wrong number of arguments: 1, was expecting 2\n"},
        {"p:setUniformLocationF32(1, 2, 3, 4, 5, 6)",
         " cc.GLProgram:setUniformLocationF32 has wrong number of arguments: 6, was expecting 2\n"},
        {"p:setUniformLocationWith2iv(1, {})",
         "cc.GLProgram:setUniformLocationWith2iv has wrong number of arguments: 2, was expecting 3 \n"},
        {"p:setUniformLocationWith3iv('x', {}, 1)",
         "Parse params error in the lua_veved2er_GLProgram_setUniformLocationWith3iv"},
        {"p:setUniformLocationWith4iv(1, {}, 'y')",
         "Parse params error in the lua_veved2er_GLProgram_setUniformLocationWith4iv"},
        {"p:setUniformLocationWithMatrix2fv(1, {}, {})",
         "Parse params error in the lua_veved2er_GLProgram_setUniformLocationWithMatrix2fv"},
        {"p:setUniformLocationWithMatrix3fv(1, {}, 1, 2)",
         "cc.GLProgram:setUniformLocationWithMatrix3fv has wrong number of arguments: 4, was expecting 3 \n"},
        {"p:setUniformLocationWithMatrix4fv(nil, {}, 1)",
         "Parse params error in the lua_veved2er_GLProgram_setUniformLocationWithMatrix4fv"},
        // a count no uniform array has is refused at once, not read
        {"p:setUniformLocationWithMatrix4fv(1, {}, 4294967295)",
         "Allocate matrixArry in the lua_veved2er_GLProgram_setUniformLocationWithMatrix4fv failed!"},
        {"p:setUniformLocationWith2iv(1, {1, 2}, 3000000000)",
         "Allocate intArray in the lua_veved2er_GLProgram_setUniformLocationWith2iv failed!"},
        {"cc.GLProgram.getProgram(nil)", "invalid 'self' in function 'getProgram'"},
        {"state:setUniformTexture('u_red', {})",
         "cc.GLProgramState:setUniformTexture has wrong number of arguments: 2, was expecting 2 \n"},
        {"state:setUniformFloat({}, 1)",
         "cc.GLProgramState:setUniformFloat has wrong number of arguments: 2, was expecting 2 \n"},
        {"state:setUniformFloat('u_red')",
         "cc.GLProgramState:setUniformFloat has wrong number of arguments: 1, was expecting 2 \n"},
        {"state:applyAttributes(true, 1)",
         "cc.GLProgramState:applyAttributes has wrong number of arguments: 2, was expecting 0 \n"},
        {"state:setUniformFloatv(1, 2, {})",
         "cc.GLProgramState:setUniformFloatv has wrong number of arguments: 3, was expecting 3 \n"},
        {"state:setUniformFloatv('u_red', 2, nil)",
         "cc.GLProgramState:setUniformFloatv has wrong number of arguments: 3, was expecting 3 \n"},
        {"state:setUniformFloatv(1)",
         "cc.GLProgramState:setUniformFloatv has wrong number of arguments: 1, was expecting 3 \n"},
        {"state:setUniformVec2v(1, 2, {})",
         "cc.GLProgramState:setUniformVec2v has wrong number of arguments: 3, was expecting 3 \n"},
        {"state:setUniformVec4v('u_red', 2, p)",
         "cc.GLProgramState:setUniformVec4v has wrong number of arguments: 3, was expecting 3 \n"},
        {"cc.GLProgramState:getOrCreateWithGLProgramName()",
         "cc.GLProgramState:getOrCreateWithGLProgramName has wrong number of arguments: 0, was expecting 1"},
        {"cc.GLProgramState:getOrCreateWithShaders('a', 'b')",
         "cc.GLProgramState:getOrCreateWithShaders has wrong number of arguments: 2, was expecting 3\n "},
        {"state:setVertexAttribPointer('a_position')",
         "cc.GLProgramState:setVertexAttribPointer has wrong number of arguments: 1, was expecting 6 \n"},
        {"cc.GLProgramCache:getInstance():addGLProgram(p)",
         "cc.GLProgramCache:addGLProgram has wrong number of arguments: 1, was expecting 2 \n"},
    };
    // A mismatch is recorded and the loop goes on, so one run lists every text that differs.
    for (const LuaCase& c : cases)
        EXPECT_EQ(c.expected, error(c.expression)) << c.expression;
    // a conversion failure of setVertexAttribPointer gives no result
    EXPECT_EQ("0", eval("select('#', state:setVertexAttribPointer('a_position', 2, 5126, 'x', 0, 0))"));
}

} // namespace glprogramtest
