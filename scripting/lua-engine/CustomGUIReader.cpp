/*
 * Lets two Lua functions stand in for a native widget class in the older GUI files. Setting up a
 * reader stores both handler ids and enters the reader in the object factory and in the GUI
 * reader's two maps, under the class name. From then on the factory calls the create handler for a
 * widget, and the GUI reader passes that widget's options to the properties handler as text.
 * Without a script engine both paths do nothing.
 */
#include "scripting/lua-engine/CustomGUIReader.h"

#include "engine/base/ObjectFactory.h"
#include "engine/editor-support/studio/older/GUIReader.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/LuaStack.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <vector>

namespace vevedstudio {

namespace {
veved2d::LuaStack* luaStack()
{
    veved2d::LuaEngine* engine = veved2d::LuaEngine::peekInstance();
    return engine ? engine->getLuaStack() : nullptr;
}

// Every reader made: the factory and the GUI reader may point to any of
// them for the rest of the process, so none is ever released.
std::vector<CustomGUIReader*>& keptReaders()
{
    // The vector is on the heap and never deleted, so no destructor runs for it at process exit.
    static auto* kept = new std::vector<CustomGUIReader*>();
    return *kept;
}
} // namespace

CustomGUIReader* CustomGUIReader::create(const std::string& className, int createFunc, int setPropsFunc)
{
    auto* reader = new CustomGUIReader();
    reader->init(className, createFunc, setPropsFunc);
    keptReaders().push_back(reader);
    return reader;
}

CustomGUIReader::~CustomGUIReader()
{
    veved2d::LuaEngine* engine = veved2d::LuaEngine::peekInstance();
    if (!engine)
        return;
    // An id of 0 stands for no handler and is not released.
    if (_createFunc)
        engine->releaseScriptHandler(_createFunc);
    if (_setPropsFunc)
        engine->releaseScriptHandler(_setPropsFunc);
}

void CustomGUIReader::init(const std::string& className, int createFunc, int setPropsFunc)
{
    _className = className;
    _createFunc = createFunc;
    _setPropsFunc = setPropsFunc;
    // The lambda holds a bare this, and so does the parse map below, so the reader must outlive
    // its use by both.
    veved2d::ObjectFactory::getInstance()->registerType(
        veved2d::ObjectFactory::TInfo(className, [this]() { return createWidgetThroughLua(); }));
    GUIReader* gui = GUIReader::getInstance();
    gui->getParseObjectMap()[className] = this;
    gui->getParseCallBackMap()[className] = parseselector(CustomGUIReader::applyCustomProperties);
}

veved2d::Ref* CustomGUIReader::createWidgetThroughLua()
{
    veved2d::LuaStack* stack = luaStack();
    if (!stack)
        return nullptr;
    veved2d::Ref* widget = nullptr;
    stack->callHandlerWithResults(_createFunc, 0, 1, [&widget](lua_State* L, int results) {
        // only a widget is taken: anything else would be cast blindly
        if (!luaconv_to_object<veved2d::Ref>(L, lua_gettop(L), "ccui.Widget", &widget))
            widget = nullptr;
        // The pointer is taken before the results are popped, while the value is still on the
        // stack.
        lua_pop(L, results);
    });
    return widget;
}

void CustomGUIReader::applyCustomProperties(const std::string& classType, veved2d::Ref* widget,
                                            const rapidjson::Value& options)
{
    veved2d::LuaStack* stack = luaStack();
    if (!_setPropsFunc || !stack)
        return;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    options.Accept(writer);
    // Pushed in the order of the Lua parameters, and only after the early return, so that no
    // argument is left behind on the stack.
    stack->pushStringWithLength(classType.data(), classType.size());
    stack->pushRefObject(widget, "cc.Ref");
    stack->pushStringWithLength(buffer.GetString(), buffer.GetSize());
    stack->callHandler(_setPropsFunc, 3);
}

} // namespace vevedstudio
