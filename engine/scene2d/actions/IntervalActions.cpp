/*
 * Animates node properties as functions of a progress value t, where 0 stands for the start state
 * and 1 for the end. create builds an object and runs its initWithDuration, startWithTarget
 * captures the node's present state, and update computes the new state from that start and a total
 * change instead of adding small steps. MoveTo, JumpTo and BezierTo turn an absolute destination
 * into a relative one at start and inherit the update of their By class, while ScaleBy and SkewBy
 * replace the change worked out by their To class. In both cases the base startWithTarget has to
 * run first. clone rebuilds from the construction values, so a copy carries no running state.
 */
#include "engine/scene2d/actions/IntervalActions.h"

#include "engine/base/Log.h"
#include "engine/scene2d/nodes/Node.h"

#include <cmath>

namespace veved2d {

namespace {

// The difference wrapped once into -180..180.
float wrappedAngleDelta(float delta)
{
    // The two tests are strict, so a half turn of exactly 180 or -180 keeps its direction. A start
    // of 350 and a destination of 10 give -340, which becomes 20: forward through 360 instead of
    // almost a full turn back. One wrap is enough for differences of up to 540 either way.
    if (delta > 180.0f)
        delta -= 360.0f;
    if (delta < -180.0f)
        delta += 360.0f;
    return delta;
}

// The 3D rotation, or the two rotation skews.
Vec3 rotationOf(const Node* target, bool is3D)
{
    // The 2D case fills z with 0, so code that treats all three axes alike leaves it at 0.
    return is3D ? target->getRotation3D() : Vec3(target->getRotationSkewX(), target->getRotationSkewY(), 0.0f);
}

// A 2D rotation sets the plain rotation while both skews move alike.
void applyRotationStep(Node* target, bool is3D, const Vec3& start, const Vec3& delta, float t)
{
    // The equality tests are exact float comparisons. They hold when both axes were read as the
    // same value and were given the same change, as with the one-angle create overloads on an
    // evenly rotated node.
    if (is3D) {
        target->setRotation3D(start + delta * t);
    } else if (start.x == start.y && delta.x == delta.y) {
        target->setRotation(start.x + delta.x * t);
    } else {
        target->setRotationSkewX(start.x + delta.x * t);
        target->setRotationSkewY(start.y + delta.y * t);
    }
}

// Truncated toward zero, then the low 8 bits; values no int holds give 0.
std::uint8_t lowByteOf(float value)
{
    // The negated comparison also catches NaN, for which every ordered comparison is false. The
    // limit is 2 to the power 31, and converting a float outside the range of int would be
    // undefined behaviour, so this test must come before the cast.
    if (!(std::fabs(value) < 2147483648.0f))
        return 0;
    // Going through unsigned gives negative values a defined low byte: -56.5 becomes -56 and then
    // 200. Values above 255 wrap in the same way, so 300 gives 44. Nothing is clamped here.
    return static_cast<std::uint8_t>(static_cast<unsigned int>(static_cast<int>(value)) & 0xFFu);
}

// One coordinate of a cubic Bezier curve with a and d as end points and b and c as control points.
// The four weights add up to 1; at t = 0 only a counts, at t = 1 only d.
float cubicBezierAt(float a, float b, float c, float d, float t)
{
    const float u = 1.0f - t;
    return u * u * u * a + 3.0f * t * u * u * b + 3.0f * t * t * u * c + t * t * t * d;
}

} // namespace

// MoveBy, MoveTo

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition)
{
    // A z change of 0 keeps the node's depth out of the movement.
    return create(duration, Vec3(deltaPosition.x, deltaPosition.y, 0.0f));
}

MoveBy* MoveBy::create(float duration, const Vec3& deltaPosition)
{
    return initAutoreleased(new MoveBy(), [&](MoveBy* a) { return a->initWithDuration(duration, deltaPosition); });
}

bool MoveBy::initWithDuration(float duration, const Vec2& deltaPosition)
{
    return initWithDuration(duration, Vec3(deltaPosition.x, deltaPosition.y, 0.0f));
}

bool MoveBy::initWithDuration(float duration, const Vec3& deltaPosition)
{
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _positionDelta = deltaPosition;
    return true;
}

// Both positions start out equal, so the first update sees no outside movement unless something
// moves the node in between.
void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target)
        return;
    _previousPosition = _startPosition = target->getPosition3D();
}

// Keeps the path relative to a start that follows outside changes. With a start of 100 and a delta
// of 50, t = 0.5 sets 125. If other code then moves the node to 135, the next update shifts the
// start by 10 to 110, and t = 1 ends at 160 instead of 150.
void MoveBy::update(float t)
{
    if (!_target)
        return;
    _startPosition += _target->getPosition3D() - _previousPosition;
    const Vec3 next = _startPosition + _positionDelta * t;
    _target->setPosition3D(next);
    // Must hold exactly what this action last set, because the next update takes any difference
    // from it as movement by others.
    _previousPosition = next;
}

MoveBy* MoveBy::clone() const
{
    return create(_duration, _positionDelta);
}

// Undoes the displacement from wherever the node is when the reverse starts; it doesn't remember
// this action's start position.
MoveBy* MoveBy::reverse() const
{
    return create(_duration, -_positionDelta);
}

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    // Unlike the 2D MoveBy, this gives z an absolute destination of 0, so a node at another depth
    // is moved to z = 0 as well.
    return create(duration, Vec3(position.x, position.y, 0.0f));
}

MoveTo* MoveTo::create(float duration, const Vec3& position)
{
    return initAutoreleased(new MoveTo(), [&](MoveTo* a) { return a->initWithDuration(duration, position); });
}

bool MoveTo::initWithDuration(float duration, const Vec2& position)
{
    return initWithDuration(duration, Vec3(position.x, position.y, 0.0f));
}

// Calls the ActionInterval initializer directly, past MoveBy, because the delta can't be known
// before there is a target.
bool MoveTo::initWithDuration(float duration, const Vec3& position)
{
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _endPosition = position;
    return true;
}

// Turns the destination into a delta once the base has recorded the start; from then on
// MoveBy::update does the work. The delta is worked out anew on each start, so the same action can
// run again from another place. Outside movement during the run shifts the end point by the same
// amount.
void MoveTo::startWithTarget(Node* target)
{
    MoveBy::startWithTarget(target);
    if (!target)
        return;
    _positionDelta = _endPosition - target->getPosition3D();
}

MoveTo* MoveTo::clone() const
{
    return create(_duration, _endPosition);
}

// The way back depends on a start position that isn't known before the action runs, so there is no
// reverse. Callers have to handle the null, here and in the other To actions that return it.
MoveTo* MoveTo::reverse() const
{
    return nullptr;
}

// RotateTo, RotateBy

RotateTo* RotateTo::create(float duration, float dstAngle)
{
    // Equal angles for both axes let the update use the plain rotation when the node's own two
    // skews are equal too.
    return create(duration, dstAngle, dstAngle);
}

RotateTo* RotateTo::create(float duration, float dstAngleX, float dstAngleY)
{
    return initAutoreleased(new RotateTo(),
                            [&](RotateTo* a) { return a->initWithDuration(duration, dstAngleX, dstAngleY); });
}

RotateTo* RotateTo::create(float duration, const Vec3& dstAngle3D)
{
    return initAutoreleased(new RotateTo(), [&](RotateTo* a) { return a->initWithDuration(duration, dstAngle3D); });
}

bool RotateTo::initWithDuration(float duration, float dstAngleX, float dstAngleY)
{
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _dstAngle = Vec3(dstAngleX, dstAngleY, 0.0f);
    _is3D = false;
    return true;
}

bool RotateTo::initWithDuration(float duration, const Vec3& dstAngle3D)
{
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _dstAngle = dstAngle3D;
    _is3D = true;
    return true;
}

// Fixes the start and the shortest turn for each axis. A node at 370 with a destination of 350
// starts from 10; the difference of 340 wraps to -20, so the node ends at -10. That is the same
// orientation as 350, but not the same number, which matters to code that reads the rotation
// afterwards.
void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target)
        return;
    _startAngle = rotationOf(target, _is3D);
    // The pointer arrays let one loop handle x, y and z. In 2D mode the z entries are all 0 and
    // stay so.
    float* starts[] = {&_startAngle.x, &_startAngle.y, &_startAngle.z};
    const float dst[] = {_dstAngle.x, _dstAngle.y, _dstAngle.z};
    float* diffs[] = {&_diffAngle.x, &_diffAngle.y, &_diffAngle.z};
    for (int i = 0; i < 3; ++i) {
        *starts[i] = std::fmod(*starts[i], 360.0f);
        *diffs[i] = wrappedAngleDelta(dst[i] - *starts[i]);
    }
}

// Writes start plus change outright, so unlike with the position actions, a rotation set by other
// code during the run is overwritten.
void RotateTo::update(float t)
{
    if (_target)
        applyRotationStep(_target, _is3D, _startAngle, _diffAngle, t);
}

RotateTo* RotateTo::clone() const
{
    // The choice of overload carries the 2D or 3D mode over, since each initWithDuration sets
    // _is3D itself.
    return _is3D ? create(_duration, _dstAngle) : create(_duration, _dstAngle.x, _dstAngle.y);
}

RotateTo* RotateTo::reverse() const
{
    return nullptr;
}

RotateBy* RotateBy::create(float duration, float deltaAngle)
{
    return create(duration, deltaAngle, deltaAngle);
}

RotateBy* RotateBy::create(float duration, float deltaAngleX, float deltaAngleY)
{
    return initAutoreleased(new RotateBy(),
                            [&](RotateBy* a) { return a->initWithDuration(duration, deltaAngleX, deltaAngleY); });
}

RotateBy* RotateBy::create(float duration, const Vec3& deltaAngle3D)
{
    return initAutoreleased(new RotateBy(), [&](RotateBy* a) { return a->initWithDuration(duration, deltaAngle3D); });
}

bool RotateBy::initWithDuration(float duration, float deltaAngleX, float deltaAngleY)
{
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _deltaAngle = Vec3(deltaAngleX, deltaAngleY, 0.0f);
    _is3D = false;
    return true;
}

bool RotateBy::initWithDuration(float duration, const Vec3& deltaAngle3D)
{
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _deltaAngle = deltaAngle3D;
    _is3D = true;
    return true;
}

// The start angle is neither reduced nor wrapped, so a delta of 720 really makes two full turns.
// Reading the rotation needs _is3D, which was settled at initialization.
void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target)
        return;
    _startAngle = rotationOf(target, _is3D);
}

void RotateBy::update(float t)
{
    if (_target)
        applyRotationStep(_target, _is3D, _startAngle, _deltaAngle, t);
}

RotateBy* RotateBy::clone() const
{
    return _is3D ? create(_duration, _deltaAngle) : create(_duration, _deltaAngle.x, _deltaAngle.y);
}

RotateBy* RotateBy::reverse() const
{
    // Negates the change in the same mode; the 2D form drops only a z that is 0 anyway.
    return _is3D ? create(_duration, -_deltaAngle) : create(_duration, -_deltaAngle.x, -_deltaAngle.y);
}

// ScaleTo, ScaleBy

ScaleTo* ScaleTo::create(float duration, float s)
{
    return create(duration, s, s, s);
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy)
{
    // With two factors the z scale is still animated, towards 1.
    return create(duration, sx, sy, 1.0f);
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy, float sz)
{
    return initAutoreleased(new ScaleTo(), [&](ScaleTo* a) { return a->initWithDuration(duration, sx, sy, sz); });
}

bool ScaleTo::initWithDuration(float duration, float sx, float sy, float sz)
{
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _endScale = Vec3(sx, sy, sz);
    return true;
}

// The change is measured from the node's scale at this moment, so a restart from another scale
// still arrives at _endScale.
void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target)
        return;
    _startScale = Vec3(target->getScaleX(), target->getScaleY(), target->getScaleZ());
    _deltaScale = _endScale - _startScale;
}

void ScaleTo::update(float t)
{
    if (!_target)
        return;
    _target->setScaleX(_startScale.x + _deltaScale.x * t);
    _target->setScaleY(_startScale.y + _deltaScale.y * t);
    _target->setScaleZ(_startScale.z + _deltaScale.z * t);
}

ScaleTo* ScaleTo::clone() const
{
    return create(_duration, _endScale.x, _endScale.y, _endScale.z);
}

ScaleTo* ScaleTo::reverse() const
{
    return nullptr;
}

ScaleBy* ScaleBy::create(float duration, float s)
{
    return create(duration, s, s, s);
}

ScaleBy* ScaleBy::create(float duration, float sx, float sy)
{
    // A z factor of 1 gives a z change of 0, so depth scale keeps its start value.
    return create(duration, sx, sy, 1.0f);
}

ScaleBy* ScaleBy::create(float duration, float sx, float sy, float sz)
{
    return initAutoreleased(new ScaleBy(), [&](ScaleBy* a) { return a->initWithDuration(duration, sx, sy, sz); });
}

// The base has just computed the change as if _endScale were a destination; it is overwritten here
// because ScaleBy keeps factors there. A start of 2 with a factor of 3 gives a change of 2 * 3 - 2
// = 4 and an end of 6. Running the base afterwards would bring back the wrong change.
void ScaleBy::startWithTarget(Node* target)
{
    ScaleTo::startWithTarget(target);
    _deltaScale = Vec3(_startScale.x * _endScale.x - _startScale.x, _startScale.y * _endScale.y - _startScale.y,
                       _startScale.z * _endScale.z - _startScale.z);
}

ScaleBy* ScaleBy::clone() const
{
    return create(_duration, _endScale.x, _endScale.y, _endScale.z);
}

// Nonzero factors are undone by their reciprocals, not by negation: a factor of 4 is reversed by
// 0.25.
ScaleBy* ScaleBy::reverse() const
{
    return create(_duration, 1.0f / _endScale.x, 1.0f / _endScale.y, 1.0f / _endScale.z);
}

// SkewTo, SkewBy

SkewTo* SkewTo::create(float duration, float sx, float sy)
{
    return initAutoreleased(new SkewTo(), [&](SkewTo* a) { return a->initWithDuration(duration, sx, sy); });
}

bool SkewTo::initWithDuration(float duration, float sx, float sy)
{
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _endSkewX = sx;
    _endSkewY = sy;
    return true;
}

// The two axes are reduced by different periods before the wrap. For x, a start of 190 becomes 10,
// and a destination of 30 then needs a change of 20. For y, a start of 350 stays, and a
// destination of 10 gives -340, wrapped to 20, so y ends at 370.
void SkewTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target)
        return;
    _startSkewX = std::fmod(target->getSkewX(), 180.0f);
    _deltaX = wrappedAngleDelta(_endSkewX - _startSkewX);
    _startSkewY = std::fmod(target->getSkewY(), 360.0f);
    _deltaY = wrappedAngleDelta(_endSkewY - _startSkewY);
}

void SkewTo::update(float t)
{
    if (!_target)
        return;
    _target->setSkewX(_startSkewX + _deltaX * t);
    _target->setSkewY(_startSkewY + _deltaY * t);
}

SkewTo* SkewTo::clone() const
{
    return create(_duration, _endSkewX, _endSkewY);
}

SkewTo* SkewTo::reverse() const
{
    return nullptr;
}

SkewBy* SkewBy::create(float duration, float deltaSkewX, float deltaSkewY)
{
    return initAutoreleased(new SkewBy(),
                            [&](SkewBy* a) { return a->initWithDuration(duration, deltaSkewX, deltaSkewY); });
}

// The base initializer stores the deltas as end skews, but those fields are overwritten at start.
// The copies in _skewX and _skewY stay unchanged, and clone and reverse depend on them.
bool SkewBy::initWithDuration(float duration, float deltaSkewX, float deltaSkewY)
{
    if (!SkewTo::initWithDuration(duration, deltaSkewX, deltaSkewY))
        return false;
    _skewX = deltaSkewX;
    _skewY = deltaSkewY;
    return true;
}

// The base supplies the reduced start skews; its wrapped changes are then replaced by the plain
// deltas. A delta of 200 therefore turns by 200 and is not shortened to -160. The inherited update
// reads only the start and the change.
void SkewBy::startWithTarget(Node* target)
{
    SkewTo::startWithTarget(target);
    _deltaX = _skewX;
    _deltaY = _skewY;
    _endSkewX = _startSkewX + _deltaX;
    _endSkewY = _startSkewY + _deltaY;
}

SkewBy* SkewBy::clone() const
{
    return create(_duration, _skewX, _skewY);
}

SkewBy* SkewBy::reverse() const
{
    return create(_duration, -_skewX, -_skewY);
}

// JumpBy, JumpTo

JumpBy* JumpBy::create(float duration, const Vec2& position, float height, int jumps)
{
    return initAutoreleased(new JumpBy(),
                            [&](JumpBy* a) { return a->initWithDuration(duration, position, height, jumps); });
}

bool JumpBy::initWithDuration(float duration, const Vec2& position, float height, int jumps)
{
    // Rejected before any field is set; create then returns null. Zero is accepted and gives a
    // straight move without hops.
    if (jumps < 0) {
        log("JumpBy::initWithDuration error: Number of jumps must be >= 0");
        return false;
    }
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _delta = position;
    _height = height;
    _jumps = jumps;
    return true;
}

void JumpBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target)
        return;
    _previousPosition = _startPosition = target->getPosition();
}

// frac is the progress inside the current hop, and 4 * frac * (1 - frac) is a parabola that is 0
// at both ends and 1 in the middle. With 2 jumps, a height of 40 and t = 0.25, frac is 0.5 and the
// hop adds 40 to y. At t = 1 frac is 0, so the node lands exactly on the delta.
void JumpBy::update(float t)
{
    if (!_target)
        return;
    const float frac = std::fmod(static_cast<float>(_jumps) * t, 1.0f);
    const float y = _height * 4.0f * frac * (1.0f - frac) + _delta.y * t;
    const float x = _delta.x * t;
    // Outside movement since the last update is moved into the start, as in MoveBy::update. This
    // must read the node before the new position is set.
    _startPosition += _target->getPosition() - _previousPosition;
    const Vec2 next = _startPosition + Vec2(x, y);
    _target->setPosition(next);
    _previousPosition = next;
}

JumpBy* JumpBy::clone() const
{
    return create(_duration, _delta, _height, _jumps);
}

// Only the displacement is negated. The height keeps its sign, so the hops bend the same way on
// the way back.
JumpBy* JumpBy::reverse() const
{
    return create(_duration, -_delta, _height, _jumps);
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps)
{
    return initAutoreleased(new JumpTo(),
                            [&](JumpTo* a) { return a->initWithDuration(duration, position, height, jumps); });
}

// Repeats the check on jumps because it goes past JumpBy's initializer, which would store the
// position as a delta.
bool JumpTo::initWithDuration(float duration, const Vec2& position, float height, int jumps)
{
    if (jumps < 0) {
        log("JumpTo::initWithDuration error:Number of jumps must be >= 0");
        return false;
    }
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _endPosition = position;
    _height = height;
    _jumps = jumps;
    return true;
}

// Needs the _startPosition that the base has just read. _endPosition itself stays untouched, so
// clone and later starts still see the absolute destination.
void JumpTo::startWithTarget(Node* target)
{
    JumpBy::startWithTarget(target);
    _delta = _endPosition - _startPosition;
}

JumpTo* JumpTo::clone() const
{
    return create(_duration, _endPosition, _height, _jumps);
}

JumpTo* JumpTo::reverse() const
{
    return nullptr;
}

// BezierBy, BezierTo

BezierBy* BezierBy::create(float duration, const BezierConfig& config)
{
    return initAutoreleased(new BezierBy(), [&](BezierBy* a) { return a->initWithDuration(duration, config); });
}

bool BezierBy::initWithDuration(float duration, const BezierConfig& config)
{
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _config = config;
    return true;
}

void BezierBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target)
        return;
    _previousPosition = _startPosition = target->getPosition();
}

// The curve's first point is 0 because all points are offsets from the start position. The offset
// is then added to a start that follows outside movement.
void BezierBy::update(float t)
{
    if (!_target)
        return;
    const float x = cubicBezierAt(0.0f, _config.controlPoint1.x, _config.controlPoint2.x, _config.endPosition.x, t);
    const float y = cubicBezierAt(0.0f, _config.controlPoint1.y, _config.controlPoint2.y, _config.endPosition.y, t);
    _startPosition += _target->getPosition() - _previousPosition;
    const Vec2 next = _startPosition + Vec2(x, y);
    _target->setPosition(next);
    _previousPosition = next;
}

BezierBy* BezierBy::clone() const
{
    return create(_duration, _config);
}

// Traces the same curve backwards. The old end becomes the origin, so each point is shifted by it,
// and the control points swap places. With an end of (100, 0) and control points (20, 50) and (80,
// 50), the reverse ends at (-100, 0) with control points (-20, 50) and (-80, 50).
BezierBy* BezierBy::reverse() const
{
    BezierConfig back;
    back.endPosition = -_config.endPosition;
    back.controlPoint1 = _config.controlPoint2 - _config.endPosition;
    back.controlPoint2 = _config.controlPoint1 - _config.endPosition;
    return create(_duration, back);
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config)
{
    return initAutoreleased(new BezierTo(), [&](BezierTo* a) { return a->initWithDuration(duration, config); });
}

bool BezierTo::initWithDuration(float duration, const BezierConfig& config)
{
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _toConfig = config;
    return true;
}

// Rebuilds the relative curve in _config from the absolute one on each start. _toConfig must stay
// absolute, since subtracting the start from it in place would shift the curve again on a restart
// and give clone the wrong points.
void BezierTo::startWithTarget(Node* target)
{
    BezierBy::startWithTarget(target);
    _config.endPosition = _toConfig.endPosition - _startPosition;
    _config.controlPoint1 = _toConfig.controlPoint1 - _startPosition;
    _config.controlPoint2 = _toConfig.controlPoint2 - _startPosition;
}

BezierTo* BezierTo::clone() const
{
    return create(_duration, _toConfig);
}

BezierTo* BezierTo::reverse() const
{
    return nullptr;
}

// ResizeTo, ResizeBy

ResizeTo* ResizeTo::create(float duration, const Size& finalSize)
{
    return initAutoreleased(new ResizeTo(), [&](ResizeTo* a) { return a->initWithDuration(duration, finalSize); });
}

bool ResizeTo::initWithDuration(float duration, const Size& finalSize)
{
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _finalSize = finalSize;
    return true;
}

// Size and change are taken together here; update then sets the size outright from them.
void ResizeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target)
        return;
    _initialSize = target->getContentSize();
    _sizeDelta = _finalSize - _initialSize;
}

void ResizeTo::update(float t)
{
    if (_target)
        _target->setContentSize(_initialSize + _sizeDelta * t);
}

ResizeTo* ResizeTo::clone() const
{
    return create(_duration, _finalSize);
}

ResizeTo* ResizeTo::reverse() const
{
    return nullptr;
}

ResizeBy* ResizeBy::create(float duration, const Size& deltaSize)
{
    return initAutoreleased(new ResizeBy(), [&](ResizeBy* a) { return a->initWithDuration(duration, deltaSize); });
}

bool ResizeBy::initWithDuration(float duration, const Size& deltaSize)
{
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _sizeDelta = deltaSize;
    return true;
}

// The delta was fixed at initialization, so only the start size is read. A size set by other code
// during the run is overwritten by the next update.
void ResizeBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target)
        return;
    _previousSize = _startSize = target->getContentSize();
}

void ResizeBy::update(float t)
{
    if (_target)
        _target->setContentSize(_startSize + _sizeDelta * t);
}

ResizeBy* ResizeBy::clone() const
{
    return create(_duration, _sizeDelta);
}

ResizeBy* ResizeBy::reverse() const
{
    return create(_duration, Size(-_sizeDelta.width, -_sizeDelta.height));
}

// Blink

Blink* Blink::create(float duration, int blinks)
{
    return initAutoreleased(new Blink(), [&](Blink* a) { return a->initWithDuration(duration, blinks); });
}

bool Blink::initWithDuration(float duration, int blinks)
{
    if (blinks < 0) {
        log("Blink::initWithDuration error:blinks should be >= 0");
        return false;
    }
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _times = blinks;
    return true;
}

// Remembers the visibility so that stop can bring it back, whatever phase the blinking is in.
void Blink::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target)
        return;
    _originalState = target->isVisible();
}

// Divides the progress into equal slices, one for each blink. With 2 blinks a slice is 0.5: the
// node is hidden up to and including t = 0.25, shown after that until 0.5, and then the pattern
// repeats.
void Blink::update(float t)
{
    // A finished action leaves the visibility alone. With 2 blinks, t = 1 would give a remainder
    // of 0 and hide the node once more.
    if (!_target || isDone())
        return;
    // With 0 blinks the slice is infinite and the node stays hidden.
    const float slice = 1.0f / static_cast<float>(_times);
    const float m = std::fmod(t, slice);
    _target->setVisible(m > slice / 2.0f);
}

// The restore needs _target, so it comes before the base class stops the action.
void Blink::stop()
{
    if (_target)
        _target->setVisible(_originalState);
    ActionInterval::stop();
}

Blink* Blink::clone() const
{
    return create(_duration, _times);
}

// Blinking has no direction, so the reverse is simply an equal copy.
Blink* Blink::reverse() const
{
    return create(_duration, _times);
}

// FadeTo, FadeIn, FadeOut

FadeTo* FadeTo::create(float duration, std::uint8_t opacity)
{
    return initAutoreleased(new FadeTo(), [&](FadeTo* a) { return a->initWithDuration(duration, opacity); });
}

bool FadeTo::initWithDuration(float duration, std::uint8_t opacity)
{
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _toOpacity = opacity;
    return true;
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target)
        _fromOpacity = target->getOpacity();
}

// The 8-bit operands are promoted to int, so the difference may be negative: from 200 to 100 at t
// = 0.5 gives 150. A t beyond 1 isn't clamped: from 0 to 255 at 1.1 gives about 280, which wraps
// to 24.
void FadeTo::update(float t)
{
    if (_target)
        _target->setOpacity(lowByteOf(_fromOpacity + (_toOpacity - _fromOpacity) * t));
}

FadeTo* FadeTo::clone() const
{
    return create(_duration, _toOpacity);
}

FadeTo* FadeTo::reverse() const
{
    return nullptr;
}

FadeIn* FadeIn::create(float duration)
{
    return initAutoreleased(new FadeIn(), [&](FadeIn* a) { return a->initWithDuration(duration, 255); });
}

FadeIn::~FadeIn()
{
    _reverseAction.reset();
}

void FadeIn::setReverseAction(FadeTo* ac)
{
    _reverseAction = ac;
}

// The destination is chosen at start, not when reverse is called, because the linked fade may not
// have run by then. Its _fromOpacity is filled in by its own startWithTarget, so that fade has to
// start first. A FadeOut that began at 180 is thus reversed by a fade back to 180. Reading the
// field through a FadeTo pointer relies on the friend declarations in FadeTo.
void FadeIn::startWithTarget(Node* target)
{
    _toOpacity = _reverseAction ? _reverseAction->_fromOpacity : 255;
    FadeTo::startWithTarget(target);
}

// The copy has no reverse action, so it fades to 255.
FadeIn* FadeIn::clone() const
{
    return create(_duration);
}

FadeTo* FadeIn::reverse() const
{
    FadeOut* out = FadeOut::create(_duration);
    // The link points to this very object, not to a clone, since only the instance that ran knows
    // its start opacity. The cast is needed because reverse is const while the link takes a
    // non-const pointer.
    if (out)
        out->setReverseAction(const_cast<FadeIn*>(this));
    return out;
}

FadeOut* FadeOut::create(float duration)
{
    return initAutoreleased(new FadeOut(), [&](FadeOut* a) { return a->initWithDuration(duration, 0); });
}

FadeOut::~FadeOut()
{
    _reverseAction.reset();
}

void FadeOut::setReverseAction(FadeTo* ac)
{
    _reverseAction = ac;
}

// Mirrors FadeIn::startWithTarget: as the reverse of a FadeIn that began at 60, it fades to 60
// instead of 0.
void FadeOut::startWithTarget(Node* target)
{
    _toOpacity = _reverseAction ? _reverseAction->_fromOpacity : 0;
    FadeTo::startWithTarget(target);
}

FadeOut* FadeOut::clone() const
{
    return create(_duration);
}

FadeTo* FadeOut::reverse() const
{
    FadeIn* in = FadeIn::create(_duration);
    if (in)
        in->setReverseAction(const_cast<FadeOut*>(this));
    return in;
}

// TintTo, TintBy

TintTo* TintTo::create(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return initAutoreleased(new TintTo(),
                            [&](TintTo* a) { return a->initWithDuration(duration, red, green, blue); });
}

TintTo* TintTo::create(float duration, const Color3B& color)
{
    return create(duration, color.r, color.g, color.b);
}

bool TintTo::initWithDuration(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _to = Color3B(red, green, blue);
    return true;
}

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target)
        _from = target->getColor();
}

// Each channel is interpolated in int and float before the cut to 8 bits, so a channel may fall
// while another rises.
void TintTo::update(float t)
{
    if (!_target)
        return;
    _target->setColor(Color3B(lowByteOf(_from.r + (_to.r - _from.r) * t), lowByteOf(_from.g + (_to.g - _from.g) * t),
                              lowByteOf(_from.b + (_to.b - _from.b) * t)));
}

TintTo* TintTo::clone() const
{
    return create(_duration, _to);
}

TintTo* TintTo::reverse() const
{
    return nullptr;
}

TintBy* TintBy::create(float duration, std::int16_t deltaRed, std::int16_t deltaGreen, std::int16_t deltaBlue)
{
    return initAutoreleased(new TintBy(), [&](TintBy* a) {
        return a->initWithDuration(duration, deltaRed, deltaGreen, deltaBlue);
    });
}

// The deltas are signed 16-bit values, so a channel can be lowered, and the full range from -255
// to 255 fits.
bool TintBy::initWithDuration(float duration, std::int16_t deltaRed, std::int16_t deltaGreen, std::int16_t deltaBlue)
{
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _deltaR = deltaRed;
    _deltaG = deltaGreen;
    _deltaB = deltaBlue;
    return true;
}

void TintBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target)
        return;
    // The channels are copied into wider fields, so the start colour stays fixed while update
    // changes the node's colour.
    const Color3B& color = target->getColor();
    _fromR = color.r;
    _fromG = color.g;
    _fromB = color.b;
}

// Sums outside 0..255 wrap instead of stopping at the limit: a channel of 200 with a delta of 100
// reaches 300 at t = 1, which is stored as 44.
void TintBy::update(float t)
{
    if (!_target)
        return;
    _target->setColor(Color3B(lowByteOf(_fromR + _deltaR * t), lowByteOf(_fromG + _deltaG * t),
                              lowByteOf(_fromB + _deltaB * t)));
}

TintBy* TintBy::clone() const
{
    return create(_duration, _deltaR, _deltaG, _deltaB);
}

TintBy* TintBy::reverse() const
{
    // Unary minus promotes to int, hence the casts back to 16 bits.
    return create(_duration, static_cast<std::int16_t>(-_deltaR), static_cast<std::int16_t>(-_deltaG),
                  static_cast<std::int16_t>(-_deltaB));
}

// ActionFloat

ActionFloat* ActionFloat::create(float duration, float from, float to, ActionFloatCallback callback)
{
    // The callback is a by-value parameter captured by reference, so it can be moved on into the
    // action without a further copy.
    return initAutoreleased(new ActionFloat(), [&](ActionFloat* a) {
        return a->initWithDuration(duration, from, to, std::move(callback));
    });
}

bool ActionFloat::initWithDuration(float duration, float from, float to, ActionFloatCallback callback)
{
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _from = from;
    _to = to;
    _callback = std::move(callback);
    return true;
}

// The range comes from the action's own values, not from the node, so no target check is needed.
void ActionFloat::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _delta = _to - _from;
}

// The parameter is the progress, while _delta is the whole range. Counting back from _to makes the
// last value at progress 1 exactly _to, without rounding error. From 10 to 30 at 0.25 it reports
// 30 - 20 * 0.75 = 15. A target is required even though the callback isn't given it.
void ActionFloat::update(float delta)
{
    if (_target && _callback)
        _callback(_to - _delta * (1.0f - delta));
}

ActionFloat* ActionFloat::clone() const
{
    return create(_duration, _from, _to, _callback);
}

// Swaps the two ends and passes on a copy of the callback, so this action keeps its own.
ActionFloat* ActionFloat::reverse() const
{
    return create(_duration, _to, _from, _callback);
}

} // namespace veved2d
