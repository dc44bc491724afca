/*
 * Loads editor triggers from JSON or from a binary tree, keeps them by id, and fans armature
 * movement events out to several targets. When a script engine is registered, both loaders pass it
 * the triggers as JSON text and create no objects here. Otherwise each TriggerObj is loaded first
 * and then either registered or, if its id is taken, emptied. The manager also forwards event
 * listeners and events to the director's dispatcher, which it must keep until its triggers are
 * gone. Each armature with movement callbacks has one ArmatureMovementDispatcher, shared between
 * the manager's map and the armature's animation.
 */
#include "engine/editor-support/studio/triggers/TriggerMng.h"

#include "engine/base/Director.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/triggers/TriggerObj.h"
#include "engine/base/Utils.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace vevedstudio {

namespace {

// Created on the first getInstance() and owned here until destroyInstance().
TriggerMng* sharedTriggerMng = nullptr;

// Whether the value nests at most `limit` levels of arrays and objects.
bool depthWithin(const rapidjson::Value& value, int limit)
{
    // A plain value takes no level, so [[1]] passes with a limit of 2 and fails with 1. The
    // recursion itself also ends at the limit, however deep the input goes.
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

bool named(const BinaryNode* node, const BinaryFileLoader* tree, const char* name)
{
    return std::strcmp(node->getName(tree), name) == 0;
}

// A decimal text as a JSON number: an int when it is one, a double when it
// has a fraction or leaves the int range.
rapidjson::Value numberOf(const char* text)
{
    const long long i = std::strtoll(text, nullptr, 10);
    const double f = veved2d::utils::atof(text);
    // "3" becomes the int 3, "2.5" differs from its integer part by 0.5 and stays a double, and
    // "3000000000" is a double because it is above INT_MAX.
    if (i >= INT_MIN && i <= INT_MAX && std::fabs(static_cast<double>(i) - f) < 1e-7)
        return rapidjson::Value(static_cast<int>(i));
    return rapidjson::Value(f);
}

// An integer member when the text leaves the int range is a double too.
rapidjson::Value integerOf(const char* text)
{
    // A fraction is cut off, so "7.9" gives 7; "3000000000" gives the double 3000000000.0.
    const long long i = std::strtoll(text, nullptr, 10);
    if (i >= INT_MIN && i <= INT_MAX)
        return rapidjson::Value(static_cast<int>(i));
    return rapidjson::Value(static_cast<double>(i));
}

rapidjson::Value stringOf(const char* text, rapidjson::Document::AllocatorType& a)
{
    // The allocator overload copies the text, so the document does not depend on the tree's
    // memory.
    return rapidjson::Value(text, static_cast<rapidjson::SizeType>(std::strlen(text)), a);
}

// One condition or action: its "classname" and "dataitems".
rapidjson::Value partOf(BinaryFileLoader* tree, BinaryNode* node, rapidjson::Document::AllocatorType& a)
{
    rapidjson::Value part(rapidjson::kObjectType);
    for (int i = 0; i < node->getChildCount(); ++i) {
        BinaryNode* field = node->getChild(tree, i);
        if (!field)
            break;
        // An empty class name is left out, so the part then has no "classname" member at all.
        if (named(field, tree, "classname")) {
            const char* value = field->getValue(tree);
            if (*value)
                part.AddMember("classname", stringOf(value, a), a);
        } else if (named(field, tree, "dataitems")) {
            rapidjson::Value items(rapidjson::kArrayType);
            for (int j = 0; j < field->getChildCount(); ++j) {
                BinaryNode* item = field->getChild(tree, j);
                if (!item)
                    break;
                rapidjson::Value entry(rapidjson::kObjectType);
                for (int k = 0; k < item->getChildCount(); ++k) {
                    BinaryNode* member = item->getChild(tree, k);
                    if (!member)
                        break;
                    const char* value = member->getValue(tree);
                    if (named(member, tree, "key")) {
                        if (*value)
                            entry.AddMember("key", stringOf(value, a), a);
                    } else if (member->getType(tree) == BinaryNode::kString) {
                        entry.AddMember("value", stringOf(value, a), a);
                    } else {
                        entry.AddMember("value", numberOf(value), a);
                    }
                }
                // PushBack moves the entry into the array and leaves it null, so a fresh one is
                // built for each item.
                items.PushBack(entry, a);
            }
            part.AddMember("dataitems", items, a);
        }
    }
    return part;
}

} // namespace

// ---- the movement fan-out

ArmatureMovementDispatcher::ArmatureMovementDispatcher()
    : _movementListeners(new std::unordered_map<veved2d::Ref*, Listener>())
{
}

ArmatureMovementDispatcher::~ArmatureMovementDispatcher()
{
    delete _movementListeners;
}

void ArmatureMovementDispatcher::addMovementCallback(veved2d::Ref* target, SEL_MovementEventCallFunc callback)
{
    // Creates an empty listener for a new target. A target that is already registered keeps its
    // first callback; the new one is ignored.
    Listener& listener = (*_movementListeners)[target];
    if (listener.target)
        return;
    listener.target = target;
    listener.callback = callback;
}

// A target has a single entry, so the callback is not needed to find it.
void ArmatureMovementDispatcher::removeMovementCallback(veved2d::Ref* target, SEL_MovementEventCallFunc)
{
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
    std::vector<std::pair<veved2d::Ref*, SEL_MovementEventCallFunc>> listeners;
    // The calls run over this copy, since a change to the map could invalidate an iterator into
    // it. Targets added during the event are first called at the next one.
    for (const auto& entry : *_movementListeners)
        listeners.emplace_back(entry.first, entry.second.callback);
    // A callback may drop the other references to this dispatcher; this one keeps it alive until
    // the loop ends.
    retain();
    for (const auto& listener : listeners) {
        // Looked up again before each call, so a target that an earlier callback removed, or
        // registered anew with another callback, is skipped.
        auto still = _movementListeners->find(listener.first);
        if (still == _movementListeners->end() || still->second.callback != listener.second)
            continue;
        if (veved2d::Ref* target = still->second.target)
            (target->*listener.second)(armature, movementType, movementID);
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
    // Cleared only after the delete: a getInstance() call made during destruction would otherwise
    // create a second manager.
    sharedTriggerMng = nullptr;
}

TriggerMng::TriggerMng()
    : _movementDispatches(new std::unordered_map<Armature*, ArmatureMovementDispatcher*>())
{
    _eventDispatcher = veved2d::Director::getInstance()->getEventDispatcher();
}

TriggerMng::~TriggerMng()
{
    // Has to run while _eventDispatcher is still set, because removeEventListener() does nothing
    // without it.
    removeAllTriggers();
    removeAllArmatureCallbacks();
    delete _movementDispatches;
    _eventDispatcher.reset();
}

// Returns true whenever an engine exists, even if writing the text failed; the caller then creates
// no trigger objects.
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
    if (!trigger || _triggerObjs.count(trigger->getId()))
        return;
    // This reference belongs to the map and is given back by removeTrigger() or
    // removeAllTriggers().
    trigger->retain();
    _triggerObjs.emplace(trigger->getId(), trigger);
}

void TriggerMng::parse(const rapidjson::Value& root)
{
    const JsonValueReader* json = JsonValueReader::getInstance();
    const int count = json->getArrayCount(root, "Triggers");
    if (count <= 0)
        return;
    // Reached only with a positive count, as operator[] needs the member to exist.
    const rapidjson::Value& triggers = root["Triggers"];
    // One trigger nested too deeply rejects the whole array. The check comes before the writer,
    // which recurses once per level.
    if (!depthWithin(triggers, kMaxJsonDepth))
        return;
    if (handToScriptEngine(triggers))
        return;
    for (int i = 0; i < count; ++i) {
        TriggerObj* trigger = TriggerObj::create();
        if (!trigger)
            continue;
        // The id comes from the loaded data, so the duplicate check can only follow the load.
        trigger->loadJson(json->getDictionaryFromArray(root, "Triggers", i));
        // A dropped duplicate stops listening before it goes.
        if (_triggerObjs.count(trigger->getId()))
            trigger->removeAll();
        else
            registerTrigger(trigger);
    }
}

void TriggerMng::convertBinaryTriggers(BinaryFileLoader* tree, BinaryNode* triggers, rapidjson::Document& out)
{
    // Leaves a valid empty array even when there is nothing to convert.
    out.SetArray();
    if (!tree || !triggers)
        return;
    auto& a = out.GetAllocator();
    for (int i = 0; i < triggers->getChildCount(); ++i) {
        BinaryNode* node = triggers->getChild(tree, i);
        if (!node)
            break;
        rapidjson::Value trigger(rapidjson::kObjectType);
        for (int j = 0; j < node->getChildCount(); ++j) {
            BinaryNode* field = node->getChild(tree, j);
            if (!field)
                break;
            if (named(field, tree, "id")) {
                const char* value = field->getValue(tree);
                if (*value)
                    trigger.AddMember("id", integerOf(value), a);
            } else if (named(field, tree, "events")) {
                rapidjson::Value events(rapidjson::kArrayType);
                for (int k = 0; k < field->getChildCount(); ++k) {
                    BinaryNode* event = field->getChild(tree, k);
                    // Only the first child of an event is looked at; an event is skipped unless
                    // that child is a non-empty "id".
                    BinaryNode* id = event && event->getChildCount() > 0 ? event->getChild(tree, 0) : nullptr;
                    if (!id || !named(id, tree, "id") || !*id->getValue(tree))
                        continue;
                    rapidjson::Value entry(rapidjson::kObjectType);
                    entry.AddMember("id", integerOf(id->getValue(tree)), a);
                    events.PushBack(entry, a);
                }
                trigger.AddMember("events", events, a);
            } else if (named(field, tree, "conditions") || named(field, tree, "actions")) {
                rapidjson::Value parts(rapidjson::kArrayType);
                for (int k = 0; k < field->getChildCount(); ++k)
                    if (BinaryNode* part = field->getChild(tree, k))
                        parts.PushBack(partOf(tree, part, a), a);
                // One branch serves both lists, so the member name is taken from the node and
                // copied into the document.
                trigger.AddMember(stringOf(field->getName(tree), a), parts, a);
            }
        }
        out.PushBack(trigger, a);
    }
}

void TriggerMng::parse(BinaryFileLoader* tree, BinaryNode* rootChildren)
{
    if (!tree || !rootChildren || !tree->rootNode())
        return;
    // Only the root's child list has a count to check the position against.
    BinaryNode* root = tree->rootNode();
    // The triggers are child 13, the fourteenth, so a root with fewer than 14 children has none.
    // The passed list must be the root's own.
    if (root->getChildArray(tree) != rootChildren || root->getChildCount() < 14)
        return;
    BinaryNode* triggers = root->getChild(tree, 13);
    const int count = triggers ? triggers->getChildCount() : 0;
    if (count <= 0)
        return;
    if (veved2d::ScriptEngineRegistry::getInstance()->getScriptEngine()) {
        rapidjson::Document document;
        // The converter nests at most six levels, from the trigger array down to a data item, so
        // this path has no depth check.
        convertBinaryTriggers(tree, triggers, document);
        handToScriptEngine(document);
        return;
    }
    for (int i = 0; i < count; ++i) {
        BinaryNode* node = triggers->getChild(tree, i);
        TriggerObj* trigger = node ? TriggerObj::create() : nullptr;
        if (!trigger)
            continue;
        trigger->loadBinary(tree, node);
        if (_triggerObjs.count(trigger->getId()))
            trigger->removeAll();
        else
            registerTrigger(trigger);
    }
}

// The returned pointer is borrowed: the manager keeps its reference, and a caller that stores the
// trigger must retain it.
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
    // Taken out of the map before removeAll(), so the id is already free while the trigger is
    // being emptied. The release comes last because it may destroy the trigger.
    _triggerObjs.erase(found);
    trigger->removeAll();
    trigger->release();
    return true;
}

// Goes by id, so what leaves the map is the trigger registered under that id.
bool TriggerMng::removeTrigger(TriggerObj* trigger)
{
    return trigger && removeTrigger(trigger->getId());
}

void TriggerMng::removeAllTriggers()
{
    std::unordered_map<unsigned int, TriggerObj*> triggers;
    // Swapped out first: the loop walks a private map, and calls back into the manager find no
    // triggers.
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
        found->second->addMovementCallback(target, callback);
        return;
    }
    // First callback for this armature. Without an animation there is nothing to hook into, and no
    // entry is made.
    ArmatureAnimation* animation = armature->getAnimation();
    if (!animation)
        return;
    auto* dispatcher = new ArmatureMovementDispatcher();
    // The armature's callback holds a reference of its own: it may outlive
    // the manager's entry.
    dispatcher->retain();
    // Ties that extra reference to the lambda: however often the callback is copied, the deleter
    // releases once, when the last copy goes.
    std::shared_ptr<ArmatureMovementDispatcher> held(dispatcher, [](ArmatureMovementDispatcher* d) { d->release(); });
    // Clears the target-and-selector form before the function form is set, so the dispatcher takes
    // over the animation's movement events.
    animation->setMovementEventCallFunc(nullptr, nullptr);
    animation->setMovementEventCallFunc([held](Armature* a, MovementEventType type, const std::string& id) {
        held->onMovementEvent(a, type, id);
    });
    dispatcher->addMovementCallback(target, callback);
    // The map keeps the reference that came with new; later callbacks for this armature join the
    // same dispatcher.
    _movementDispatches->emplace(armature, dispatcher);
}

void TriggerMng::removeArmatureMovementCallback(Armature* armature, veved2d::Ref* target,
                                                SEL_MovementEventCallFunc callback)
{
    if (!armature || !_movementDispatches || !target || !callback)
        return;
    auto found = _movementDispatches->find(armature);
    // The dispatcher stays installed even with no targets left, so a later add can reuse it.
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
    // The animation may still hold the dispatcher after the release below; without targets its
    // events reach nobody.
    dispatcher->removeAllMovementCallbacks();
    dispatcher->release();
}

void TriggerMng::removeAllArmatureCallbacks()
{
    if (!_movementDispatches)
        return;
    // Same swap as in removeAllTriggers(): releasing a dispatcher cannot disturb the map being
    // walked.
    std::unordered_map<Armature*, ArmatureMovementDispatcher*> dispatches;
    dispatches.swap(*_movementDispatches);
    for (auto& entry : dispatches) {
        entry.second->removeAllMovementCallbacks();
        entry.second->release();
    }
}

} // namespace vevedstudio
