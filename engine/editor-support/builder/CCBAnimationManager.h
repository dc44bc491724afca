#pragma once

// The timelines of one builder document: its sequences, the keyframe tracks
// and base values of its animated nodes, and the running of a sequence as
// engine actions on those nodes.

#include "engine/base/Map.h"
#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/Value.h"
#include "engine/base/Vector.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/Geometry.h"
#include "engine/editor-support/builder/CCBSequence.h"

#include <string>
#include <unordered_map>

namespace veved2d {
class ActionInterval;
class CallFunc;
class Node;
class Sequence;
} // namespace veved2d

namespace vevedbuilder {

class CCBReader;
class CCBAnimationManagerMap;

class CCBAnimationManagerDelegate {
public:
    virtual ~CCBAnimationManagerDelegate() = default;
    virtual void animationSequenceCompleted(const char* name) = 0;
};

class CCBAnimationManager : public veved2d::Ref {
public:
    // A member function of a Ref without arguments.
    using CompletedHandler = void (veved2d::Ref::*)();
    // Tracks of one node: sequence id to (property name to track).
    using NodeTracks = std::unordered_map<int, veved2d::Map<std::string, CCBSequenceProperty*>>;

    CCBAnimationManager();
    ~CCBAnimationManager() override;
    virtual bool init();

    veved2d::Vector<CCBSequence*>& getSequences() { return _sequences; }
    void setSequences(const veved2d::Vector<CCBSequence*>& seq) { _sequences = seq; }
    int getAutoPlaySequenceId() const { return _autoPlaySequenceId; }
    void setAutoPlaySequenceId(int autoPlaySequenceId) { _autoPlaySequenceId = autoPlaySequenceId; }
    veved2d::Node* getRootNode() const { return _rootNode; }
    // Not retained: a node that goes away is forgotten here.
    void setRootNode(veved2d::Node* rootNode);

    void addDocumentCallbackNode(veved2d::Node* node);
    void addDocumentCallbackName(const std::string& name);
    void addDocumentCallbackControlEvents(int eventType);
    void addDocumentOutletNode(veved2d::Node* node);
    void addDocumentOutletName(const std::string& name);
    void setDocumentControllerName(const std::string& name) { _documentControllerName = name; }
    std::string getDocumentControllerName() const { return _documentControllerName; }
    veved2d::ValueVector& getDocumentCallbackNames() { return _documentCallbackNames; }
    veved2d::Vector<veved2d::Node*>& getDocumentCallbackNodes() { return _documentCallbackNodes; }
    veved2d::ValueVector& getDocumentCallbackControlEvents() { return _documentCallbackControlEvents; }
    veved2d::ValueVector& getDocumentOutletNames() { return _documentOutletNames; }
    veved2d::Vector<veved2d::Node*>& getDocumentOutletNodes() { return _documentOutletNodes; }
    std::string getLastCompletedSequenceName() const { return _lastCompletedSequenceName; }
    veved2d::ValueVector& getKeyframeCallbacks() { return _keyframeCallbacks; }

    const veved2d::Size& getRootContainerSize() const { return _rootContainerSize; }
    void setRootContainerSize(const veved2d::Size& size) { _rootContainerSize = size; }

    CCBAnimationManagerDelegate* getDelegate() const { return _delegate; }
    void setDelegate(CCBAnimationManagerDelegate* delegate);

    // Null when nothing runs.
    const char* getRunningSequenceName() const;
    // The node's content size, or the root container size for null.
    const veved2d::Size& getContainerSize(veved2d::Node* node) const;

    void addNode(veved2d::Node* node, const NodeTracks& seq);
    void setBaseValue(const veved2d::Value& value, veved2d::Node* node, const std::string& propName);
    // Missing entries are made as null values.
    const veved2d::Value& getBaseValue(veved2d::Node* node, const std::string& propName);
    void setObject(veved2d::Ref* obj, veved2d::Node* node, const std::string& propName);
    veved2d::Ref* getObject(veved2d::Node* node, const std::string& propName) const;
    void moveAnimationsFromNode(veved2d::Node* fromNode, veved2d::Node* toNode);

    int getSequenceId(const char* sequenceName) const;
    CCBSequence* getSequence(int sequenceId) const;
    float getSequenceDuration(const char* sequenceName) const;

    // An id that names no sequence, or no root node: one log line and
    // nothing changes.
    void runAnimationsForSequenceIdTweenDuration(int seqId, float tweenDuration);
    void runAnimationsForSequenceNamedTweenDuration(const char* name, float tweenDuration);
    void runAnimationsForSequenceNamed(const char* name);
    void runAnimations(int seqId, float tweenDuration) { runAnimationsForSequenceIdTweenDuration(seqId, tweenDuration); }
    void runAnimations(const char* name) { runAnimationsForSequenceNamed(name); }
    void runAnimations(const char* name, float tweenDuration)
    {
        runAnimationsForSequenceNamedTweenDuration(name, tweenDuration);
    }

    void setCompletedCallback(veved2d::Ref* target, CompletedHandler callback);
    void setKeyframeCallFunc(veved2d::CallFunc* callFunc, const std::string& callbackNamed);
    void setCallFuncForLuaCallbackNamed(veved2d::CallFunc* callFunc, const std::string& callbackNamed)
    {
        setKeyframeCallFunc(callFunc, callbackNamed);
    }

    // Null for a null channel or one that yields no action.
    veved2d::Sequence* actionForCallbackChannel(CCBSequenceProperty* channel);
    veved2d::Sequence* actionForSoundChannel(CCBSequenceProperty* channel);

    void debug() {}

    // The steps of a run.
    veved2d::ActionInterval* actionForKeyframes(CCBKeyframe* keyframe0, CCBKeyframe* keyframe1,
                                                const std::string& propName, veved2d::Node* node);
    veved2d::ActionInterval* easedAction(veved2d::ActionInterval* action, int easingType, float easingOpt);
    void applyPropertyValue(const std::string& propName, veved2d::Node* node, const veved2d::Value& value,
                            veved2d::Ref* obj, float tweenDuration);
    void applyFirstKeyframe(veved2d::Node* node, CCBSequenceProperty* seqProp, float tweenDuration);
    void runPropertyTrack(veved2d::Node* node, CCBSequenceProperty* seqProp, float tweenDuration);
    void onSequenceCompleted();

    bool isScriptControlled() const { return _scriptControlled; }
    void setScriptControlled(bool scriptControlled) { _scriptControlled = scriptControlled; }
    veved2d::Ref* getOwner() const { return _owner; }
    void setOwner(veved2d::Ref* owner) { _owner = owner; }

private:
    friend class CCBReader;
    friend class CCBAnimationManagerMap;
    // Forgets every node of a document that was rejected.
    void forgetNodes();
    // The nodes are not retained: the manager watches the end of each one it
    // points at (nodeGone).
    void watch(veved2d::Node* node);
    // Stops watching a node the manager no longer points at.
    void unwatch(veved2d::Node* node);
    void unwatchAll();
    void nodeGone(veved2d::Node* node);

    bool _scriptControlled = false;
    // The document's owner may hold this manager: weak.
    veved2d::WeakRef<veved2d::Ref> _owner;
    veved2d::Vector<CCBSequence*> _sequences;
    // Plain: each node key is watched, and its end removes it (nodeGone).
    std::unordered_map<veved2d::Node*, NodeTracks> _nodeSequences;
    // Plain: as _nodeSequences.
    std::unordered_map<veved2d::Node*, std::unordered_map<std::string, veved2d::Value>> _baseValues;
    // Plain: node keys as _nodeSequences; each value retained by hand,
    // released when replaced or when its node goes.
    std::unordered_map<veved2d::Node*, std::unordered_map<std::string, veved2d::Ref*>> _objects;
    int _autoPlaySequenceId = 0;
    // Plain: watched as the node keys are, cleared by nodeGone.
    veved2d::Node* _rootNode = nullptr;
    veved2d::Size _rootContainerSize;
    // Retained when it is a Ref.
    CCBAnimationManagerDelegate* _delegate = nullptr;
    // One of _sequences; null once they let it go.
    veved2d::WeakRef<CCBSequence> _runningSequence;
    veved2d::ValueVector _documentOutletNames;
    veved2d::Vector<veved2d::Node*> _documentOutletNodes;
    veved2d::ValueVector _documentCallbackNames;
    veved2d::Vector<veved2d::Node*> _documentCallbackNodes;
    veved2d::ValueVector _documentCallbackControlEvents;
    veved2d::ValueVector _keyframeCallbacks;
    veved2d::Map<std::string, veved2d::CallFunc*> _keyframeCallFuncs;
    std::string _documentControllerName;
    std::string _lastCompletedSequenceName;
    CompletedHandler _completedCallback = nullptr;
    veved2d::Retained<veved2d::Ref> _completedCallbackTarget;
    // Plain: the watch of each node key; nodeGone removes the entry.
    std::unordered_map<veved2d::Node*, int> _links;
};

} // namespace vevedbuilder
