#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/ScriptSupport.h"

#include <atomic>

namespace veved2d {

namespace {

// Objects are made on worker threads too (model, file and armature loading).
std::atomic<unsigned int> s_lastObjectId{0};

unsigned int nextObjectId()
{
    return s_lastObjectId.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

Ref::Ref()
    : _referenceCount(1)
    , _ID(nextObjectId())
    , _luaID(0)
    , _scriptObject(nullptr)
    , _rooted(false)
{
}

Ref::Ref(const Ref&)
    : Ref()
{
}

Ref& Ref::operator=(const Ref&)
{
    return *this;
}

Ref::~Ref()
{
    ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine();
    if (!engine)
        return;
    if (_luaID != 0 || engine->getScriptKind() == kScriptKindProxy)
        engine->releaseScriptObject(this);
}

void Ref::retain()
{
    ++_referenceCount;
}

void Ref::release()
{
    if (_referenceCount == 0) {
        log("Ref::release: reference count should be greater than 0");
        return;
    }
    --_referenceCount;
    if (_referenceCount == 0) {
        ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine();
        if (engine && engine->getScriptKind() == kScriptKindProxy)
            engine->removeObjectProxy(this);
        delete this;
    }
}

Ref* Ref::autorelease()
{
    AutoreleasePool* pool = AutoreleasePoolStack::getInstance()->getCurrentPool();
    if (!pool) {
        log("Ref::autorelease: no autorelease pool");
        return this;
    }
    pool->addObject(this);
    return this;
}

} // namespace veved2d
