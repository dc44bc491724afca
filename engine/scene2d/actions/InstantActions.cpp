/*
 * Carries out one-time changes to a node, such as visibility, flipping, position or removal, and
 * calls user functions. Each update first passes through ActionInstant::update and then acts on
 * the target if there is one. The actions do not record the state they replace, so reverse gives a
 * fixed counterpart or an equal action, not an undo. CallFuncN reuses the update of CallFunc and
 * changes only execute.
 */
#include "engine/scene2d/actions/InstantActions.h"

#include "engine/base/Log.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/sprites/Sprite.h"

namespace veved2d {

namespace {

// For actions whose setup cannot fail. The result is autoreleased, so whoever wants to keep it
// must retain it.
template <class T>
T* autoreleasedInstant(T* action)
{
    action->autorelease();
    return action;
}

// The target as a sprite; null with one log line when it is another node.
Sprite* flipTargetSprite(Node* target, const char* action)
{
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (!sprite)
        log("%s::update error: target is not a Sprite", action);
    return sprite;
}

} // namespace

// Show, Hide, ToggleVisibility

Show* Show::create()
{
    return autoreleasedInstant(new Show());
}

void Show::update(float time)
{
    ActionInstant::update(time);
    if (_target)
        _target->setVisible(true);
}

// The counterpart is fixed: on a node that was visible before Show ran, the reverse still hides
// it.
ActionInstant* Show::reverse() const
{
    return Hide::create();
}

Show* Show::clone() const
{
    return create();
}

Hide* Hide::create()
{
    return autoreleasedInstant(new Hide());
}

void Hide::update(float time)
{
    ActionInstant::update(time);
    if (_target)
        _target->setVisible(false);
}

ActionInstant* Hide::reverse() const
{
    return Show::create();
}

Hide* Hide::clone() const
{
    return create();
}

ToggleVisibility* ToggleVisibility::create()
{
    return autoreleasedInstant(new ToggleVisibility());
}

void ToggleVisibility::update(float time)
{
    ActionInstant::update(time);
    if (_target)
        _target->setVisible(!_target->isVisible());
}

// A toggle is its own inverse: visible becomes hidden and then visible again.
ToggleVisibility* ToggleVisibility::reverse() const
{
    return create();
}

ToggleVisibility* ToggleVisibility::clone() const
{
    return create();
}

// RemoveSelf

RemoveSelf* RemoveSelf::create(bool isNeedCleanUp)
{
    return initAutoreleased(new RemoveSelf(), [&](RemoveSelf* a) { return a->init(isNeedCleanUp); });
}

bool RemoveSelf::init(bool isNeedCleanUp)
{
    _isNeedCleanUp = isNeedCleanUp;
    return true;
}

void RemoveSelf::update(float time)
{
    ActionInstant::update(time);
    // Removal comes last, so this update reads no member of the action once the target has left
    // its parent.
    if (_target)
        _target->removeFromParentAndCleanup(_isNeedCleanUp);
}

// A removed node is not added back. The reverse removes its target too, with the same cleanup
// setting.
RemoveSelf* RemoveSelf::reverse() const
{
    return create(_isNeedCleanUp);
}

RemoveSelf* RemoveSelf::clone() const
{
    return create(_isNeedCleanUp);
}

// FlipX, FlipY

FlipX* FlipX::create(bool x)
{
    return initAutoreleased(new FlipX(), [&](FlipX* a) { return a->initWithFlipX(x); });
}

bool FlipX::initWithFlipX(bool x)
{
    _flipX = x;
    return true;
}

void FlipX::update(float time)
{
    ActionInstant::update(time);
    // Checked before the cast, so that a missing target is not logged as a node of the wrong type.
    if (!_target)
        return;
    if (Sprite* sprite = flipTargetSprite(_target, "FlipX"))
        sprite->setFlippedX(_flipX);
}

// The flag is an absolute state, not a toggle. The reverse of create(true) sets false, even if the
// sprite was already flipped beforehand.
FlipX* FlipX::reverse() const
{
    return create(!_flipX);
}

FlipX* FlipX::clone() const
{
    return create(_flipX);
}

FlipY* FlipY::create(bool y)
{
    return initAutoreleased(new FlipY(), [&](FlipY* a) { return a->initWithFlipY(y); });
}

bool FlipY::initWithFlipY(bool y)
{
    _flipY = y;
    return true;
}

void FlipY::update(float time)
{
    ActionInstant::update(time);
    if (!_target)
        return;
    if (Sprite* sprite = flipTargetSprite(_target, "FlipY"))
        sprite->setFlippedY(_flipY);
}

FlipY* FlipY::reverse() const
{
    return create(!_flipY);
}

FlipY* FlipY::clone() const
{
    return create(_flipY);
}

// Place

Place* Place::create(const Vec2& pos)
{
    return initAutoreleased(new Place(), [&](Place* a) { return a->initWithPosition(pos); });
}

bool Place::initWithPosition(const Vec2& pos)
{
    _position = pos;
    return true;
}

void Place::update(float time)
{
    ActionInstant::update(time);
    if (_target)
        _target->setPosition(_position);
}

// The earlier position is not stored, so the reverse moves the node to the same place.
Place* Place::reverse() const
{
    return clone();
}

Place* Place::clone() const
{
    return create(_position);
}

// CallFunc, CallFuncN

CallFunc* CallFunc::create(const std::function<void()>& func)
{
    auto* action = new CallFunc();
    action->_function = func;
    return autoreleasedInstant(action);
}

CallFunc::~CallFunc()
{
    _selectorTarget.reset();
}

void CallFunc::update(float time)
{
    ActionInstant::update(time);
    // execute is virtual, so this one check for a target serves CallFuncN as well.
    if (_target)
        execute();
}

void CallFunc::execute()
{
    if (_function)
        _function();
}

void CallFunc::setTargetCallback(Ref* sel)
{
    _selectorTarget = sel;
}

// A function has no known opposite, so a reversed sequence makes the same call at its mirrored
// place.
CallFunc* CallFunc::reverse() const
{
    return clone();
}

CallFunc* CallFunc::clone() const
{
    CallFunc* copy = create(_function);
    // create takes only the function, so the object kept alive has to be handed over separately.
    // Both actions then hold the same object.
    copy->setTargetCallback(_selectorTarget.get());
    return copy;
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& func)
{
    auto* action = new CallFuncN();
    action->_functionN = func;
    return autoreleasedInstant(action);
}

void CallFuncN::execute()
{
    // Through update the node is never null. A direct call to execute passes on whatever _target
    // holds.
    if (_functionN)
        _functionN(_target);
}

CallFuncN* CallFuncN::reverse() const
{
    return clone();
}

// This override is needed because the inherited clone would build a plain CallFunc from _function,
// which create leaves empty here, and the node function would be lost.
CallFuncN* CallFuncN::clone() const
{
    CallFuncN* copy = create(_functionN);
    copy->setTargetCallback(_selectorTarget.get());
    return copy;
}

} // namespace veved2d
