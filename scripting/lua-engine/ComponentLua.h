#pragma once

// A component whose behaviour is a Lua script: the file returns a table,
// kept in the registry table "component", whose "onEnter", "onExit" and
// "update" functions the component calls.

#include "engine/scene2d/nodes/Component.h"

#include <string>

struct lua_State;

namespace veved2d {

class ComponentLua : public Component {
public:
    // Makes sure the registry table exists; swaps ".lua"/".luac" when the
    // named file does not exist.
    static ComponentLua* create(const std::string& scriptFileName);
    // Creates the registry table "component" when it is missing.
    static void initClass();

    // Loads and runs the script at once; the path is used as given.
    explicit ComponentLua(const std::string& scriptFileName);
    ~ComponentLua() override;

    // Pushes the script table (nil when not loaded) onto the engine's stack.
    void getScriptObject() const;
    // The same onto L (a coroutine shares the registry).
    void getScriptObject(lua_State* L) const;

    void update(float delta) override;
    void onEnter() override;
    void onExit() override;

    bool isLoaded() const { return _succeedLoadingScript; }
    const std::string& getScriptFileName() const { return _scriptFileName; }
    const std::string& getTableKey() const { return _strIndex; }

private:
    static std::string swapScriptExtension(const std::string& fileName);
    bool runScriptForTable();
    void registerScriptTable(lua_State* L);
    // Leaves the member on the stack; whether it is a function.
    bool pushScriptMember(lua_State* L, const char* name) const;
    void callScript(const char* name, bool withDelta, float delta);

    std::string _scriptFileName;
    bool _succeedLoadingScript = false;
    std::string _strIndex;
};

} // namespace veved2d
