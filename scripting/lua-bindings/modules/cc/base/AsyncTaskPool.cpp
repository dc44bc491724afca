// cc.AsyncTaskPool.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/base/process/AsyncTaskPool.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"

#include <functional>
#include <set>

namespace veved2d {

namespace luacc_system {

using namespace binder;

using Pool = AsyncTaskPool;
using TaskType = EnumArg<Pool::TaskType>;

// Pools made by `new` that Lua has not collected yet.
std::set<Pool*>& ownPools()
{
    static std::set<Pool*> pools;
    return pools;
}

} // namespace luacc_system

namespace binder {
// Pools made from Lua are remembered until collected.
template <>
struct Construct<AsyncTaskPool> {
    static AsyncTaskPool* make()
    {
        auto* pool = new AsyncTaskPool();
        luacc_system::ownPools().insert(pool);
        return pool;
    }
};
} // namespace binder

namespace luacc_system {

using namespace binder;

// A pool of the script's own, or else the shared pool as it is now: a
// userdata kept across destroyInstance never reaches the deleted one.
Pool* poolOf(Pool* receiver)
{
    return ownPools().count(receiver) ? receiver : Pool::getInstance();
}

// The task is empty (no Lua function becomes a task); the worker skips it.
void enqueueEmpty(Pool* receiver, Pool::TaskType type, std::function<void()> task)
{
    poolOf(receiver)->enqueue(type, std::move(task));
}

void enqueueWithCallback(Pool* receiver, Pool::TaskType type, const Pool::TaskCallBack& callback, void* param,
                         std::function<void()> task)
{
    poolOf(receiver)->enqueue(type, callback, param, std::move(task));
}

void stopTasksOf(Pool* receiver, Pool::TaskType type)
{
    poolOf(receiver)->stopTasks(type);
}

// Stops and joins the workers, then frees the pool.
int collectPool(lua_State* L)
{
    if (void** ud = static_cast<void**>(lua_touserdata(L, 1)))
        ownPools().erase(static_cast<Pool*>(*ud));
    return detail::collect<Pool>(L);
}

const Row kAsyncTaskPoolRows[] = {
    constructor<Pool, New<>>(),
    method<Pool, Func<&enqueueEmpty, TaskType, Callback<std::function<void()>>>,
           Func<&enqueueWithCallback, TaskType, Callback<Pool::TaskCallBack>, VoidPtr, Callback<std::function<void()>>>>(
               "enqueue"),
    method<Pool, Func<&stopTasksOf, TaskType>>("stopTasks"),
    function<Pool, Static<&Pool::destroyInstance>>("destroyInstance"),
    function<Pool, Static<&Pool::getInstance>>("getInstance"),
};

constexpr ClassTable withCollector(ClassTable table, lua_CFunction collector)
{
    table.collector = collector;
    return table;
}

} // namespace luacc_system

const binder::ClassTable kCc_AsyncTaskPool = luacc_system::withCollector(
    binder::classTable<AsyncTaskPool>("", luacc_system::kAsyncTaskPoolRows), &luacc_system::collectPool);

} // namespace veved2d
