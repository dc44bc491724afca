/*
 * Checks the Lua bindings of the GL view, of a texture's parameters and of the desktop view's
 * factories by evaluating Lua expressions and comparing their results as text. Most tests share a
 * fixture with two views: the real window's view, whose main settings are restored after each row,
 * and a spy view that records which native override a Lua call reached. Touches and a VR renderer
 * are fed in from C++ and observed from Lua, while texture parameters go the other way and are
 * read back from the GL. The factory test uses a separate host with no window, because it opens
 * its own.
 */
#include "engine/base/script/ScriptSupport.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/view/GLView.h"
#include "engine/renderer/textures/Texture2D.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "engine/platform/ImageTestSupport.h"
#include "support/HeadlessGLView.h"
#include "support/LuaSceneFixture.h"
#include "support/LuaTestHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace glviewtest {

using namespace veved2d;
using testsupport::LuaCase;

// Records what the virtual cursor, icon and end operations receive.
class SpyView : public testsupport::HeadlessGLView {
public:
    // The 40 by 30 frame differs from the window's 160 by 120, so a width of 40 shows that the spy
    // answered.
    SpyView() : HeadlessGLView(40, 30, &record) {}
    void setCursor(const std::string& file, Vec2 hotspot) override
    {
        // The cast cuts fractions, so a hot spot of (0.5, 0) is recorded as 0,0.
        calls.push_back("cursor " + file + " " + std::to_string(int(hotspot.x)) + "," + std::to_string(int(hotspot.y)));
    }
    void setIcon(const std::vector<std::string>& files) const override
    {
        // The prefix tells the overloads apart: 'icons' for a list, 'icon' for a single name. An
        // empty list would leave the prefix alone.
        std::string line = "icons";
        for (const std::string& f : files)
            line += " " + f;
        calls.push_back(line);
    }
    void setIcon(const std::string& file) const override { calls.push_back("icon " + file); }
    // Only records the call and does not pass it on to the base, so the spy stays usable after
    // endToLua.
    void end() override { calls.push_back("end"); }
    void* getWin32Window() override { return nullptr; }

    testsupport::ViewRecord record;
    // Mutable because the setIcon overrides are const and still have to record.
    mutable std::vector<std::string> calls;
};

// The window's view as "view", a spy view as "spy", the Lua engine, and a
// resource root holding "quad.png".
class GLViewBindings : public testsupport::LuaEngineFixture<testsupport::ResourceRootGLFixture> {
protected:
    void SetUp() override
    {
        // Must come first: the resource root and the Lua state L are used below.
        LuaEngineFixture::SetUp();
        // Two by two pixels of four channels make the 16 bytes.
        const imagetest::Bytes png = imagetest::encodeRGBAPNG(2, 2, imagetest::Bytes(16, 0x80));
        // Built from iterators, so zero bytes inside the PNG data are kept.
        root->tmp.write("quad.png", std::string(png.begin(), png.end()));
        // The reference that comes with new belongs to the fixture and is given back in TearDown.
        spy = new SpyView();
        // Pushed through its GLView base, the class Lua knows it as; virtual calls still arrive at
        // the spy's overrides. lua_setglobal then takes the value off the stack.
        luaconv_push_object(L, "cc.GLView", static_cast<GLView*>(spy));
        lua_setglobal(L, "spy");
        run("view = cc.Director:getInstance():getOpenGLView()");
    }

    void TearDown() override
    {
        run("spy, view = nil, nil");
        // the engine goes before the spy view
        veved2d::ScriptEngineRegistry::getInstance()->removeScriptEngine();
        // Balances the new in SetUp, after the globals and the engine that could refer to the spy
        // are gone.
        spy->release();
        LuaEngineFixture::TearDown();
    }

    // Each case on its own, with the view's frame, design resolution,
    // viewport and name put back after it.
    void expectCases(const std::vector<LuaCase>& cases)
    {
        // Taken as copies before the first row runs, since the rows change the view itself.
        const Size frameSize = view->getFrameSize();
        const Size design = view->getDesignResolutionSize();
        const ResolutionPolicy policy = view->getResolutionPolicy();
        const std::string name = view->getViewName();
        for (const LuaCase& c : cases) {
            // Does not stop the loop on a mismatch, so the restoring below still happens and the
            // later rows start from the same view.
            EXPECT_EQ(c.expected, eval(c.expression)) << c.expression;
            // The frame size goes back before the design resolution, because the scale follows
            // from both: a frame of 160 by 120 with a design of 80 by 60 gives 2,2. Just the
            // values saved above are written back; a new row that changes some other setting has
            // to allow for it carrying over.
            view->setFrameSize(frameSize.width, frameSize.height);
            view->setDesignResolutionSize(design.width, design.height, policy);
            view->setViewName(name);
        }
    }

    SpyView* spy = nullptr;
};

// Reads the window view's properties and checks that its setters return the view for chaining.
TEST_F(GLViewBindings, ViewRowsReadAndSetTheWindowsView)
{
    // In 'setter == view and getter', the getter's value appears only if the setter returned the
    // view. Asking for getGLContextAttrs both as a value and by select('#', ...) shows that it
    // returns one nil, not nothing. The native end is reached as endToLua, because end is a
    // reserved word in Lua and view:end() would not parse.
    expectCases({
        {"tolua.type(view)", "cc.GLViewImpl"},
        {"view:getFrameSize().width .. 'x' .. view:getFrameSize().height", "160x120"},
        {"view:getVisibleSize().width", "160"},
        {"view:getVisibleOrigin().x", "0"},
        {"view:getVisibleRect().height", "120"},
        {"view:getSafeAreaRect().width", "160"},
        {"view:getViewName()", "veved-gl-test"},
        {"view:setViewName('renamed') == view and view:getViewName()", "renamed"},
        {"view:setDesignResolutionSize(80, 60, 0) == view and view:getScaleX() .. ',' .. view:getScaleY()", "2,2"},
        {"view:setDesignResolutionSize(80, 60, 1) == view and view:getResolutionPolicy()", "1"},
        {"view:setDesignResolutionSize(80, 60, 0) and view:getDesignResolutionSize().width", "80"},
        {"view:setDesignResolutionSize(80, 60, 0) and view:getViewPortRect().width", "160"},
        {"view:setViewPortInPoints(0, 0, 10, 10) == view", "true"},
        {"view:setScissorInPoints(1, 2, 10, 10) == view and view:getScissorRect().x", "1"},
        {"type(view:isScissorEnabled())", "boolean"},
        {"view:isOpenGLReady()", "true"},
        {"view:isRetinaDisplay()", "false"},
        {"view:getRetinaFactor()", "1"},
        {"view:getContentScaleFactor()", "1"},
        {"type(view:setContentScaleFactor(1))", "boolean"},
        {"view:getFrameZoomFactor()", "1"},
        {"view:setFrameZoomFactor(1) == view", "true"},
        {"view:setFrameSize(100, 80) == view and view:getFrameSize().width", "100"},
        {"view:windowShouldClose()", "false"},
        {"view:pollEvents() == view and view:swapBuffers() == view", "true"},
        {"view:setCursorVisible(true) == view and view:setDefaultCursor() == view", "true"},
        {"view:setDefaultIcon() == view and view:setIMEKeyboardState(false) == view", "true"},
        {"view:getVR()", "nil"},
        {"view:setVR(nil) == view and view:getVR()", "nil"},
        {"view:renderScene(cc.Scene:create(), nil) == view", "true"},
        {"cc.GLView:getGLContextAttrs()", "nil"},
        {"select('#', cc.GLView:getGLContextAttrs())", "1"},
        {"view['end']", "nil"},
        {"type(view.endToLua)", "function"},
    });
}

// Virtual operations reach the view's own override; the cursor's default
// hot spot is the top-left corner; setIcon takes a list before one name.
TEST_F(GLViewBindings, CursorIconAndEndReachTheOverrides)
{
    // The order of the rows is the order of the records compared below. A number is accepted as a
    // file name, so 5 arrives as the text 5; in a list the 7 is likewise converted, while true is
    // skipped. The last row checks that the spy still answers after its end.
    expectCases({
        {"spy:setCursor('arrow.png') == spy", "true"},
        {"spy:setCursor('hand.png', {x = 0.5, y = 0}) == spy", "true"},
        {"spy:setIcon({'a.png', 'b.png'}) == spy", "true"},
        {"spy:setIcon('c.png') == spy", "true"},
        {"spy:setIcon(5) == spy", "true"},
        {"spy:setIcon({'d.png', true, 7}) == spy", "true"},
        {"spy:endToLua() == spy", "true"},
        {"spy:getFrameSize().width", "40"},
    });
    const std::vector<std::string> expected = {"cursor arrow.png 0,1", "cursor hand.png 0,0", "icons a.png b.png",
                                               "icon c.png",           "icon 5",              "icons d.png 7",
                                               "end"};
    // Comparing the whole list also catches a call that arrived twice, out of order or at the
    // wrong overload.
    EXPECT_EQ(expected, spy->calls);
}

// Checks the exact error texts of rejected view calls.
TEST_F(GLViewBindings, WrongCallsRaiseTheirTexts)
{
    // The evaluated text must be an expression, so errors are caught with pcall and select(2, ...)
    // picks the message out. Methods are passed as plain functions with self given by hand, and
    // self is not counted. setIcon with true has the right count but is neither a list nor a name,
    // which gives '1, was expecting 1'.
    expectCases({
        {"pcall(spy.setIcon, spy, true)",
         "false"},
        {"select(2, pcall(spy.setIcon, spy, true))", "cc.GLView:setIcon has wrong number of arguments: 1, was expecting 1 \n"},
        {"select(2, pcall(spy.setIcon, spy))", "cc.GLView:setIcon has wrong number of arguments: 0, was expecting 1 \n"},
        {"select(2, pcall(spy.setCursor, spy, 'a', 5))", "invalid arguments in function 'lua_veved2er_GLView_setCursor'"},
        {"select(2, pcall(spy.setCursor, spy))", "cc.GLView:setCursor has wrong number of arguments: 0, was expecting 1 \n"},
        {"select(2, pcall(spy.endToLua, spy, 1))", "cc.GLView:end has wrong number of arguments: 1, was expecting 0 \n"},
        {"select(2, pcall(view.renderScene, view, cc.Scene:create(), {}))",
         "invalid arguments in function 'lua_veved2er_GLView_renderScene'"},
        {"select(2, pcall(view.setVR, view, view))", "invalid arguments in function 'lua_veved2er_GLView_setVR'"},
        {"select(2, pcall(cc.GLView.setGLContextAttrs, cc.GLView, {}))",
         "invalid arguments in function 'lua_veved2er_GLView_setGLContextAttrs'"},
        {"select(2, pcall(cc.GLView.setGLContextAttrs, cc.GLView))",
         "cc.GLView:setGLContextAttrs has wrong number of arguments: 0, was expecting 1\n "},
        {"select(2, pcall(view.setDesignResolutionSize, view, 1, 2))",
         "cc.GLView:setDesignResolutionSize has wrong number of arguments: 2, was expecting 3 \n"},
        {"select(2, pcall(cc.GLViewImpl.createWithRect, cc.GLViewImpl, 'x'))",
         "cc.GLViewImpl:createWithRect has wrong number of arguments: 1, was expecting 2\n "},
        {"select(2, pcall(cc.GLViewImpl.create, cc.GLViewImpl))",
         "cc.GLViewImpl:create has wrong number of arguments: 0, was expecting 1\n "},
        {"select(2, pcall(view.getAllTouches, view, 1))",
         "cc.GLView:getAllTouches has wrong number of arguments: 1, was expecting 0 \n"},
    });
}

// A VR renderer has no Lua class: getVR gives nil; setVR(nil) ends it.
TEST_F(GLViewBindings, AVRRendererReachesLuaAsNil)
{
    struct FakeVR : VRIRenderer {
        explicit FakeVR(int* cleanups) : cleanups(cleanups) {}
        void setup(GLView*) override {}
        // Counts through a pointer to the test's local, so the number can still be read when the
        // renderer itself is no longer in use.
        void cleanup() override { ++*cleanups; }
        void render(Scene*, Renderer*) override {}
        int* cleanups;
    };
    int cleanups = 0;
    // Set from C++, as Lua has no class through which to pass a renderer.
    spy->setVR(new FakeVR(&cleanups));
    // The 1 shows that getVR returns a real nil and not an empty result; tostring is needed
    // because Lua cannot join nil to text.
    EXPECT_EQ("1 nil", eval("select('#', spy:getVR()) .. ' ' .. tostring(spy:getVR())"));
    EXPECT_EQ("true", eval("spy:setVR(nil) == spy"));
    // Exactly one cleanup: setting nil ends the old renderer once.
    EXPECT_EQ(1, cleanups);
    EXPECT_EQ(nullptr, spy->getVR());
}

// The view's active touches as an array of cc.Touch.
TEST_F(GLViewBindings, AllTouchesAreAnArrayOfTouches)
{
    // With no touch active the result is an empty table, not nil, whose length could not be taken.
    EXPECT_EQ("0", eval("#view:getAllTouches()"));
    intptr_t ids[] = {3, 4};
    float xs[] = {10, 20};
    float ys[] = {10, 30};
    // The same ids are handed to handleTouchesEnd below, which is how the two touches are found
    // again and ended.
    view->handleTouchesBegin(2, ids, xs, ys);
    EXPECT_EQ("2", eval("#view:getAllTouches()"));
    EXPECT_EQ("cc.Touch cc.Touch", eval("tolua.type(view:getAllTouches()[1]) .. ' ' .. tolua.type(view:getAllTouches()[2])"));
    view->handleTouchesEnd(2, ids, xs, ys);
    EXPECT_EQ("0", eval("#view:getAllTouches()"));
}

// setTexParameters hands the four GL values to the texture: each number
// truncated to 64 bits, its low 32 bits (out of range numbers without an
// overflow).
TEST_F(GLViewBindings, TexParametersReachTheTexture)
{
    run("tex = cc.Director:getInstance():getTextureCache():addImage('quad.png')");
    EXPECT_EQ("0", eval("select('#', tex:setTexParameters(9728, 9729, 33071, 33648))"));
    // The refused call must also leave the texture alone: the read-back that follows still expects
    // the four values set before it.
    EXPECT_EQ("'setTexParameters' function of Texture2D wrong number of arguments: 3, was expecting 4\n",
              testsupport::runLua(L, "tex:setTexParameters(1, 2, 3)"));
    auto* texture = peek<Texture2D>("tex");
    ASSERT_NE(nullptr, texture);
    // Asks the GL itself, not the texture object. The texture is bound first because
    // glGetTexParameteriv reads from the bound one.
    auto parameters = [texture] {
        glBindTexture(GL_TEXTURE_2D, texture->getName());
        std::vector<GLint> values(4);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &values[0]);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &values[1]);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &values[2]);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &values[3]);
        return values;
    };
    EXPECT_EQ((std::vector<GLint>{9728, 9729, 33071, 33648}), parameters());
    struct Case {
        const char* args;
        std::vector<GLint> values;
    };
    // 9729.9 is cut to 9729. Adding 2^32 or subtracting 2^33 changes only bits above the low 32,
    // so 9728 and 9729 come through unchanged. The last row expects the values of the row before
    // it, so the order matters.
    const Case cases[] = {
        {"9729.9, 9728, 10497, 10497", {9729, 9728, 10497, 10497}},
        {"9728 + 2^32, 9729 - 2^33, 33071, 33071", {9728, 9729, 33071, 33071}},
        // values the GL refuses: the parameters stay
        {"1e300, 0/0, -1/0, 'x'", {9728, 9729, 33071, 33071}},
    };
    for (const Case& c : cases) {
        run(std::string("tex:setTexParameters(") + c.args + ")");
        // Refused values leave GL errors pending; they are read until none is left, so that later
        // checks do not see them.
        while (glGetError() != GL_NO_ERROR) {
        }
        EXPECT_EQ(c.values, parameters()) << c.args;
    }
    run("tex = nil");
}

// The desktop view's factories open a window of their own (no window
// fixture: a view's end terminates the windowing library).
class GLViewImplFactories : public testsupport::LuaTestHost {};

// Leaves the zoom argument out in the first call and gives it in the second.
TEST_F(GLViewImplFactories, CreateWithRectDefaultsTheZoomToOne)
{
    // A function called on the spot turns several statements into one expression, so a single view
    // can answer all the questions.
    EXPECT_EQ("cc.GLViewImpl 64 48 1",
              eval("(function() local v = cc.GLViewImpl:createWithRect('lua view', {x = 0, y = 0, width = 64, height = 48})\n"
                   "return tolua.type(v) .. ' ' .. v:getFrameSize().width .. ' ' .. v:getFrameSize().height .. ' '"
                   " .. v:getFrameZoomFactor() end)()"));
    EXPECT_EQ("lua view", eval("cc.GLViewImpl:createWithRect('lua view', {x = 0, y = 0, width = 64, height = 48}, 1.0):getViewName()"));
}

} // namespace glviewtest
