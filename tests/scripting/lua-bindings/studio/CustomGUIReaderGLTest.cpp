// Custom widget classes of the older GUI files, made and configured from Lua.

#include "StudioFixture.h"

#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/older/GUIReader.h"
#include "engine/editor-support/studio/readers/nodes/SingleNodeReader.h"
#include "tests/scripting/lua-bindings/tables/ModuleCatalogue.h"
#include "support/LuaBindingTexts.h"
#include "support/LuaFunctionIds.h"

#include <gtest/gtest.h>

#include <string>

namespace studiotest {

using testsupport::overloadedCount;

// A panel holding one widget of the custom class `className`.
std::string guiFile(const std::string& className)
{
    // customProperty is JSON held as a string inside the JSON, so its quotes are escaped once for
    // the file and again for C++. It has uneven spaces on purpose for comparison: the properties
    // function gets {"speed":3,"tag":"x"}, which shows that the text is parsed and written out
    // again, not passed through.
    return "{\"version\":\"1.6.0.0\",\"designWidth\":200,\"designHeight\":100,\"textures\":[],"
           "\"widgetTree\":{\"classname\":\"Panel\",\"name\":\"root\",\"options\":{\"name\":\"root\","
           "\"width\":200,\"height\":100},\"children\":[{\"classname\":\"" +
           className +
           "\",\"name\":\"custom\",\"options\":{\"name\":\"custom\",\"x\":20,\"y\":30,"
           "\"customProperty\":\"{\\\"speed\\\": 3, \\\"tag\\\" : \\\"x\\\"}\"},\"children\":[]}]}}";
}

class CustomGUIReaderTest : public StudioFixture {
protected:
    // Writes a GUI file for the class and leaves its path in the Lua global `path`, which the
    // scripts read. It parses nothing itself, so a test can register a reader before or after
    // calling it.
    void load(const std::string& className)
    {
        const std::string path = root->tmp.write(className + ".json", guiFile(className));
        lua_pushstring(L, path.c_str());
        lua_setglobal(L, "path");
    }
};

TEST_F(CustomGUIReaderTest, LuaMakesAndConfiguresTheWidget)
{
    load("LuaKnob");
    // `got` keeps the arguments of the properties function, the widget itself in got[4], so that
    // the checks can compare it with the child found in the tree. The reader has to exist before
    // widgetFromJsonFile, which is what calls both functions.
    run("made = 0 got = {} "
        "function make() made = made + 1 return ccui.Button:create() end "
        "function props(name, widget, json) got = {name, tolua.type(widget), json, widget} end "
        "reader = ccs.CustomGUIReader:create('LuaKnob', make, props) "
        "tree = ccs.GUIReader:getInstance():widgetFromJsonFile(path)");
    check({{"tolua.type(reader)", "ccs.CustomGUIReader"},
           {"made", "1"},
           {"got[1]", "LuaKnob"},
           {"got[2]", "ccui.Button"},
           {"got[3]", "{\"speed\":3,\"tag\":\"x\"}"},
           {"tolua.type(tree)", "ccui.Layout"},
           {"tree:getChildByName('custom') == got[4]", "true"},
           {"tree:getChildByName('custom'):getPositionX()", "20"}});
    // The binding holds one id for each function after the parse, so calling them has not
    // registered them again.
    EXPECT_EQ(1, testsupport::idsOfGlobalFunction(L, "make"));
    EXPECT_EQ(1, testsupport::idsOfGlobalFunction(L, "props"));

    // a later reader of the name takes over the properties, not the creation
    run("function props2(name) got2 = name end "
        "ccs.CustomGUIReader:create('LuaKnob', function() error('not called') end, props2) "
        "tree = ccs.GUIReader:getInstance():widgetFromJsonFile(path)");
    // `made` goes from 1 to 2, so the second parse still used the first reader's `make`. The
    // second reader's own creation function would have raised an error.
    check({{"made", "2"}, {"got2", "LuaKnob"}, {"tolua.type(tree:getChildByName('custom'))", "ccui.Button"}});
}

TEST_F(CustomGUIReaderTest, ResultsThatAreNoWidgetMakeNone)
{
    // Each pair is a class name and the Lua text used as its creation function. The names differ
    // because a name keeps the first creation function it was given, so a shared one would test
    // the first case five times.
    const char* const cases[][2] = {
        {"LuaNumber", "function() return 7 end"},
        {"LuaNode", "function() return cc.Node:create() end"},
        {"LuaNothing", "function() end"},
        {"LuaFailing", "function() error('no') end"},
        {"LuaNotAFunction", "5"},
    };
    for (const auto& c : cases) {
        load(c[0]);
        // `called` is reset for each case, so a true value could only come from the current
        // reader's properties function.
        run(std::string("called = false ccs.CustomGUIReader:create('") + c[0] + "', " + c[1] +
            ", function() called = true end) "
            "tree = ccs.GUIReader:getInstance():widgetFromJsonFile(path)");
        // The bad result costs only the custom child: the panel around it is still built, and the
        // properties function is not run without a widget.
        check({{"tolua.type(tree)", "ccui.Layout"},
               {"tree:getChildByName('custom')", "nil"},
               {"called", "false"}});
    }
    // no properties function: the widget is made, nothing more
    load("LuaBare");
    // The nil has to be written out, since create counts its arguments and refuses two.
    run("ccs.CustomGUIReader:create('LuaBare', function() return ccui.Text:create() end, nil) "
        "tree = ccs.GUIReader:getInstance():widgetFromJsonFile(path)");
    check({{"tolua.type(tree:getChildByName('custom'))", "ccui.Text"}});
}

// A class name the object factory was asked for before its registration
// works once registered, through each path that registers late.
TEST_F(CustomGUIReaderTest, AClassAskedForBeforeItsRegistrationWorksAfterIt)
{
    // A GUI file's custom widget class, its reader made from Lua.
    load("LuaLate");
    // This parse comes before any reader exists for LuaLate, so the object factory is asked for an
    // unknown class. The parse after the registration reads the same file and must not be held
    // back by this failed lookup.
    run("tree = ccs.GUIReader:getInstance():widgetFromJsonFile(path)");
    check({{"tolua.type(tree)", "ccui.Layout"}, {"tree:getChildByName('custom')", "nil"}});
    run("ccs.CustomGUIReader:create('LuaLate', function() return ccui.Text:create() end, nil) "
        "tree = ccs.GUIReader:getInstance():widgetFromJsonFile(path)");
    check({{"tolua.type(tree:getChildByName('custom'))", "ccui.Text"}});

    // A scene file's custom class, its reader registered with the loader.
    const std::string source = root->tmp.write(
        "late.csd",
        "<GameFile><PropertyGroup Name=\"s\" Type=\"Node\" Version=\"3.10.0.0\"/><Content "
        "ctype=\"GameProjectContent\"><Content><Animation Duration=\"0\" Speed=\"1.0\"/>"
        "<ObjectData Name=\"root\" ctype=\"GameNodeObjectData\"><Children>"
        "<AbstractNodeData Name=\"late\" CustomClassName=\"LateThing\" ctype=\"SingleNodeObjectData\"/>"
        "</Children></ObjectData></Content></Content></GameFile>");
    const std::string scene = root->tmp.path() + "/late.csb";
    // The rest of the test loads the converted file, so a failed conversion ends it here.
    ASSERT_EQ("", vevedstudio::CsbConverter::getInstance()->convertCsdToCsbFile(source, scene));
    lua_pushstring(L, scene.c_str());
    lua_setglobal(L, "scene");
    check({{"#cc.CSLoader:createNode(scene):getChildren()", "0"}});
    // The node names its class LateThing, while the reader is registered as LateThingReader. The
    // same scene, which gave no children a moment ago, now gives the child `late`.
    veved2d::CSLoader::registerReaderCreator("LateThingReader", &vevedstudio::SingleNodeReader::createInstance);
    check({{"cc.CSLoader:createNode(scene):getChildByName('late') ~= nil", "true"}});
}

TEST_F(CustomGUIReaderTest, CreateTexts)
{
    EXPECT_EQ(modulecatalogue::words("create"), modulecatalogue::ownFunctionNames(L, "ccs.CustomGUIReader"));
    // The rows cover the ways a call is refused. With a dot, 'A' takes the place of the class, so
    // three written arguments count as two. A table as the name fails with the count text even
    // though three arguments were given, while the number 1 passes as a name.
    check({{"ccs.CustomGUIReader:create('A', print)", overloadedCount("ccs.CustomGUIReader:create", 2, 1)},
           {"ccs.CustomGUIReader.create('A', print, print)", overloadedCount("ccs.CustomGUIReader:create", 2, 1)},
           {"ccs.CustomGUIReader:create({}, print, print)", overloadedCount("ccs.CustomGUIReader:create", 3, 1)},
           {"ccs.CustomGUIReader.new", "nil"},
           {"tolua.type(ccs.CustomGUIReader:create(1, print, print))", "ccs.CustomGUIReader"},
           {"ccs.CustomGUIReader:create(1, print, print):getReferenceCount()", "1"}});
}

} // namespace studiotest
