// The studio components and the older readers from Lua: row texts, trial
// orders and defaults.

#include "StudioFixture.h"

#include "engine/editor-support/studio/older/GUIReader.h"
#include "engine/audio/AudioFixtures.h"
#include "support/LuaBindingTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace studiotest {

using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::overloadedCount;
using testsupport::staticCount;

using StudioComponents = StudioFixture;

// Rows share the component e and the reader g, and some depend on the row before: the length 4 is
// that of the path stored just above it.
TEST_F(StudioComponents, ExtensionDataAndGUIReaderRows)
{
    // create() and getInstance() are called once here, so the rows can compare identity and read
    // back state on the same objects.
    run("e = ccs.ComExtensionData:create() g = ccs.GUIReader:getInstance()");
    check({
        {"tolua.type(ccs.ComExtensionData:createInstance())", "ccs.ComExtensionData"},
        {"tolua.type(ccs.ComExtensionData:new())", "ccs.ComExtensionData"},
        {"ccs.ComExtensionData:new(1)", methodCount("ccs.ComExtensionData:ComExtensionData", 1, 0)},
        {"ccs.ComExtensionData.create()", staticCount("ccs.ComExtensionData:create", -1, 0)},
        {"ccs.ComExtensionData:createInstance(1)", staticCount("ccs.ComExtensionData:createInstance", 1, 0)},
        // a new component has no action tag until one is set
        {"ccs.ComExtensionData:new():getActionTag()", "0"},
        {"ccs.ComExtensionData:new():setActionTag(12):getActionTag()", "12"},
        {"e:setActionTag('x')", invalidArgs("studio_ComExtensionData_setActionTag")},
        {"e:setCustomProperty('{\"a\":1}'):getCustomProperty()", "{\"a\":1}"},
        {"e:getName()", "ComExtensionData"},
        {"g == ccs.GUIReader:getInstance()", "true"},
        {"g:getVersionInteger('1.6.0.0')", "1600"},
        {"g:getVersionInteger('1.6')", "0"},
        // clamped, not overflowing: a huge version picks the newer reader
        {"g:getVersionInteger('9999999.0.0.0')", "2147483647"},
        {"g:getVersionInteger('-9999999.0.0.0')", "-2147483648"},
        {"g:getVersionInteger('1.99999999999999999999.0.0')", "2147483647"},
        {"g:getVersionInteger()", methodCount("ccs.GUIReader:getVersionInteger", 0, 1)},
        {"g:getVersionInteger({})", invalidArgs("studio_GUIReader_getVersionInteger")},
        // the stored path, zero bytes included
        {"g:setFilePath('a\\0b/'):getFilePath() == 'a\\0b/'", "true"},
        {"#g:getFilePath()", "4"},
        {"g:widgetFromJsonFile('missing.json')", "nil"},
        {"g:widgetFromBinaryFile('missing.csb')", "nil"},
        {"g:widgetFromJsonFile('a\\0b.json')", "nil"},
        {"ccs.GUIReader.getInstance()", staticCount("ccs.GUIReader:getInstance", -1, 0)},
        {"ccs.GUIReader.destroyInstance()", staticCount("ccs.GUIReader:destroyInstance", -1, 0)},
    });
    // a reader kept across its destruction is refused; a new one comes
    run("old = g ccs.GUIReader:destroyInstance() g = ccs.GUIReader:getInstance()");
    // The new reader starts with an empty path: the one stored in the old reader does not carry
    // over. The old Lua value is still there, but its methods refuse it as self.
    check({{"old == g", "false"},
           {"old:getFilePath()", "<error: invalid 'self' in function 'lua_veved2er_studio_GUIReader_getFilePath'>"},
           {"g:getFilePath()", ""}});
}

// The rows cover how a call picks its form. Where a getter takes a default, a wrong number of
// arguments is reported against the smallest accepted count, so three arguments to getInt read as
// 3 given for 1. Where several forms exist, each is tried in turn, and the message comes from the
// way the last one failed.
TEST_F(StudioComponents, ComponentRowsTrialOrdersAndTexts)
{
    // The scene reader is fetched fresh from its singleton and has loaded nothing yet, hence the
    // nil for a tag and the attach type 0 below.
    run("a = ccs.ComAttribute:create() au = ccs.ComAudio:create() n = cc.Node:create() "
        "r = ccs.SceneReader:getInstance()");
    // A missing key gives the default passed in, or else 0, false or an empty string.
    // stopBackgroundMusic('s') reports 1 given for 1, because the count fits but the string is no
    // boolean and no other form takes it. Since end is a Lua keyword, the method is bound as
    // endToLua, yet its error text still says ccs.ComAudio:end. ComRender:create takes a node with
    // a name or nothing at all, so a node alone fails, while nil with a name is accepted and
    // leaves the component without a node.
    check({
        // defaulted getters: 1 or 2 arguments
        {"a:getInt('none')", "0"},
        {"a:getInt('none', 7)", "7"},
        {"a:getInt()", methodCount("ccs.ComAttribute:getInt", 0, 1)},
        {"a:getInt('a', 1, 2)", methodCount("ccs.ComAttribute:getInt", 3, 1)},
        {"a:getInt({})", invalidArgs("studio_ComAttribute_getInt")},
        {"a:getBool('none')", "false"},
        {"a:getFloat('none')", "0"},
        {"a:getString('none') == ''", "true"},
        {"a:getString('none', 'd')", "d"},
        {"a:getString('k', {})", invalidArgs("studio_ComAttribute_getString")},
        {"a:setInt('k', 3):getInt('k')", "3"},
        {"a:setBool('b', true):getBool('b')", "true"},
        {"a:setFloat('f', 1.5):getFloat('f')", "1.5"},
        {"a:setString('s', 'x'):getString('s')", "x"},
        {"a:parse('missing.json')", "false"},
        {"ccs.ComAttribute.new", "nil"},
        {"ccs.ComAttribute.create()", staticCount("ccs.ComAttribute:create", -1, 0)},
        // createInstance pushes as cc.Ref: the object's own class wins
        {"tolua.type(ccs.ComAttribute:createInstance())", "ccs.ComAttribute"},
        {"tolua.type(ccs.ComAudio:createInstance())", "ccs.ComAudio"},
        {"tolua.type(ccs.ComController:createInstance())", "ccs.ComController"},
        {"tolua.type(ccs.ComRender:createInstance())", "ccs.ComRender"},
        {"tolua.type(ccs.ComController:new())", "ccs.ComController"},
        {"ccs.ComController:new(1)", methodCount("ccs.ComController:ComController", 1, 0)},
        // audio: trial orders and the "end" binding
        {"au:playEffect('f', 'x')", methodCount("ccs.ComAudio:playEffect", 2, 0)},
        {"au:playBackgroundMusic('f', 'x')", methodCount("ccs.ComAudio:playBackgroundMusic", 2, 0)},
        {"au:stopBackgroundMusic('s')", methodCount("ccs.ComAudio:stopBackgroundMusic", 1, 1)},
        {"au:stopBackgroundMusic(true) == au", "true"},
        {"au:endToLua(1)", methodCount("ccs.ComAudio:end", 1, 0)},
        {"au:endToLua() == au", "true"},
        {"ccs.ComAudio['end']", "nil"},
        {"au:setFile('a.wav'):getFile()", "a.wav"},
        {"au:setLoop(true):isLoop()", "true"},
        {"type(au:setEffectsVolume(0.5):getEffectsVolume())", "number"},
        {"au:stopEffect('x')", invalidArgs("studio_ComAudio_stopEffect")},
        {"au:start() == au and au:stop() == au", "true"},
        // render: the node form, then none
        {"tolua.type(ccs.ComRender:create(n, 'r'))", "ccs.ComRender"},
        {"ccs.ComRender:create(n, 'r'):getNode() == n", "true"},
        {"tolua.type(ccs.ComRender:create())", "ccs.ComRender"},
        {"ccs.ComRender:create(n)", overloadedCount("ccs.ComRender:create", 1, 0)},
        {"ccs.ComRender:create():setNode(n):getNode() == n", "true"},
        {"ccs.ComRender:create(nil, 'r'):getNode()", "nil"},
        // the scene reader: a plain object, its version, a counted callback
        {"r == ccs.SceneReader:getInstance()", "true"},
        {"tolua.type(r)", "ccs.SceneReader"},
        {"ccs.SceneReader:sceneReaderVersion()", "1.0.0.0"},
        {"ccs.SceneReader.sceneReaderVersion()", staticCount("ccs.SceneReader:sceneReaderVersion", -1, 0)},
        {"r:setTarget(function() error('called') end) == r", "true"},
        {"r:setTarget()", methodCount("ccs.SceneReader:setTarget", 0, 1)},
        {"r:getAttachComponentType()", "0"},
        {"r:getNodeByTag(1)", "nil"},
        {"r:createNodeWithSceneFile()", methodCount("ccs.SceneReader:createNodeWithSceneFile", 0, 1)},
        {"r:createNodeWithSceneFile({})", invalidArgs("studio_SceneReader_createNodeWithSceneFile")},
        {"r:createNodeWithSceneFile('missing.json')", "nil"},
        {"r:createNodeWithSceneFile('missing.json', 1)", "nil"},
    });
    // a reader kept across destroyInstance is refused
    run("ccs.SceneReader:destroyInstance()");
    // A new reader is made on demand by the next getInstance(), again with attach type 0, while
    // the Lua value r still stands for the destroyed one and is refused.
    check({{"r:getNodeByTag(1)",
            "<error: invalid 'self' in function 'lua_veved2er_studio_SceneReader_getNodeByTag'>"},
           {"ccs.SceneReader:getInstance():getAttachComponentType()", "0"}});
}

// Components without an init or a node, used where the engine would use
// the missing object.
TEST_F(StudioComponents, ComponentsWithoutTheirParts)
{
    // The node joins the scene first, so the components are added to a node that is already part
    // of it. Two render components have no node to show, one of them because nil was passed; the
    // controller and the extension data come straight from new().
    run("n = cc.Node:create() scene:addChild(n) "
        "n:addComponent(ccs.ComRender:create(nil, 'empty')) n:addComponent(ccs.ComRender:create()) "
        "n:addComponent(ccs.ComController:new()) n:addComponent(ccs.ComExtensionData:new()) "
        "n:addComponent(ccs.ComAudio:create())");
    // The frames run the scene with all these components attached, so their updates are exercised
    // too.
    frame();
    frame();
    // A child count of 0 shows that the render components without a node put nothing under n. The
    // name given to create() is the key by which a component is found and removed, even when it
    // has no node.
    check({{"n:getChildrenCount()", "0"},
           {"tolua.type(n:getComponent('empty'))", "ccs.ComRender"},
           {"n:removeComponent('empty')", "true"}});
}

// A scene-editor file with attribute and audio components, read from Lua.
TEST_F(StudioComponents, SceneFileComponentsFromLua)
{
    // The audio component needs a real sound file to play. If it can't be written, the rest would
    // fail for the wrong reason, so the test ends at once.
    audiotest::Tone tone;
    const std::string wav = root->tmp.path() + "/hit.wav";
    ASSERT_TRUE(audiotest::writeWav(wav, tone));
    // One key for each typed getter of the attribute component: an integer, a float, a boolean and
    // a string.
    const std::string attrs = root->tmp.write("stats.json", R"({"score":9,"speed":1.5,"alive":true,"title":"hero"})");
    // The raw string is broken twice to splice in the full paths of the attribute and sound files.
    // The object tag 5 and the component names stats and sound are what the script later uses to
    // find these parts.
    const std::string scene = root->tmp.write(
        "level.json",
        R"({"classname":"CCNode","objecttag":1,"CanvasSize":{"_width":320,"_height":240},"gameobjects":[
          {"classname":"CCNode","name":"hero","objecttag":5,"x":10,"y":20,"components":[
            {"classname":"CCComAttribute","name":"stats","fileData":{"path":")" +
            attrs + R"(","resourceType":0}},
            {"classname":"CCComAudio","name":"sound","fileData":{"path":")" +
            wav + R"(","resourceType":0},"loop":0}]}]})");
    lua_pushstring(L, scene.c_str());
    lua_setglobal(L, "path");
    // the engine's target is cleared by the script's setTarget, whose value is never called
    int targetCalls = 0;
    // The lambda holds a reference to the local counter, while the reader is a singleton that
    // could outlive it. The target must therefore be gone before this function returns: the script
    // replaces it next, and the last run() destroys the reader.
    vevedstudio::SceneReader::getInstance()->setTarget([&](veved2d::Ref*, void*) { ++targetCalls; });
    run("ccs.SceneReader:getInstance():setTarget(function() error('called') end)");
    // The 1 after the path is the attach type, which the reader keeps and gives back from
    // getAttachComponentType(). Node lookup by tag goes through the reader, so hero is fetched
    // after the scene is created.
    run("r = ccs.SceneReader:getInstance() level = r:createNodeWithSceneFile(path, 1) scene:addChild(level) "
        "hero = r:getNodeByTag(5) stats = hero:getComponent('stats') sound = hero:getComponent('sound')");
    // The attribute values come from stats.json, not from the scene file. setInt then replaces a
    // loaded value, 9 by 4, and a key absent from the file still falls back to the default 2. For
    // playEffect only the type is checked, since the id of a sound is not fixed; it works both
    // with the component's own file and with a file and loop flag passed in.
    check({{"tolua.type(level)", "cc.Node"},
           {"hero:getName()", "hero"},
           {"r:getNodeByTag(99)", "nil"},
           {"r:getAttachComponentType()", "1"},
           {"tolua.type(stats)", "ccs.ComAttribute"},
           {"tolua.type(sound)", "ccs.ComAudio"},
           {"stats:getInt('score')", "9"},
           {"stats:getFloat('speed')", "1.5"},
           {"stats:getBool('alive')", "true"},
           {"stats:getString('title')", "hero"},
           {"stats:setInt('score', 4):getInt('score')", "4"},
           {"stats:getInt('missing', 2)", "2"},
           {"type(sound:playEffect())", "number"},
           {"type(sound:playEffect(sound:getFile(), false))", "number"},
           {"sound:stopAllEffects() == sound", "true"}});
    // One more frame is run before the count is read, so that a delayed call of the target would
    // show as well.
    frame();
    EXPECT_EQ(0, targetCalls);

    // The valid scene is read back so that half of it can serve as a broken file: a realistic text
    // that stops in the middle.
    const std::string text = testsupport::readAll(scene);
    // The first three texts hold no usable object, the fourth is valid JSON with a class the
    // reader does not build, and the last is the cut scene.
    const std::string broken[] = {"", "{", "[]", R"({"classname":"Other"})", text.substr(0, text.size() / 2)};
    int i = 0;
    for (const std::string& cut : broken) {
        // The trace prints the text in hand when a check fails, as all the cases share one line of
        // code.
        SCOPED_TRACE(cut);
        // The temporary path lives only until the end of this statement, which is enough because
        // lua_pushstring copies it.
        lua_pushstring(L, root->tmp.write("broken" + std::to_string(i++) + ".json", cut).c_str());
        lua_setglobal(L, "path");
        // The same reader that loaded the good scene is used, so a failed load must give nil and
        // not the level from before.
        check({{"r:createNodeWithSceneFile(path)", "nil"}});
    }
    // the reader ends the audio engine with it
    run("ccs.SceneReader:destroyInstance()");
}

} // namespace studiotest
