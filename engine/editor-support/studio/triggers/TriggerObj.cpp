/*
 * Builds a trigger from JSON or from a binary node tree and runs it when one of its custom events
 * arrives. Loading makes the conditions and actions by class name through the object factory and
 * adds a listener for each accepted event id to the dispatcher behind TriggerMng. A listener calls
 * onEvent, which runs the actions in list order once check passes. The listeners hold a bare
 * pointer to the trigger, so they have to leave the dispatcher before it dies; removeAll and the
 * destructor see to that.
 */
#include "engine/editor-support/studio/triggers/TriggerObj.h"

#include "engine/base/ObjectFactory.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/editor-support/studio/armature/JsonValueReader.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/readers/ReaderSupport.h"
#include "engine/editor-support/studio/triggers/TriggerMng.h"

#include <cstring>
#include <string>

namespace vevedstudio {

TriggerObj* TriggerObj::create()
{
    auto* trigger = new TriggerObj();
    if (!trigger->init()) {
        delete trigger;
        return nullptr;
    }
    trigger->autorelease();
    return trigger;
}

TriggerObj::~TriggerObj()
{
    for (veved2d::EventListenerCustom* listener : _listeners)
        if (listener->isRegistered())
            TriggerMng::getInstance()->removeEventListener(listener);
}

// The conditions are alternatives: with results false, true, false the second ends the walk and
// the third is not asked. A disabled trigger passes here, but run then does nothing, so its events
// have no effect.
bool TriggerObj::check()
{
    if (!_enabled || _conditions.empty())
        return true;
    // A condition may empty this trigger: walk a retaining copy.
    const veved2d::Vector<BaseTriggerCondition*> conditions = _conditions;
    for (BaseTriggerCondition* condition : conditions)
        if (condition->check())
            return true;
    return false;
}

void TriggerObj::run()
{
    if (!_enabled)
        return;
    const veved2d::Vector<BaseTriggerAction*> actions = _actions;
    for (BaseTriggerAction* action : actions)
        action->run();
}

// Conditions and actions get their own removeAll while the lists still hold them. The copies keep
// them alive and the loops valid if one of those calls changes this trigger.
void TriggerObj::removeAll()
{
    const veved2d::Vector<BaseTriggerCondition*> conditions = _conditions;
    for (BaseTriggerCondition* condition : conditions)
        condition->removeAll();
    const veved2d::Vector<BaseTriggerAction*> actions = _actions;
    for (BaseTriggerAction* action : actions)
        action->removeAll();
    const veved2d::Vector<veved2d::EventListenerCustom*> listeners = _listeners;
    for (veved2d::EventListenerCustom* listener : listeners)
        TriggerMng::getInstance()->removeEventListener(listener);
    _conditions.clear();
    _actions.clear();
    _listeners.clear();
}

template <class T>
T* TriggerObj::createPart(const char* className)
{
    // The cast gives null for a null object too, so an unknown name and a class of the wrong kind
    // look alike to the loaders, which skip such an entry.
    if (!className)
        return nullptr;
    // An object of another kind stays with whoever made it.
    return dynamic_cast<T*>(veved2d::ObjectFactory::getInstance()->createObject(className));
}

void TriggerObj::onEvent()
{
    // An action may remove this trigger from the registry.
    retain();
    if (check())
        run();
    release();
}

void TriggerObj::listenFor(int eventId)
{
    if (eventId < 0)
        return;
    // The event name is the id in decimal, so id 7 listens for "7". The callback does not retain
    // the trigger: the trigger owns the listener, and a reference back would keep both alive for
    // good.
    auto* listener = veved2d::EventListenerCustom::create(std::to_string(eventId),
                                                          [this](veved2d::EventCustom*) { onEvent(); });
    _listeners.pushBack(listener);
    TriggerMng::getInstance()->addEventListenerWithFixedPriority(listener, 1);
}

// Parts read their parameters before init, so init can rely on them. Events come last, so no event
// can wake the trigger before its conditions and actions are in place.
void TriggerObj::loadJson(const rapidjson::Value& value)
{
    const JsonValueReader* json = JsonValueReader::getInstance();
    _id = static_cast<unsigned int>(json->getIntValue(value, "id", 0));

    const int conditions = json->getArrayCount(value, "conditions");
    for (int i = 0; i < conditions; ++i) {
        const rapidjson::Value& element = json->getDictionaryFromArray(value, "conditions", i);
        if (auto* condition = createPart<BaseTriggerCondition>(json->getStringValue(element, "classname"))) {
            condition->loadJson(element);
            condition->init();
            _conditions.pushBack(condition);
        }
    }
    const int actions = json->getArrayCount(value, "actions");
    for (int i = 0; i < actions; ++i) {
        const rapidjson::Value& element = json->getDictionaryFromArray(value, "actions", i);
        if (auto* action = createPart<BaseTriggerAction>(json->getStringValue(element, "classname"))) {
            action->loadJson(element);
            action->init();
            _actions.pushBack(action);
        }
    }
    const int events = json->getArrayCount(value, "events");
    for (int i = 0; i < events; ++i)
        listenFor(json->getIntValue(json->getDictionaryFromArray(value, "events", i), "id", 0));
}

template <class T>
void TriggerObj::loadBinaryParts(BinaryFileLoader* tree, BinaryNode* field, veved2d::Vector<T*>& parts)
{
    for (int i = 0; i < field->getChildCount(); ++i) {
        BinaryNode* entry = field->getChild(tree, i);
        // The class name and the parameters are the first two children.
        if (!entry || entry->getChildCount() < 2)
            continue;
        const char* className = entry->getChild(tree, 0)->getValue(tree);
        if (!*className)
            continue;
        if (T* part = createPart<T>(className)) {
            part->loadBinary(tree, entry->getChild(tree, 1));
            part->init();
            parts.pushBack(part);
        }
    }
}

// Fields are matched by name, so their order in the node is free. An empty id value leaves _id as
// it was, and events with an empty id are skipped. Parts are appended to the lists, so a second
// load adds to the first.
void TriggerObj::loadBinary(BinaryFileLoader* tree, BinaryNode* node)
{
    if (!tree || !node)
        return;
    for (int i = 0; i < node->getChildCount(); ++i) {
        BinaryNode* field = node->getChild(tree, i);
        if (!field)
            break;
        const char* name = field->getName(tree);
        if (std::strcmp(name, "id") == 0) {
            const char* value = field->getValue(tree);
            if (*value)
                _id = static_cast<unsigned int>(readers::xmlInt(value));
        } else if (std::strcmp(name, "conditions") == 0) {
            loadBinaryParts(tree, field, _conditions);
        } else if (std::strcmp(name, "actions") == 0) {
            loadBinaryParts(tree, field, _actions);
        } else if (std::strcmp(name, "events") == 0) {
            for (int j = 0; j < field->getChildCount(); ++j) {
                BinaryNode* event = field->getChild(tree, j);
                BinaryNode* id = event && event->getChildCount() > 0 ? event->getChild(tree, 0) : nullptr;
                if (id && *id->getValue(tree))
                    listenFor(readers::xmlInt(id->getValue(tree)));
            }
        }
    }
}

} // namespace vevedstudio
