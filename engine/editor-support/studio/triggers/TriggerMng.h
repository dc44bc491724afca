#pragma once

// The registry of the loaded scene's triggers. With a script engine the
// scene's trigger list goes to the engine as JSON text; without one the
// triggers are built here and kept by id. It also forwards event listening
// to the director's dispatcher and fans out armature movement events.

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/WeakRef.h"
#include "engine/editor-support/studio/armature/ArmatureAnimation.h"

#include <rapidjson/document.h>

#include <string>
#include <unordered_map>

namespace veved2d {
class EventCustom;
class EventDispatcher;
class EventListener;
} // namespace veved2d

namespace vevedstudio {

class Armature;
class BinaryFileLoader;
class BinaryNode;
class TriggerObj;

class ArmatureMovementDispatcher : public veved2d::Ref {
public:
    ArmatureMovementDispatcher();
    ~ArmatureMovementDispatcher() override;

    // A target already stored keeps its callback; targets are not retained.
    void addMovementCallback(veved2d::Ref* target, SEL_MovementEventCallFunc callback);
    void removeMovementCallback(veved2d::Ref* target, SEL_MovementEventCallFunc callback);
    void removeAllMovementCallbacks();
    void onMovementEvent(Armature* armature, MovementEventType movementType, const std::string& movementID);
    size_t size() const { return _movementListeners->size(); }

private:
    struct Listener {
        veved2d::WeakRef<veved2d::Ref> target;
        SEL_MovementEventCallFunc callback = nullptr;
    };
    // By target; an entry whose target went away is skipped and replaced.
    // Plain: the keys are for identity only; each Listener holds its target
    // weakly.
    std::unordered_map<veved2d::Ref*, Listener>* _movementListeners;
};

class TriggerMng {
public:
    static TriggerMng* getInstance();
    static void destroyInstance();
    static const char* getVersion() { return "1.0.0.0"; }

    virtual ~TriggerMng();

    // The "Triggers" array of a JSON scene's root.
    void parse(const rapidjson::Value& root);
    // The trigger array of a binary scene: the fourteenth of its root's
    // children.
    void parse(BinaryFileLoader* tree, BinaryNode* rootChildren);
    // The binary trigger array as the JSON array the script engine gets.
    static void convertBinaryTriggers(BinaryFileLoader* tree, BinaryNode* triggers, rapidjson::Document& out);

    TriggerObj* findTriggerObj(unsigned int id) const;
    bool removeTrigger(unsigned int id);
    bool removeTrigger(TriggerObj* trigger);
    void removeAllTriggers();
    bool isEmpty() const { return _triggerObjs.empty(); }

    void addEventListenerWithFixedPriority(veved2d::EventListener* listener, int fixedPriority);
    void removeEventListener(veved2d::EventListener* listener);
    void dispatchEvent(veved2d::EventCustom* event);

    void addArmatureMovementCallback(Armature* armature, veved2d::Ref* target, SEL_MovementEventCallFunc callback);
    void removeArmatureMovementCallback(Armature* armature, veved2d::Ref* target, SEL_MovementEventCallFunc callback);
    // The armature's animation keeps its callback, which then calls nothing.
    void removeArmatureCallbacks(Armature* armature);
    void removeAllArmatureCallbacks();

    // Trigger lists nested deeper than this are neither handed on nor built.
    static constexpr int kMaxJsonDepth = 256;

private:
    TriggerMng();

    // The compact text of `triggers` to the script engine's configuration
    // parser; false without a script engine.
    bool handToScriptEngine(const rapidjson::Value& triggers);
    // Keeps the trigger under its id; a taken id keeps its first trigger.
    void registerTrigger(TriggerObj* trigger);

    // Plain: registerTrigger retains each trigger; its removal and
    // removeAllTriggers release it.
    std::unordered_map<unsigned int, TriggerObj*> _triggerObjs;
    // Plain: armatures are keys only, never read through; each dispatcher is
    // retained when added and released when its armature's entry goes or by
    // removeAllArmatureCallbacks.
    std::unordered_map<Armature*, ArmatureMovementDispatcher*>* _movementDispatches;
    veved2d::Retained<veved2d::EventDispatcher> _eventDispatcher;
};

} // namespace vevedstudio
