#pragma once

// One trigger of a studio scene: conditions and actions of classes the game
// registers by name, woken by custom events named by their ids.

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"

#include <rapidjson/document.h>

namespace veved2d {
class EventListenerCustom;
}

namespace vevedstudio {

class BinaryFileLoader;
class BinaryNode;

class BaseTriggerCondition : public veved2d::Ref {
public:
    BaseTriggerCondition() = default;
    ~BaseTriggerCondition() override = default;

    virtual bool init() { return true; }
    virtual bool check() { return true; }
    virtual void loadBinary(BinaryFileLoader*, BinaryNode*) {}
    virtual void loadJson(const rapidjson::Value&) {}
    virtual void removeAll() {}
};

class BaseTriggerAction : public veved2d::Ref {
public:
    BaseTriggerAction() = default;
    ~BaseTriggerAction() override = default;

    virtual bool init() { return true; }
    virtual void run() {}
    virtual void loadBinary(BinaryFileLoader*, BinaryNode*) {}
    virtual void loadJson(const rapidjson::Value&) {}
    virtual void removeAll() {}
};

class TriggerObj : public veved2d::Ref {
public:
    // Autoreleased; null when init fails.
    static TriggerObj* create();

    TriggerObj() = default;
    // Takes off the listeners that are still registered.
    ~TriggerObj() override;

    virtual bool init() { return true; }
    // True when disabled, without conditions, or when one condition holds.
    virtual bool check();
    virtual void run();
    // Empties the lists and ends the listening.
    virtual void removeAll();
    // A trigger node of the older binary scene format.
    virtual void loadBinary(BinaryFileLoader* tree, BinaryNode* node);
    virtual void loadJson(const rapidjson::Value& value);

    unsigned int getId() const { return _id; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    const veved2d::Vector<BaseTriggerCondition*>& getConditions() const { return _conditions; }
    const veved2d::Vector<BaseTriggerAction*>& getActions() const { return _actions; }
    const veved2d::Vector<veved2d::EventListenerCustom*>& getListeners() const { return _listeners; }

protected:
    // A condition or action of the class named `className`; null for a name
    // the factory does not know or of another kind.
    template <class T>
    static T* createPart(const char* className);
    // Listens for the custom event named by `eventId`; nothing below 0.
    void listenFor(int eventId);
    // The conditions or actions of a binary "conditions" or "actions" field.
    template <class T>
    void loadBinaryParts(BinaryFileLoader* tree, BinaryNode* field, veved2d::Vector<T*>& parts);
    void onEvent();

    veved2d::Vector<BaseTriggerCondition*> _conditions;
    veved2d::Vector<BaseTriggerAction*> _actions;
    unsigned int _id = 0xFFFFFFFFu;
    bool _enabled = true;
    veved2d::Vector<veved2d::EventListenerCustom*> _listeners;
};

} // namespace vevedstudio
