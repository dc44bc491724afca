#pragma once

// Small engine-like classes and their binding tables (module "bt"), used
// to show every rule of the binder.

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/base/math/Vec2.h"
#include "scripting/lua-bindings/binder/Binder.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace bindtest {

class Thing : public veved2d::Ref {
public:
    int tag = 0;
    int opacity = 255;
    bool visible = true;
    float x = 0, y = 0;
    std::string name;
    std::string lastAdd;
    int calls = 0;
    bool cleaned = false;
    Thing* child = nullptr;
    veved2d::Vector<Thing*> kids;
    std::function<void()> callback = [] {};

    void setTag(int t) { tag = t; ++calls; }
    int getTag() const { return tag; }
    void setOpacity(uint8_t o) { opacity = o; }
    void setVisible(bool v) { visible = v; }
    void setName(const std::string& n) { name = n; }
    const std::string& getName() const { return name; }
    const char* getNullText() const { return nullptr; }
    void setPositionXY(float px, float py) { x = px, y = py; }
    void setPosition(const veved2d::Vec2& p) { x = p.x, y = p.y; }
    veved2d::Vec2 getPosition() const { return {x, y}; }
    void end() { ++calls; }
    void _setZ(int z) { tag = z; }
    void add(Thing* c, int z) { child = c, lastAdd = "z" + std::to_string(z); }
    void add(Thing* c, int z, int t) { child = c, lastAdd = "tag" + std::to_string(z) + "," + std::to_string(t); }
    void add(Thing* c, int z, const std::string& n) { child = c, lastAdd = "name" + std::to_string(z) + "," + n; }
    void removeChild(Thing* c, bool cleanup) { child = c, cleaned = cleanup; ++calls; }
    void adopt(Thing* c) { child = c; ++calls; }
    void setKids(const veved2d::Vector<Thing*>& v) { kids = v; }
    const veved2d::Vector<Thing*>& getKids() const { return kids; }
    void setNameAndKids(const std::string& n, const veved2d::Vector<Thing*>& v) { name = n, kids = v; }
    void setNameAndPosition(const std::string& n, const veved2d::Vec2& p) { name = n, x = p.x, y = p.y; }
    Thing* getChild() const { return child; }
    Thing* getSelf() { return this; }
    Ref* getChildAsRef() const { return child; }
    void setCallback(const std::function<void()>& f) { callback = f; }
    void raw(void*) { ++calls; }
    void boom() { throw std::runtime_error("engine said no"); }
    void assertNow();
    // Runs the script's global onFire, which may let go of this and of
    // with, then uses both; throws after that when fail is set.
    void fire(Thing* with, bool fail);
    ~Thing() override;
    static int destroyed;

    static Thing* create();
    static int make(int) { return 1; }
    static int make(const std::string&, int) { return 2; }
    static void reset() {}
};

class Sub : public Thing {};
class Hidden : public Thing {}; // no Lua class of its own
class Other : public veved2d::Ref {};
class Widget : public Thing {}; // in a second module, "btui", based on "bt.Thing"
class Atlas : public veved2d::Ref {}; // a name no registrar declares

// Not reference-counted; counts live instances.
struct Plain {
    static int alive;
    int value;
    Plain() : value(0) { ++alive; }
    explicit Plain(int v) : value(v) { ++alive; }
    ~Plain() { --alive; }
    int get() const { return value; }
};

extern const veved2d::binder::ModuleTable kModule;
// C prefix "lua_veved2er_ui_", as ccui's.
extern const veved2d::binder::ModuleTable kUiModule;

} // namespace bindtest

VEVED_LUA_CLASS(bindtest::Thing, "bt.Thing")
VEVED_LUA_CLASS(bindtest::Sub, "bt.Sub")
VEVED_LUA_CLASS(bindtest::Other, "bt.Other")
VEVED_LUA_CLASS(bindtest::Widget, "btui.Widget")
VEVED_LUA_CLASS(bindtest::Plain, "bt.Plain")
VEVED_LUA_CLASS(bindtest::Atlas, "bt.Atlas")

