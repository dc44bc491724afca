/*
 * Keeps triggers by id, passes listeners and events on to the director's event dispatcher, and
 * fans the movement events of an armature out to several targets. parse either hands the trigger
 * JSON to the script engine or builds the trigger objects itself. Each armature with callbacks
 * gets one movement dispatcher, shared by the manager's map and the function set on the animation.
 * The manager holds a reference to each trigger and dispatcher in its maps and gives it back on
 * removal.
 */
#include "engine/editor-support/studio/TriggerMng.h"

#include "engine/base/Director.h"
#include "engine/base/ScriptSupport.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/editor-support/studio/TriggerObj.h"
#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <utility>
#include <vector>

namespace vevedstudio {

namespace {

TriggerMng* sharedTriggerMng = nullptr;

// Whether the value nests at most `limit` levels of arrays and objects.
bool depthWithin(const rapidjson::Value& value, int limit)
{
    // Plain values use up no level: {"a":[1]} passes with a limit of 2, one for the object and one
    // for the array, and fails with 1.
    if (!value.IsArray() && !value.IsObject())
        return true;
    if (limit <= 0)
        return false;
    if (value.IsArray()) {
        for (const rapidjson::Value& element : value.GetArray())
            if (!depthWithin(element, limit - 1))
                return false;
    } else {
        for (const auto& member : value.GetObject())
            if (!depthWithin(member.value, limit - 1))
                return false;
    }
    return true;
}

} // namespace

// ---- the movement fan-out

ArmatureMovementDispatcher::ArmatureMovementDispatcher()
    : _movementListeners(new std::unordered_map<veved2d::Ref*, SEL_MovementEventCallFunc>())
{
}

ArmatureMovementDispatcher::~ArmatureMovementDispatcher()
{
    delete _movementListeners;
}

void ArmatureMovementDispatcher::addMovementCallback(veved2d::Ref* target, SEL_MovementEventCallFunc callback)
{
    // emplace leaves an existing entry alone, so a target has one callback and a second add for it
    // changes nothing until the first is removed.
    _movementListeners->emplace(target, callback);
}

void ArmatureMovementDispatcher::removeMovementCallback(veved2d::Ref* target, SEL_MovementEventCallFunc)
{
    // The target alone is the key; whichever callback is passed, its entry goes.
    _movementListeners->erase(target);
}

void ArmatureMovementDispatcher::removeAllMovementCallbacks()
{
    _movementListeners->clear();
}

void ArmatureMovementDispatcher::onMovementEvent(Armature* armature, MovementEventType movementType,
                                                 const std::string& movementID)
{
    // A callback may add or remove targets.
    const std::vector<std::pair<veved2d::Ref*, SEL_MovementEventCallFunc>> listeners(_movementListeners->begin(),
                                                                                     _movementListeners->end());
    // A callback may make the manager drop this dispatcher, so the extra reference keeps it alive
    // until the loop is done.
    retain();
    for (const auto& listener : listeners) {
        // The loop runs over a copy, so each target is looked up again: one removed by an earlier
        // callback is skipped, and one added during the round waits for the next event.
        auto still = _movementListeners->find(listener.first);
        if (still != _movementListeners->end() && still->second == listener.second)
            (listener.first->*listener.second)(armature, movementType, movementID);
    }
    release();
}

// ---- the manager

TriggerMng* TriggerMng::getInstance()
{
    if (!sharedTriggerMng)
        sharedTriggerMng = new TriggerMng();
    return sharedTriggerMng;
}

void TriggerMng::destroyInstance()
{
    // Triggers emptied by the destructor remove their listeners through it.
    delete sharedTriggerMng;
    // Cleared only after the delete, so that getInstance, called while the destructor runs, still
    // finds this manager and does not make a second one.
    sharedTriggerMng = nullptr;
}

TriggerMng::TriggerMng()
    : _movementDispatches(new std::unordered_map<Armature*, ArmatureMovementDispatcher*>())
{
    veved2d::replaceRetained(_eventDispatcher, veved2d::Director::getInstance()->getEventDispatcher());
}

TriggerMng::~TriggerMng()
{
    // Triggers go first, because removing their listeners needs the event dispatcher, which is
    // released last.
    removeAllTriggers();
    removeAllArmatureCallbacks();
    delete _movementDispatches;
    veved2d::releaseAndClear(_eventDispatcher);
}

// The result tells whether a script engine is present, not whether it took the text; when true,
// parse builds no trigger objects.
bool TriggerMng::handToScriptEngine(const rapidjson::Value& triggers)
{
    veved2d::ScriptEngineProtocol* engine = veved2d::ScriptEngineRegistry::getInstance()->getScriptEngine();
    if (!engine)
        return false;
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    if (triggers.Accept(writer))
        engine->parseConfig(veved2d::ScriptEngineProtocol::ConfigType::STUDIO,
                            std::string(text.GetString(), text.GetSize()));
    return true;
}

void TriggerMng::registerTrigger(TriggerObj* trigger)
{
    // The first trigger with an id wins; a null or a repeated id is ignored and no reference is
    // taken.
    if (!trigger || _triggerObjs.count(trigger->getId()))
        return;
    trigger->retain();
    _triggerObjs.emplace(trigger->getId(), trigger);
}

void TriggerMng::parse(const rapidjson::Value& root)
{
    const JsonValueReader* json = JsonValueReader::getInstance();
    const int count = json->getArrayCount(root, "Triggers");
    // Also covers a missing array: reading root["Triggers"] without that member would fail an
    // assertion in rapidjson.
    if (count <= 0)
        return;
    const rapidjson::Value& triggers = root["Triggers"];
    // Writing the JSON out recurses once per level, so the depth is bounded before the triggers
    // are handed on.
    if (!depthWithin(triggers, kMaxJsonDepth))
        return;
    if (handToScriptEngine(triggers))
        return;
    for (int i = 0; i < count; ++i) {
        TriggerObj* trigger = TriggerObj::create();
        if (!trigger)
            continue;
        // The id is read from the JSON, so loading has to come before the duplicate check.
        trigger->loadJson(json->getDictionaryFromArray(root, "Triggers", i));
        // A dropped duplicate stops listening before it goes.
        if (_triggerObjs.count(trigger->getId()))
            trigger->removeAll();
        else
            registerTrigger(trigger);
    }
}

TriggerObj* TriggerMng::findTriggerObj(unsigned int id) const
{
    auto found = _triggerObjs.find(id);
    return found == _triggerObjs.end() ? nullptr : found->second;
}

bool TriggerMng::removeTrigger(unsigned int id)
{
    auto found = _triggerObjs.find(id);
    if (found == _triggerObjs.end())
        return false;
    TriggerObj* trigger = found->second;
    // Taken out of the map before removeAll, so a lookup made meanwhile no longer finds it. The
    // release comes last, as it may delete the trigger.
    _triggerObjs.erase(found);
    trigger->removeAll();
    trigger->release();
    return true;
}

bool TriggerMng::removeTrigger(TriggerObj* trigger)
{
    return trigger && removeTrigger(trigger->getId());
}

void TriggerMng::removeAllTriggers()
{
    std::unordered_map<unsigned int, TriggerObj*> triggers;
    // Swapping empties the member first, so calls made from removeAll cannot change the map being
    // walked.
    triggers.swap(_triggerObjs);
    for (auto& entry : triggers) {
        entry.second->removeAll();
        entry.second->release();
    }
}

void TriggerMng::addEventListenerWithFixedPriority(veved2d::EventListener* listener, int fixedPriority)
{
    if (_eventDispatcher && listener)
        _eventDispatcher->addEventListenerWithFixedPriority(listener, fixedPriority);
}

void TriggerMng::removeEventListener(veved2d::EventListener* listener)
{
    if (_eventDispatcher && listener)
        _eventDispatcher->removeEventListener(listener);
}

void TriggerMng::dispatchEvent(veved2d::EventCustom* event)
{
    if (_eventDispatcher && event)
        _eventDispatcher->dispatchEvent(event);
}

void TriggerMng::addArmatureMovementCallback(Armature* armature, veved2d::Ref* target,
                                             SEL_MovementEventCallFunc callback)
{
    if (!armature || !_movementDispatches || !target || !callback)
        return;
    auto found = _movementDispatches->find(armature);
    if (found != _movementDispatches->end()) {
        // The function set on the animation already leads to this dispatcher, so only the target
        // is added.
        found->second->addMovementCallback(target, callback);
        return;
    }
    ArmatureAnimation* animation = armature->getAnimation();
    if (!animation)
        return;
    auto* dispatcher = new ArmatureMovementDispatcher();
    // The armature's callback holds a reference of its own: it may outlive
    // the manager's entry.
    dispatcher->retain();
    // Two references exist now: the first, from new, goes to the map, and the second is given back
    // by this deleter when the last copy of the function is gone.
    std::shared_ptr<ArmatureMovementDispatcher> held(dispatcher, [](ArmatureMovementDispatcher* d) { d->release(); });
    animation->setMovementEventCallFunc(nullptr, nullptr);
    // Capturing held keeps the dispatcher valid for as long as the animation keeps the function,
    // even after the map entry is erased.
    animation->setMovementEventCallFunc([held](Armature* a, MovementEventType type, const std::string& id) {
        held->onMovementEvent(a, type, id);
    });
    dispatcher->addMovementCallback(target, callback);
    _movementDispatches->emplace(armature, dispatcher);
}

void TriggerMng::removeArmatureMovementCallback(Armature* armature, veved2d::Ref* target,
                                                SEL_MovementEventCallFunc callback)
{
    if (!armature || !_movementDispatches || !target || !callback)
        return;
    auto found = _movementDispatches->find(armature);
    // The dispatcher stays in the map even when its last target goes, so a later add for this
    // armature uses it again.
    if (found != _movementDispatches->end())
        found->second->removeMovementCallback(target, callback);
}

void TriggerMng::removeArmatureCallbacks(Armature* armature)
{
    if (!armature || !_movementDispatches)
        return;
    auto found = _movementDispatches->find(armature);
    if (found == _movementDispatches->end())
        return;
    ArmatureMovementDispatcher* dispatcher = found->second;
    _movementDispatches->erase(found);
    // The animation may still call this dispatcher after the entry is gone; with its listeners
    // cleared, such an event reaches no target.
    dispatcher->removeAllMovementCallbacks();
    dispatcher->release();
}

void TriggerMng::removeAllArmatureCallbacks()
{
    if (!_movementDispatches)
        return;
    std::unordered_map<Armature*, ArmatureMovementDispatcher*> dispatches;
    // Swapped out as in removeAllTriggers, so the member map is already empty while the
    // dispatchers are released.
    dispatches.swap(*_movementDispatches);
    for (auto& entry : dispatches) {
        entry.second->removeAllMovementCallbacks();
        entry.second->release();
    }
}

} // namespace vevedstudio
