#include "engine/base/AutoreleasePool.h"

#include "engine/base/Log.h"
#include "engine/base/Ref.h"

#include <algorithm>
#include <utility>

namespace veved2d {

namespace {

constexpr size_t kPoolReserve = 150;
constexpr size_t kStackReserve = 10;

AutoreleasePoolStack* s_poolStack = nullptr;

} // namespace

AutoreleasePool::AutoreleasePool()
    : AutoreleasePool(std::string())
{
}

AutoreleasePool::AutoreleasePool(const std::string& name)
    : _name(name)
{
    if (_managedObjects.capacity() < kPoolReserve)
        _managedObjects.reserve(kPoolReserve);
    AutoreleasePoolStack::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool()
{
    // Objects autoreleased by destructors during a clear land here again;
    // keep clearing so that none is left behind in a vanished pool.
    while (!_managedObjects.empty())
        clear();
    AutoreleasePoolStack::getInstance()->pop();
}

void AutoreleasePool::addObject(Ref* object)
{
    _managedObjects.push_back(object);
}

void AutoreleasePool::clear()
{
    std::vector<Ref*> releasing;
    releasing.swap(_managedObjects);
    for (Ref* object : releasing)
        object->release();
}

bool AutoreleasePool::contains(Ref* object) const
{
    return std::find(_managedObjects.begin(), _managedObjects.end(), object) != _managedObjects.end();
}

AutoreleasePoolStack* AutoreleasePoolStack::getInstance()
{
    if (!s_poolStack) {
        s_poolStack = new AutoreleasePoolStack();
        // The first pool pushes itself onto the stack just stored.
        new AutoreleasePool("veved2d autorelease pool");
    }
    return s_poolStack;
}

void AutoreleasePoolStack::destroyInstance()
{
    // The pools' destructors pop through getInstance, so the pointer stays
    // valid until the stack is gone.
    delete s_poolStack;
    s_poolStack = nullptr;
}

AutoreleasePoolStack::AutoreleasePoolStack()
{
    _pools.reserve(kStackReserve);
}

AutoreleasePoolStack::~AutoreleasePoolStack()
{
    while (!_pools.empty())
        delete _pools.back();
}

AutoreleasePool* AutoreleasePoolStack::getCurrentPool() const
{
    return _pools.empty() ? nullptr : _pools.back();
}

bool AutoreleasePoolStack::isObjectInPools(Ref* object) const
{
    for (const AutoreleasePool* pool : _pools) {
        if (pool->contains(object))
            return true;
    }
    return false;
}

void AutoreleasePoolStack::push(AutoreleasePool* pool)
{
    _pools.push_back(pool);
}

void AutoreleasePoolStack::pop()
{
    if (_pools.empty()) {
        log("AutoreleasePoolStack::pop: the pool stack is empty");
        return;
    }
    _pools.pop_back();
}

} // namespace veved2d
