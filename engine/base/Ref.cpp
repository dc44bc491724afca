#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/WeakRef.h"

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
    clearWeakLinks();
    ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine();
    if (!engine)
        return;
    if (_luaID != 0 || engine->getScriptKind() == kScriptKindProxy)
        engine->releaseScriptObject(this);
}

void Ref::releaseLast()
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
        clearWeakLinks();
        delete this;
    }
}

// An object's links form a list in the order they were made: the first
// link's _prev is the last link, the last link's _next is null.

void Ref::clearWeakLinks()
{
    _weakLinksCleared = true;
    // Each link leaves the list before its callback runs, so a callback may
    // drop any link, its own included.
    while (WeakLink* link = _weakLinks)
        link->clear();
}

void WeakLink::attach(Ref* object)
{
    if (object == _target)
        return;
    detach();
    if (!object || object->_weakLinksCleared)
        return;
    _target = object;
    if (WeakLink* first = object->_weakLinks) {
        _prev = first->_prev;
        _prev->_next = this;
        first->_prev = this;
    } else {
        _prev = this;
        object->_weakLinks = this;
    }
}

void WeakLink::detach()
{
    if (!_target)
        return;
    WeakLink*& first = _target->_weakLinks;
    if (this == first) {
        first = _next;
        if (_next)
            _next->_prev = _prev;
    } else {
        _prev->_next = _next;
        if (_next)
            _next->_prev = _prev;
        else
            first->_prev = _prev;
    }
    _target = nullptr;
    _prev = _next = nullptr;
}

void WeakLink::clear()
{
    Ref* object = _target;
    detach();
    if (_gone)
        _gone(this, object);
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
