/*
 * Gives components their default behaviour: store an owner and report life-cycle steps to the
 * script engine. The enter, exit, add, remove and update hooks share one path: if the script kind
 * read at construction is the proxy kind, the component and an action code go out as one script
 * event. An override that does not call the base hook therefore sends no event.
 */
#include "engine/scene2d/nodes/Component.h"

#include "engine/base/script/ScriptSupport.h"
#include "engine/scene2d/nodes/Node.h"

namespace veved2d {

namespace component_detail {

// Script event kind of component events.
constexpr int kScriptComponentEvent = 10;

} // namespace component_detail

Component* Component::create()
{
    auto* component = new Component();
    if (component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

Component::Component()
{
    // Read once: a component built while no engine is registered keeps kind 0, even if an engine
    // appears later.
    if (ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine())
        _scriptType = engine->getScriptKind();
}

Component::~Component() = default;

void Component::setOwner(Node* owner)
{
    _owner = owner;
}

Node* Component::getOwner() const
{
    return _owner;
}

bool Component::init()
{
    return true;
}

bool Component::serialize(void*)
{
    return true;
}

void Component::update(float)
{
    if (_scriptType == kScriptKindProxy)
        sendComponentEventToScriptObject(this, kUpdate);
}

void Component::onEnter()
{
    if (_scriptType == kScriptKindProxy)
        sendComponentEventToScriptObject(this, kEnter);
}

void Component::onExit()
{
    if (_scriptType == kScriptKindProxy)
        sendComponentEventToScriptObject(this, kExit);
}

void Component::onAdd()
{
    if (_scriptType == kScriptKindProxy)
        sendComponentEventToScriptObject(this, kAdd);
}

void Component::onRemove()
{
    if (_scriptType == kScriptKindProxy)
        sendComponentEventToScriptObject(this, kRemove);
}

bool Component::sendComponentEventToScriptObject(Component* component, int action)
{
    ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine();
    if (!engine)
        return false;
    // Clearing the flag uses up the report, so it mutes one event only: with the flag set, a first
    // event is dropped and the next one is sent, unless a script call sets it again.
    if (engine->isCalledFromScript()) {
        engine->setCalledFromScript(false);
        return false;
    }
    ComponentScriptData data{component, action};
    ScriptEvent event(static_cast<ScriptEventType>(component_detail::kScriptComponentEvent), &data);
    return engine->sendScriptEvent(&event) != 0;
}

} // namespace veved2d
