/*
 * Maps class names to creator functions in one factory built on first use. Constructing a TInfo
 * with a name and a creator copies it into the map, and createObject later finds that copy by name
 * and calls its creator.
 */
#include "engine/base/ObjectFactory.h"

namespace veved2d {

namespace {
// Constant-initialised, so records registering before any dynamic
// initialisation of this file find it in a valid state.
ObjectFactory* sharedObjectFactory = nullptr;
} // namespace

ObjectFactory::TInfo::TInfo() = default;

ObjectFactory::TInfo::TInfo(const std::string& type, Instance ins)
    : _class(type)
    , _fun(ins)
{
    ObjectFactory::getInstance()->registerType(*this);
}

ObjectFactory::TInfo::TInfo(const std::string& type, const InstanceFunc& ins)
    : _class(type)
    , _func(ins)
{
    ObjectFactory::getInstance()->registerType(*this);
}

// Copies don't register, so the map can store a record without re-entering registerType.
ObjectFactory::TInfo::TInfo(const TInfo& other) = default;

ObjectFactory::TInfo& ObjectFactory::TInfo::operator=(const TInfo& other) = default;

ObjectFactory::TInfo::~TInfo()
{
    _class.clear();
    _fun = nullptr;
    _func = nullptr;
}

ObjectFactory::ObjectFactory() = default;

ObjectFactory::~ObjectFactory() = default;

ObjectFactory* ObjectFactory::getInstance()
{
    if (!sharedObjectFactory)
        sharedObjectFactory = new ObjectFactory();
    return sharedObjectFactory;
}

void ObjectFactory::destroyInstance()
{
    delete sharedObjectFactory;
    // The next getInstance then builds an empty factory; records registered earlier are not added
    // again.
    sharedObjectFactory = nullptr;
}

void ObjectFactory::registerType(const TInfo& t)
{
    _typeMap.emplace(t._class, t);
}

Ref* ObjectFactory::createObject(const std::string& name)
{
    // A copy: a creator may register further types.
    const auto it = _typeMap.find(name);
    if (it == _typeMap.end())
        return nullptr;
    const TInfo t = it->second;
    // A record made from a std::function leaves _fun null and falls through to _func.
    if (t._fun)
        return t._fun();
    if (t._func)
        return t._func();
    return nullptr;
}

} // namespace veved2d
