/*
 * Plays timeline sequences on a tree of nodes. Setup calls store tracks, base values and retained
 * objects per node, and a destruction watcher removes a node's entries when it goes away. Running
 * a sequence needs a root node and a known id: it stops the old actions, puts each node in its
 * starting state, starts the property tracks, and runs completion, callback and sound actions on
 * the root. Completion starts the chained sequence, if there is one, and then informs the delegate
 * and the callback.
 */
#include "engine/editor-support/builder/CCBAnimationManager.h"

#include "engine/base/Log.h"
#include "engine/editor-support/builder/CCBActions.h"
#include "engine/editor-support/builder/CCBReader.h"
#include "engine/editor-support/builder/CCBValue.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/actions/ActionEase.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/actions/InstantActions.h"
#include "engine/scene2d/actions/IntervalActions.h"

#include <set>

using veved2d::Value;
using veved2d::ValueVector;

namespace vevedbuilder {

namespace {

// The types accepted where a single number or flag is read; others, such as a vector or a map, are
// refused so that a mismatched value leaves its property alone.
bool isScalar(const Value& v)
{
    switch (v.getType()) {
    case Value::Type::BYTE:
    case Value::Type::INTEGER:
    case Value::Type::UNSIGNED:
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
    case Value::Type::BOOLEAN:
        return true;
    default:
        return false;
    }
}

// A vector of at least n numbers.
bool isNumbers(const Value& v, size_t n)
{
    // The type must be known before the value is read as a vector. Items after the first n are not
    // looked at, so a longer vector passes too.
    if (v.getType() != Value::Type::VECTOR)
        return false;
    const ValueVector& items = v.asValueVector();
    if (items.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (!isScalar(items[i]))
            return false;
    return true;
}

bool isColor(const Value& v)
{
    if (v.getType() != Value::Type::MAP)
        return false;
    const veved2d::ValueMap& map = v.asValueMap();
    for (const char* key : {"r", "g", "b"}) {
        auto it = map.find(key);
        if (it == map.end() || !isScalar(it->second))
            return false;
    }
    return true;
}

// Call after isColor has accepted the value, because at needs the three keys to be present.
veved2d::Color3B colorOf(const Value& v)
{
    const veved2d::ValueMap& map = v.asValueMap();
    return veved2d::Color3B(map.at("r").asByte(), map.at("g").asByte(), map.at("b").asByte());
}

} // namespace

CCBAnimationManager::CCBAnimationManager()
{
    init();
}

CCBAnimationManager::~CCBAnimationManager()
{
    if (_rootNode) {
        // The root carries the completion, callback and sound actions, so stopping it ends what
        // would report back to this manager.
        _rootNode->stopAllActions();
        _rootNode = nullptr;
    }
    // Comes before the objects are released: a release may destroy a watched node, and its watcher
    // would then edit _objects during the walk below.
    unwatchAll();
    setDelegate(nullptr);
    for (auto& node : _objects)
        for (auto& entry : node.second)
            veved2d::releaseAndClear(entry.second);
    _completedCallbackTarget.reset();
}

bool CCBAnimationManager::init()
{
    _completedCallbackTarget = nullptr;
    _completedCallback = nullptr;
    return true;
}

// Drops the root and the data stored per node, while the sequences, the delegate and the
// completion callback stay for later use.
void CCBAnimationManager::forgetNodes()
{
    _rootNode = nullptr;
    _runningSequence = nullptr;
    _nodeSequences.clear();
    _baseValues.clear();
    for (auto& node : _objects)
        for (auto& entry : node.second)
            veved2d::releaseAndClear(entry.second);
    _objects.clear();
    unwatchAll();
}

void CCBAnimationManager::watch(veved2d::Node* node)
{
    // One watcher per node is enough for all the maps. A second one would overwrite the stored
    // handle, and the first could no longer be removed.
    if (!node || _links.count(node))
        return;
    // The watcher captures this, so it has to be taken off before the manager is gone; the
    // destructor does that through unwatchAll.
    _links[node] = node->addDestructionWatcher([this](veved2d::Node* gone) { nodeGone(gone); });
}

void CCBAnimationManager::unwatch(veved2d::Node* node)
{
    // The watcher stays while the node is the root or a key in one of the maps, so callers erase
    // their entries before calling this.
    if (!node || node == _rootNode || _nodeSequences.count(node) || _baseValues.count(node) || _objects.count(node))
        return;
    auto it = _links.find(node);
    if (it == _links.end())
        return;
    node->removeDestructionWatcher(it->second);
    _links.erase(it);
}

void CCBAnimationManager::unwatchAll()
{
    // The handles are moved to a local first, so _links is already empty while the watchers are
    // being removed.
    auto links = std::move(_links);
    _links.clear();
    for (auto& entry : links)
        entry.first->removeDestructionWatcher(entry.second);
}

void CCBAnimationManager::nodeGone(veved2d::Node* node)
{
    // The node is on its way out, so its pointer serves purely as a key here, and the link is
    // forgotten without a call on the node.
    _links.erase(node);
    if (_rootNode == node)
        _rootNode = nullptr;
    _nodeSequences.erase(node);
    _baseValues.erase(node);
    auto objects = _objects.find(node);
    if (objects != _objects.end()) {
        // Taken out of the map before the release, since releasing an object may destroy another
        // watched node and bring control back here while _objects is in use.
        auto held = std::move(objects->second);
        _objects.erase(objects);
        for (auto& entry : held)
            veved2d::releaseAndClear(entry.second);
    }
}

void CCBAnimationManager::setRootNode(veved2d::Node* rootNode)
{
    veved2d::Node* old = _rootNode;
    _rootNode = rootNode;
    // The new root is watched before the old one is let go, and _rootNode is already changed by
    // then, as unwatch refuses the current root. The old root stays watched if it still has
    // tracks, values or objects.
    watch(rootNode);
    if (old != rootNode)
        unwatch(old);
}

void CCBAnimationManager::addDocumentCallbackNode(veved2d::Node* node)
{
    _documentCallbackNodes.pushBack(node);
}

void CCBAnimationManager::addDocumentCallbackName(const std::string& name)
{
    _documentCallbackNames.push_back(Value(name));
}

void CCBAnimationManager::addDocumentCallbackControlEvents(int eventType)
{
    _documentCallbackControlEvents.push_back(Value(eventType));
}

void CCBAnimationManager::addDocumentOutletNode(veved2d::Node* node)
{
    _documentOutletNodes.pushBack(node);
}

void CCBAnimationManager::addDocumentOutletName(const std::string& name)
{
    _documentOutletNames.push_back(Value(name));
}

// A delegate that is also a Ref is retained while it is set. For another kind of delegate the
// caller must keep it alive until it is replaced or cleared.
void CCBAnimationManager::setDelegate(CCBAnimationManagerDelegate* delegate)
{
    if (auto* old = dynamic_cast<veved2d::Ref*>(_delegate))
        old->release();
    _delegate = delegate;
    if (auto* ref = dynamic_cast<veved2d::Ref*>(_delegate))
        ref->retain();
}

// The pointer is the sequence's own name and is null while nothing runs; copy it if it is needed
// after a state change.
const char* CCBAnimationManager::getRunningSequenceName() const
{
    return _runningSequence ? _runningSequence->getName() : nullptr;
}

// A null node stands for the parent of a node that has none, typically the root, whose positions
// are then measured against the stored root container size.
const veved2d::Size& CCBAnimationManager::getContainerSize(veved2d::Node* node) const
{
    return node ? node->getContentSize() : _rootContainerSize;
}

void CCBAnimationManager::addNode(veved2d::Node* node, const NodeTracks& seq)
{
    watch(node);
    // Replaces the tracks stored for this node as a whole, for all sequence ids.
    _nodeSequences[node] = seq;
}

void CCBAnimationManager::setBaseValue(const Value& value, veved2d::Node* node, const std::string& propName)
{
    watch(node);
    _baseValues[node][propName] = value;
}

const Value& CCBAnimationManager::getBaseValue(veved2d::Node* node, const std::string& propName)
{
    // The lookup below creates an empty entry when the node or property is new, so the node has to
    // be watched like one that was given a value. Callers test the result with isNumbers, which
    // turns an empty value down.
    watch(node);
    return _baseValues[node][propName];
}

void CCBAnimationManager::setObject(veved2d::Ref* obj, veved2d::Node* node, const std::string& propName)
{
    watch(node);
    // A new key starts with a null slot. The map holds a reference to each object, which is why
    // the code that removes entries releases them first.
    veved2d::Ref*& slot = _objects[node][propName];
    veved2d::replaceRetained(slot, obj);
}

veved2d::Ref* CCBAnimationManager::getObject(veved2d::Node* node, const std::string& propName) const
{
    // Uses find at both levels, so asking for an absent object adds no entry, unlike getBaseValue.
    auto n = _objects.find(node);
    if (n == _objects.end())
        return nullptr;
    auto e = n->second.find(propName);
    return e == n->second.end() ? nullptr : e->second;
}

void CCBAnimationManager::moveAnimationsFromNode(veved2d::Node* fromNode, veved2d::Node* toNode)
{
    if (fromNode == toNode)
        return;
    watch(toNode);
    auto values = _baseValues.find(fromNode);
    if (values != _baseValues.end()) {
        // Moved to a local and erased before toNode is looked up, because that lookup may insert
        // an entry and make the iterator invalid.
        auto moved = std::move(values->second);
        _baseValues.erase(values);
        _baseValues[toNode] = std::move(moved);
    }
    auto objects = _objects.find(fromNode);
    if (objects != _objects.end()) {
        auto moved = std::move(objects->second);
        _objects.erase(objects);
        auto& target = _objects[toNode];
        // The moved objects replace those of toNode completely, so the references held by the old
        // ones must be given back first.
        for (auto& entry : target)
            veved2d::releaseAndClear(entry.second);
        target = std::move(moved);
    }
    auto tracks = _nodeSequences.find(fromNode);
    if (tracks != _nodeSequences.end()) {
        NodeTracks moved = std::move(tracks->second);
        _nodeSequences.erase(tracks);
        _nodeSequences[toNode] = std::move(moved);
    }
    // fromNode has no entries left and loses its watcher unless it is the root. toNode was watched
    // in advance, and this takes the watcher off again if nothing was moved and nothing else
    // refers to it.
    unwatch(fromNode);
    unwatch(toNode);
}

int CCBAnimationManager::getSequenceId(const char* sequenceName) const
{
    // Null and unknown names both give -1, the value that also marks the absence of a chained
    // sequence.
    if (!sequenceName)
        return -1;
    for (CCBSequence* seq : _sequences)
        if (std::string(seq->getName()) == sequenceName)
            return seq->getSequenceId();
    return -1;
}

CCBSequence* CCBAnimationManager::getSequence(int sequenceId) const
{
    for (CCBSequence* seq : _sequences)
        if (seq->getSequenceId() == sequenceId)
            return seq;
    return nullptr;
}

float CCBAnimationManager::getSequenceDuration(const char* sequenceName) const
{
    // An unknown name turns into id -1, which normally matches no sequence, so the duration comes
    // out as 0.
    CCBSequence* seq = getSequence(getSequenceId(sequenceName));
    return seq ? seq->getDuration() : 0.0f;
}

void CCBAnimationManager::setCompletedCallback(veved2d::Ref* target, CompletedHandler callback)
{
    _completedCallbackTarget = target;
    _completedCallback = callback;
}

void CCBAnimationManager::setKeyframeCallFunc(veved2d::CallFunc* callFunc, const std::string& callbackNamed)
{
    if (!callFunc)
        return;
    // The key must have the form actionForCallbackChannel builds, the target number, a colon and
    // the selector: target 1 with selector onHit is looked up as 1:onHit.
    _keyframeCallFuncs.insert(callbackNamed, callFunc);
}

veved2d::ActionInterval* CCBAnimationManager::actionForKeyframes(CCBKeyframe* keyframe0, CCBKeyframe* keyframe1,
                                                                 const std::string& propName, veved2d::Node* node)
{
    if (!keyframe1 || !node)
        return nullptr;
    // keyframe0 contributes its time alone; the start value is whatever the node has when the
    // action begins. Keyframes at 0.5 and 1.25 give 0.75, and without keyframe0 the duration is
    // the time of keyframe1.
    const float duration = keyframe1->getTime() - (keyframe0 ? keyframe0->getTime() : 0.0f);
    const Value& value = keyframe1->getValue();

    // A value of the wrong kind gives null here and in the branches below, and callers then add no
    // action for it.
    if (propName == "rotationX")
        return isScalar(value) ? CCBRotateXTo::create(duration, value.asFloat()) : nullptr;
    if (propName == "rotationY")
        return isScalar(value) ? CCBRotateYTo::create(duration, value.asFloat()) : nullptr;
    if (propName == "rotation")
        return isScalar(value) ? CCBRotateTo::create(duration, value.asFloat()) : nullptr;
    if (propName == "opacity")
        return isScalar(value) ? veved2d::FadeTo::create(duration, value.asByte()) : nullptr;
    if (propName == "color")
        return isColor(value) ? veved2d::TintTo::create(duration, colorOf(value)) : nullptr;
    if (propName == "visible") {
        if (!isScalar(value))
            return nullptr;
        veved2d::FiniteTimeAction* show = value.asBool() ? static_cast<veved2d::FiniteTimeAction*>(veved2d::Show::create())
                                                         : veved2d::Hide::create();
        // Visibility has no in-between states, so the action waits out the segment and switches at
        // the time of keyframe1.
        return veved2d::Sequence::createWithTwoActions(veved2d::DelayTime::create(duration), show);
    }
    if (propName == "displayFrame") {
        auto* frame = dynamic_cast<veved2d::SpriteFrame*>(keyframe1->getObject());
        // Like visibility, the frame changes at the end of the segment. If the object is no sprite
        // frame the action gets null, which changes nothing on the sprite but keeps the delay.
        return veved2d::Sequence::createWithTwoActions(veved2d::DelayTime::create(duration),
                                                       CCBSetSpriteFrame::create(frame));
    }
    if (propName == "position") {
        const Value& base = getBaseValue(node, propName);
        // The keyframe holds just x and y; how to read them comes from the third number of the
        // base value, so a node without a full base position gets no movement.
        if (!isNumbers(base, 3) || !isNumbers(value, 2))
            return nullptr;
        const int type = base.asValueVector()[2].asInt();
        const ValueVector& xy = value.asValueVector();
        const veved2d::Size& container = getContainerSize(node->getParent());
        return veved2d::MoveTo::create(
            duration, absolutePosition(veved2d::Vec2(xy[0].asFloat(), xy[1].asFloat()), type, container));
    }
    if (propName == "scale") {
        const Value& base = getBaseValue(node, propName);
        if (!isNumbers(base, 3) || !isNumbers(value, 2))
            return nullptr;
        const int type = base.asValueVector()[2].asInt();
        float x = value.asValueVector()[0].asFloat();
        float y = value.asValueVector()[1].asFloat();
        // Scales of this kind are stored independently of the resolution: a keyframe scale of 0.5
        // with a resolution scale of 2 ends at 1.0.
        if (type == static_cast<int>(CCBScaleKind::ResolutionScaled)) {
            x *= CCBReader::getResolutionScale();
            y *= CCBReader::getResolutionScale();
        }
        return veved2d::ScaleTo::create(duration, x, y);
    }
    if (propName == "skew") {
        if (!isNumbers(value, 2))
            return nullptr;
        return veved2d::SkewTo::create(duration, value.asValueVector()[0].asFloat(), value.asValueVector()[1].asFloat());
    }
    veved2d::log("CCBReader: Failed to create animation for property: %s", propName.c_str());
    return nullptr;
}

veved2d::ActionInterval* CCBAnimationManager::easedAction(veved2d::ActionInterval* action, int easingType,
                                                          float easingOpt)
{
    // Delay-and-switch sequences, made for visible and displayFrame, stay as they are, since an
    // ease would bend the delay and move the moment of the switch.
    if (!action || dynamic_cast<veved2d::Sequence*>(action))
        return action;
    switch (easingType) {
    case 0:
        return CCBEaseInstant::create(action);
    case 1:
        return action;
    case 2:
        // easingOpt matters for types 2 to 7; the bounce and back eases take no option.
        return veved2d::EaseIn::create(action, easingOpt);
    case 3:
        return veved2d::EaseOut::create(action, easingOpt);
    case 4:
        return veved2d::EaseInOut::create(action, easingOpt);
    case 5:
        return veved2d::EaseElasticIn::create(action, easingOpt);
    case 6:
        return veved2d::EaseElasticOut::create(action, easingOpt);
    case 7:
        return veved2d::EaseElasticInOut::create(action, easingOpt);
    case 8:
        return veved2d::EaseBounceIn::create(action);
    case 9:
        return veved2d::EaseBounceOut::create(action);
    case 10:
        return veved2d::EaseBounceInOut::create(action);
    case 11:
        return veved2d::EaseBackIn::create(action);
    case 12:
        return veved2d::EaseBackOut::create(action);
    case 13:
        return veved2d::EaseBackInOut::create(action);
    default:
        // The segment still plays, just without easing, so the timing of the rest of the track is
        // kept.
        veved2d::log("CCBReader: Unknown easing type %d", easingType);
        return action;
    }
}

// Sets a property at once, or moves it there over tweenDuration when that is positive. The value
// and obj are alternatives: displayFrame reads obj, the other properties read the value.
void CCBAnimationManager::applyPropertyValue(const std::string& propName, veved2d::Node* node, const Value& value,
                                             veved2d::Ref* obj, float tweenDuration)
{
    if (!node)
        return;
    if (tweenDuration > 0) {
        // Wrapped in a temporary keyframe so that actionForKeyframes can build the tween. With no
        // earlier keyframe its time is the full duration, so 0.3 gives a tween of 0.3.
        auto* keyframe = new CCBKeyframe();
        keyframe->autorelease();
        keyframe->setValue(value);
        keyframe->setObject(obj);
        keyframe->setTime(tweenDuration);
        keyframe->setEasingType(1);
        if (veved2d::ActionInterval* action = actionForKeyframes(nullptr, keyframe, propName, node))
            node->runAction(action);
        return;
    }

    if (propName == "position") {
        const Value& base = getBaseValue(node, propName);
        // Without a stored position type the numbers cannot be turned into a place, so the node
        // stays where it is.
        if (!isNumbers(base, 3) || !isNumbers(value, 2))
            return;
        const int type = base.asValueVector()[2].asInt();
        const ValueVector& xy = value.asValueVector();
        node->setPosition(absolutePosition(veved2d::Vec2(xy[0].asFloat(), xy[1].asFloat()), type,
                                           getContainerSize(node->getParent())));
    } else if (propName == "scale") {
        const Value& base = getBaseValue(node, propName);
        if (!isNumbers(base, 3) || !isNumbers(value, 2))
            return;
        const int type = base.asValueVector()[2].asInt();
        applyRelativeScale(node, value.asValueVector()[0].asFloat(), value.asValueVector()[1].asFloat(), type);
    } else if (propName == "skew") {
        if (!isNumbers(value, 2))
            return;
        node->setSkewX(value.asValueVector()[0].asFloat());
        node->setSkewY(value.asValueVector()[1].asFloat());
    } else if (propName == "rotation" || propName == "rotationX" || propName == "rotationY" || propName == "opacity"
               || propName == "visible") {
        if (!isScalar(value))
            return;
        if (propName == "rotation")
            node->setRotation(value.asFloat());
        else if (propName == "rotationX")
            node->setRotationSkewX(value.asFloat());
        else if (propName == "rotationY")
            node->setRotationSkewY(value.asFloat());
        else if (propName == "opacity")
            node->setOpacity(value.asByte());
        else
            node->setVisible(value.asBool());
    } else if (propName == "displayFrame") {
        auto* sprite = dynamic_cast<veved2d::Sprite*>(node);
        auto* frame = dynamic_cast<veved2d::SpriteFrame*>(obj);
        // The walk over base values passes a null object, so for displayFrame it changes nothing;
        // the frame arrives through the walk over objects.
        if (sprite && frame)
            sprite->setSpriteFrame(frame);
    } else if (propName == "color") {
        if (isColor(value))
            node->setColor(colorOf(value));
    } else {
        veved2d::log("unsupported property name is %s", propName.c_str());
    }
}

void CCBAnimationManager::applyFirstKeyframe(veved2d::Node* node, CCBSequenceProperty* seqProp, float tweenDuration)
{
    veved2d::Vector<CCBKeyframe*>& keyframes = seqProp->getKeyframes();
    const std::string name = seqProp->getName();
    if (keyframes.empty()) {
        // Taken by value, because applying the property goes back into the map this would
        // otherwise refer to.
        const Value base = getBaseValue(node, name);
        applyPropertyValue(name, node, base, getObject(node, name), tweenDuration);
    } else {
        CCBKeyframe* keyframe = keyframes.at(0);
        applyPropertyValue(name, node, keyframe->getValue(), keyframe->getObject(), tweenDuration);
    }
}

void CCBAnimationManager::runPropertyTrack(veved2d::Node* node, CCBSequenceProperty* seqProp, float tweenDuration)
{
    veved2d::Vector<CCBKeyframe*>& keyframes = seqProp->getKeyframes();
    // A single keyframe describes a constant, and applyFirstKeyframe has already put it in place.
    if (keyframes.size() < 2)
        return;
    veved2d::Vector<veved2d::FiniteTimeAction*> actions;
    // The tween into the first value runs during this wait. With a first keyframe at 0.5 and a
    // tween of 0.2 the first segment starts at 0.7.
    const float delay = keyframes.at(0)->getTime() + tweenDuration;
    if (delay > 0)
        actions.pushBack(veved2d::DelayTime::create(delay));
    for (ssize_t i = 0; i + 1 < keyframes.size(); ++i) {
        CCBKeyframe* k0 = keyframes.at(i);
        CCBKeyframe* k1 = keyframes.at(i + 1);
        if (veved2d::ActionInterval* action = actionForKeyframes(k0, k1, seqProp->getName(), node)) {
            // The easing belongs to the keyframe a segment starts from, so that of the last
            // keyframe is not used.
            if (veved2d::ActionInterval* eased = easedAction(action, k0->getEasingType(), k0->getEasingOption()))
                actions.pushBack(eased);
        }
    }
    if (actions.empty())
        return;
    if (veved2d::Sequence* seq = veved2d::Sequence::create(actions))
        node->runAction(seq);
}

veved2d::Sequence* CCBAnimationManager::actionForCallbackChannel(CCBSequenceProperty* channel)
{
    if (!channel)
        return nullptr;
    float lastKeyframeTime = 0.0f;
    veved2d::Vector<veved2d::FiniteTimeAction*> actions;
    for (CCBKeyframe* keyframe : channel->getKeyframes()) {
        // Turns absolute times into waits between neighbours: keyframes at 0.5, 0.5 and 2.0 give a
        // wait of 0.5, two calls in a row, then a wait of 1.5.
        const float timeSinceLastKeyframe = keyframe->getTime() - lastKeyframeTime;
        lastKeyframeTime = keyframe->getTime();
        if (timeSinceLastKeyframe > 0)
            actions.pushBack(veved2d::DelayTime::create(timeSinceLastKeyframe));

        const ValueVector& keyVal = keyframe->getValue().asValueVector();
        // The delay is already in the list at this point, so a keyframe skipped here or further
        // down does not shift the ones after it.
        if (keyVal.size() < 2)
            continue;
        const std::string selectorName = keyVal[0].asString();
        const int selectorTarget = keyVal[1].asInt();

        if (_scriptControlled) {
            const std::string callbackName = std::to_string(selectorTarget) + ":" + selectorName;
            // A clone goes into the sequence, so the registered action stays unused and can serve
            // further runs. Names with no registered action are passed over.
            if (veved2d::CallFunc* callback = _keyframeCallFuncs.at(callbackName))
                if (auto* copy = callback->clone())
                    actions.pushBack(copy);
            continue;
        }

        veved2d::Ref* target = nullptr;
        if (selectorTarget == static_cast<int>(CCBTargetKind::DocumentRoot))
            target = _rootNode;
        else if (selectorTarget == static_cast<int>(CCBTargetKind::Owner))
            target = _owner;
        // Other target numbers leave the target null, and such a keyframe makes no call.
        if (!target || selectorName.empty())
            continue;
        // The target resolves its own selectors; one that does not implement the resolver
        // interface cannot be called by name.
        auto* resolver = dynamic_cast<CCBSelectorResolver*>(target);
        if (!resolver)
            continue;
        SEL_CallFuncN selector = resolver->resolveCallFuncNSelector(target, selectorName.c_str());
        if (!selector)
            continue;
        target->retain();
        // Ties the reference taken above to the closure: its copies share one count, and the
        // target is released when the last of them is destroyed with the action.
        std::shared_ptr<veved2d::Ref> held(target, [](veved2d::Ref* r) { r->release(); });
        actions.pushBack(veved2d::CallFuncN::create([held, selector](veved2d::Node* sender) {
            (held.get()->*selector)(sender);
        }));
    }
    if (actions.empty())
        return nullptr;
    return veved2d::Sequence::create(actions);
}

veved2d::Sequence* CCBAnimationManager::actionForSoundChannel(CCBSequenceProperty* channel)
{
    if (!channel)
        return nullptr;
    float lastKeyframeTime = 0.0f;
    veved2d::Vector<veved2d::FiniteTimeAction*> actions;
    for (CCBKeyframe* keyframe : channel->getKeyframes()) {
        // The same conversion to relative waits as in the callback channel; here each keyframe
        // adds a sound action, named by the first item of its value.
        const float timeSinceLastKeyframe = keyframe->getTime() - lastKeyframeTime;
        lastKeyframeTime = keyframe->getTime();
        if (timeSinceLastKeyframe > 0)
            actions.pushBack(veved2d::DelayTime::create(timeSinceLastKeyframe));
        const ValueVector& keyVal = keyframe->getValue().asValueVector();
        const std::string soundFile = keyVal.empty() ? std::string() : keyVal[0].asString();
        actions.pushBack(CCBSoundEffect::create(soundFile));
    }
    if (actions.empty())
        return nullptr;
    return veved2d::Sequence::create(actions);
}

void CCBAnimationManager::runAnimationsForSequenceIdTweenDuration(int seqId, float tweenDuration)
{
    CCBSequence* seq = getSequence(seqId);
    // Checked before anything is stopped, so a request with an unknown id leaves the current
    // animation running.
    if (!_rootNode || !seq) {
        veved2d::log("CCBAnimationManager: cannot run sequence %d", seqId);
        return;
    }
    // Held while their actions change hands, so that none goes away (and
    // leaves the maps) during the walk.
    veved2d::Vector<veved2d::Node*> nodes;
    nodes.reserve(_nodeSequences.size() + 1);
    for (const auto& entry : _nodeSequences)
        nodes.pushBack(entry.first);
    veved2d::Node* root = _rootNode;
    // Stopping actions may drop the last other reference to the root, which is still needed to
    // start the new actions at the end.
    root->retain();
    // Cancels the pending completion of the previous sequence along with its callback and sound
    // actions, so an interrupted sequence does not report as finished.
    root->stopAllActions();

    for (veved2d::Node* node : nodes) {
        node->stopAllActions();
        // Looked up again after the actions were stopped, because the entry may have gone in the
        // meantime.
        auto entry = _nodeSequences.find(node);
        if (entry == _nodeSequences.end())
            continue;
        veved2d::Map<std::string, CCBSequenceProperty*> seqNodeProps;
        // A node with no tracks for this sequence keeps the empty set and simply returns to its
        // base values and objects below.
        auto tracks = entry->second.find(seqId);
        if (tracks != entry->second.end())
            seqNodeProps = tracks->second;
        // Collects the properties the sequence animates, so the resets below do not overwrite the
        // values set from their keyframes.
        std::set<std::string> seqNodePropNames;
        for (const auto& prop : seqNodeProps) {
            seqNodePropNames.insert(prop.first);
            // The first keyframe goes in before the track starts, as the track's actions move on
            // from the value they find on the node.
            applyFirstKeyframe(node, prop.second, tweenDuration);
            runPropertyTrack(node, prop.second, tweenDuration);
        }
        auto values = _baseValues.find(node);
        if (values != _baseValues.end()) {
            // Walks a copy, since applying a property can reach back into the base values of this
            // node.
            const auto copy = values->second;
            for (const auto& base : copy)
                if (!seqNodePropNames.count(base.first))
                    applyPropertyValue(base.first, node, base.second, nullptr, tweenDuration);
        }
        auto objects = _objects.find(node);
        if (objects != _objects.end()) {
            // The copied pairs hold plain pointers, so the objects are retained here until the
            // walk is over.
            veved2d::Vector<veved2d::Ref*> held;
            std::vector<std::pair<std::string, veved2d::Ref*>> copy;
            for (const auto& obj : objects->second) {
                copy.emplace_back(obj.first, obj.second);
                if (obj.second)
                    held.pushBack(obj.second);
            }
            for (const auto& obj : copy)
                if (!seqNodePropNames.count(obj.first))
                    applyPropertyValue(obj.first, node, Value(), obj.second, tweenDuration);
        }
    }

    // The root may outlive this manager: the completion holds it weakly.
    veved2d::WeakRef<CCBAnimationManager> self = this;
    auto* completion = veved2d::Sequence::createWithTwoActions(
        veved2d::DelayTime::create(seq->getDuration() + tweenDuration), veved2d::CallFunc::create([self]() {
            if (CCBAnimationManager* manager = self)
                manager->onSequenceCompleted();
        }));
    root->runAction(completion);

    // The callback and sound channels are timed from the start of the run; the tween time is not
    // added to them.
    if (CCBSequenceProperty* channel = seq->getCallbackChannel())
        if (veved2d::Sequence* action = actionForCallbackChannel(channel))
            root->runAction(action);
    if (CCBSequenceProperty* channel = seq->getSoundChannel())
        if (veved2d::Sequence* action = actionForSoundChannel(channel))
            root->runAction(action);

    // Set once the new actions are in place; onSequenceCompleted reads the name and the chained id
    // from it.
    _runningSequence = seq;
    root->release();
}

void CCBAnimationManager::runAnimationsForSequenceNamedTweenDuration(const char* name, float tweenDuration)
{
    // An unknown name becomes -1, which is logged there and starts nothing.
    runAnimationsForSequenceIdTweenDuration(getSequenceId(name), tweenDuration);
}

void CCBAnimationManager::runAnimationsForSequenceNamed(const char* name)
{
    // With no tween the first values are set at once instead of being moved to.
    runAnimationsForSequenceNamedTweenDuration(name, 0);
}

void CCBAnimationManager::onSequenceCompleted()
{
    // Nothing counts as running, so there is nothing to report or to chain.
    if (!_runningSequence)
        return;
    // The delegate or the callback may drop the last other reference.
    retain();
    // Name and chained id are read before _runningSequence is cleared; the name is a copy that
    // lasts through the calls below.
    const std::string runningSequenceName = _runningSequence->getName();
    const int nextSeqId = _runningSequence->getChainedSequenceId();
    // Cleared before the chained run, which sets it anew. If the chained id turns out to be
    // unknown, it stays null and playback ends.
    _runningSequence = nullptr;
    _lastCompletedSequenceName = runningSequenceName;
    // Starts the next sequence before anyone is told, so a delegate that asks for the running name
    // gets the chained sequence, while the argument names the finished one.
    if (nextSeqId != -1)
        runAnimationsForSequenceIdTweenDuration(nextSeqId, 0);
    if (_delegate)
        _delegate->animationSequenceCompleted(runningSequenceName.c_str());
    // Both parts are needed: the callback is a member function pointer and is called on the stored
    // target.
    if (_completedCallbackTarget && _completedCallback)
        (_completedCallbackTarget.get()->*_completedCallback)();
    release();
}

} // namespace vevedbuilder
