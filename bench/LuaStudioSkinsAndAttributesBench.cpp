// Studio bindings from Lua against the same calls from C++: a 50-bone
// skeleton whose skins are switched by changeSkins every frame, and the
// attribute component's getInt/getString rows against raw lua_CFunctions
// doing the same engine work. Needs a GL window (run under xvfb-run with
// LIBGL_ALWAYS_SOFTWARE=1).

#include "engine/base/script/ScriptSupport.h"
#include "engine/editor-support/studio/components/ComAttribute.h"
#include "engine/editor-support/studio/timeline/BoneNode.h"
#include "engine/editor-support/studio/timeline/SkeletonNode.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaEngine.h"

#include "LuaLoop.h"
#include "bench/BenchWindow.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <tolua++.h>

#include <map>
#include <string>

namespace {

namespace tl = vevedstudio::timeline;

// The number of bones each changeSkins call has to go through; every one has an entry in both skin
// groups.
constexpr int kBones = 50;
// An even count, so a run that starts with "b" ends with "a", and the next run's first call is
// again a real switch.
constexpr int kFrames = 100;
constexpr int kCalls = 1000;

// Gives null for anything but userdata, which the raw functions below report as a Lua error. Going
// through Ref* keeps the address right for the downcast.
vevedstudio::ComAttribute* attributeOf(lua_State* L)
{
    void* p = lua_isuserdata(L, 1) ? tolua_tousertype(L, 1, nullptr) : nullptr;
    return p ? static_cast<vevedstudio::ComAttribute*>(static_cast<veved2d::Ref*>(p)) : nullptr;
}

// The hand-written counterpart of the getInt row: it checks the argument count, the object and the
// key before it touches the engine, so a wrong call raises an error in Lua.
int rawGetInt(lua_State* L)
{
    vevedstudio::ComAttribute* attribute = attributeOf(L);
    std::string key;
    if (!attribute || lua_gettop(L) != 2 || !luaconv_to_std_string(L, 2, &key, ""))
        return luaL_error(L, "rawGetInt");
    lua_pushnumber(L, attribute->getInt(key));
    return 1;
}

int rawGetString(lua_State* L)
{
    vevedstudio::ComAttribute* attribute = attributeOf(L);
    std::string key;
    if (!attribute || lua_gettop(L) != 2 || !luaconv_to_std_string(L, 2, &key, ""))
        return luaL_error(L, "rawGetString");
    // Held in a local while its bytes are handed over; lua_pushlstring copies them into a Lua
    // string.
    const std::string value = attribute->getString(key);
    lua_pushlstring(L, value.data(), value.size());
    return 1;
}

// Opens the window, then builds the skeleton in C++ and shares it with Lua as a global, so both
// skin benchmarks switch the same object. The attribute component is made in the script instead
// and reached only from Lua.
struct Setup {
    lua_State* L = nullptr;
    tl::SkeletonNode* skeleton = nullptr;

    Setup()
    {
        benchsupport::directorOnWindow("veved-bench", 320, 240);
        veved2d::LuaEngine* engine = veved2d::LuaEngine::getInstance();
        veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        veved2d::lua_register_all_modules(L);
        skeleton = tl::SkeletonNode::create();
        // Retained so that both the pointer kept here and the Lua global stay usable for the whole
        // run.
        skeleton->retain();
        std::map<std::string, std::string> a, b;
        for (int i = 0; i < kBones; ++i) {
            tl::BoneNode* bone = tl::BoneNode::create(10);
            // The name is also the key in both skin groups, which is how a group's entry finds its
            // bone: "bone7" maps to skin "a" in one and "b" in the other.
            const std::string name = "bone" + std::to_string(i);
            bone->setName(name);
            // Each bone gets two empty nodes as skins. Their names have to equal the values stored
            // in the maps below, or a switch would find nothing to show.
            for (const char* skinName : {"a", "b"}) {
                veved2d::Node* skin = veved2d::Node::create();
                skin->setName(skinName);
                bone->addSkin(skin, true);
            }
            skeleton->addChild(bone);
            a[name] = "a";
            b[name] = "b";
        }
        // Added once all the bones are in the skeleton, when the maps hold their 50 entries. The
        // group has the same name as the skin it selects.
        skeleton->addSkinGroup("a", a);
        skeleton->addSkinGroup("b", b);
        luaconv_push_object(L, "ccs.SkeletonNode", skeleton);
        lua_setglobal(L, "skeleton");
        lua_register(L, "rawGetInt", rawGetInt);
        lua_register(L, "rawGetString", rawGetString);
        // Odd passes choose "b" and even ones "a", so consecutive calls ask for different skins
        // and each has work to do.
        engine->runString("function skeletonLoop(what, n)\n"
                          "  for i = 1, n do skeleton:changeSkins(i % 2 == 0 and 'a' or 'b') end\n"
                          "end\n"
                          "stats = ccs.ComAttribute:create() stats:retain()\n"
                          "stats:setInt('score', 9) stats:setString('title', 'hero')\n"
                          "function attributeLoop(what, n)\n"
                          "  if what == 'rows' then\n"
                          "    for i = 1, n do stats:getInt('score') stats:getString('title') end\n"
                          "  else\n"
                          "    for i = 1, n do rawGetInt(stats, 'score') rawGetString(stats, 'title') end\n"
                          "  end\n"
                          "end");
        lua_settop(L, 0);
    }
};

// One skeleton serves both skin benchmarks, and it is built outside their timed loops.
Setup& setup()
{
    static Setup s;
    return s;
}

void BM_LuaChangeSkins50Bones(benchmark::State& state)
{
    benchsupport::runLuaLoop(state, setup().L, "skeletonLoop", "skins", kFrames);
}
BENCHMARK(BM_LuaChangeSkins50Bones);

void BM_CppChangeSkins50Bones(benchmark::State& state)
{
    tl::SkeletonNode* skeleton = setup().skeleton;
    for (auto _ : state) {
        // Counts from 1 as the Lua loop does, so the order is the same: "b" first, "a" last.
        for (int i = 1; i <= kFrames; ++i)
            skeleton->changeSkins(i % 2 == 0 ? "a" : "b");
        benchmark::DoNotOptimize(skeleton);
    }
    // One item is one switch of all 50 bones, so 10 iterations count as 1,000 items.
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_CppChangeSkins50Bones);

void BM_AttributeRows(benchmark::State& state)
{
    benchsupport::runLuaLoop(state, setup().L, "attributeLoop", "rows", kCalls);
}
BENCHMARK(BM_AttributeRows);

// Runs the raw functions over the same component and keys as the rows; the difference between the
// two is what the bindings add.
void BM_AttributeRawCFunctions(benchmark::State& state)
{
    benchsupport::runLuaLoop(state, setup().L, "attributeLoop", "raw", kCalls);
}
BENCHMARK(BM_AttributeRawCFunctions);

} // namespace

BENCHMARK_MAIN();
