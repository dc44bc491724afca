#pragma once

#include "engine/base/Retained.h"
#include "engine/base/math/Color.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"
#include "engine/scene2d/actions/Action.h"

#include <cstdint>
#include <functional>

namespace veved2d {

// Interval actions that change a node's position, rotation, scale, skew,
// content size, visibility, opacity or colour, or report a value. Each reads
// its start values from the target when started; update does nothing
// without a target. Position actions stack: every update first adds to the
// start whatever moved the node since the previous update.

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& deltaPosition);
    static MoveBy* create(float duration, const Vec3& deltaPosition);
    bool initWithDuration(float duration, const Vec2& deltaPosition);
    bool initWithDuration(float duration, const Vec3& deltaPosition);

    void startWithTarget(Node* target) override;
    void update(float time) override;

    MoveBy* clone() const override;
    MoveBy* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    MoveBy() = default;

    Vec3 _positionDelta;
    Vec3 _startPosition;
    Vec3 _previousPosition;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    static MoveTo* create(float duration, const Vec3& position);
    bool initWithDuration(float duration, const Vec2& position);
    bool initWithDuration(float duration, const Vec3& position);

    void startWithTarget(Node* target) override;

    MoveTo* clone() const override;
    MoveTo* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    MoveTo() = default;

    Vec3 _endPosition;
};

// Turns to an angle by the shorter way: start angles are reduced modulo 360
// (sign kept) and the difference wrapped into -180..180.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float dstAngle);
    static RotateTo* create(float duration, float dstAngleX, float dstAngleY);
    static RotateTo* create(float duration, const Vec3& dstAngle3D);
    bool initWithDuration(float duration, float dstAngleX, float dstAngleY);
    bool initWithDuration(float duration, const Vec3& dstAngle3D);

    void startWithTarget(Node* target) override;
    void update(float time) override;

    RotateTo* clone() const override;
    RotateTo* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    RotateTo() = default;

    bool _is3D = false;
    Vec3 _dstAngle;
    Vec3 _startAngle;
    Vec3 _diffAngle;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    static RotateBy* create(float duration, float deltaAngleX, float deltaAngleY);
    static RotateBy* create(float duration, const Vec3& deltaAngle3D);
    bool initWithDuration(float duration, float deltaAngleX, float deltaAngleY);
    bool initWithDuration(float duration, const Vec3& deltaAngle3D);

    void startWithTarget(Node* target) override;
    void update(float time) override;

    RotateBy* clone() const override;
    RotateBy* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    RotateBy() = default;

    bool _is3D = false;
    Vec3 _deltaAngle;
    Vec3 _startAngle;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);
    static ScaleTo* create(float duration, float sx, float sy, float sz);
    bool initWithDuration(float duration, float sx, float sy, float sz);

    void startWithTarget(Node* target) override;
    void update(float time) override;

    ScaleTo* clone() const override;
    ScaleTo* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    ScaleTo() = default;

    Vec3 _startScale{1.0f, 1.0f, 1.0f};
    Vec3 _endScale{1.0f, 1.0f, 1.0f};
    Vec3 _deltaScale;
};

// The end scale holds the factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float s);
    static ScaleBy* create(float duration, float sx, float sy);
    static ScaleBy* create(float duration, float sx, float sy, float sz);

    void startWithTarget(Node* target) override;

    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    ScaleBy() = default;
};

// The start skew x is reduced modulo 180, the start skew y modulo 360.
class SkewTo : public ActionInterval {
public:
    static SkewTo* create(float duration, float sx, float sy);
    bool initWithDuration(float duration, float sx, float sy);

    void startWithTarget(Node* target) override;
    void update(float time) override;

    SkewTo* clone() const override;
    SkewTo* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    SkewTo() = default;

    float _skewX = 0.0f; // relative skew, used by SkewBy
    float _skewY = 0.0f;
    float _startSkewX = 0.0f;
    float _startSkewY = 0.0f;
    float _endSkewX = 0.0f;
    float _endSkewY = 0.0f;
    float _deltaX = 0.0f;
    float _deltaY = 0.0f;
};

class SkewBy : public SkewTo {
public:
    static SkewBy* create(float duration, float deltaSkewX, float deltaSkewY);
    bool initWithDuration(float duration, float deltaSkewX, float deltaSkewY);

    void startWithTarget(Node* target) override;

    SkewBy* clone() const override;
    SkewBy* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    SkewBy() = default;
};

// Moves by a delta along parabolic hops.
class JumpBy : public ActionInterval {
public:
    // Null, with a log line, for jumps < 0.
    static JumpBy* create(float duration, const Vec2& position, float height, int jumps);
    bool initWithDuration(float duration, const Vec2& position, float height, int jumps);

    void startWithTarget(Node* target) override;
    void update(float time) override;

    JumpBy* clone() const override;
    JumpBy* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    JumpBy() = default;

    Vec2 _startPosition;
    Vec2 _delta;
    float _height = 0.0f;
    int _jumps = 0;
    Vec2 _previousPosition;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    bool initWithDuration(float duration, const Vec2& position, float height, int jumps);

    void startWithTarget(Node* target) override;

    JumpTo* clone() const override;
    JumpTo* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    JumpTo() = default;

    Vec2 _endPosition;
};

// A cubic curve from the start through two control points to the end.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint1;
    Vec2 controlPoint2;
};

// The curve is relative to the start position.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    bool initWithDuration(float duration, const BezierConfig& config);

    void startWithTarget(Node* target) override;
    void update(float time) override;

    BezierBy* clone() const override;
    BezierBy* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    BezierBy() = default;

    BezierConfig _config;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

// The curve is absolute.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    bool initWithDuration(float duration, const BezierConfig& config);

    void startWithTarget(Node* target) override;

    BezierTo* clone() const override;
    BezierTo* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    BezierTo() = default;

    BezierConfig _toConfig;
};

class ResizeTo : public ActionInterval {
public:
    static ResizeTo* create(float duration, const Size& finalSize);
    bool initWithDuration(float duration, const Size& finalSize);

    void startWithTarget(Node* target) override;
    void update(float time) override;

    ResizeTo* clone() const override;
    ResizeTo* reverse() const override;

protected:
    ResizeTo() = default;

    Size _initialSize;
    Size _finalSize;
    Size _sizeDelta;
};

// Not stacking.
class ResizeBy : public ActionInterval {
public:
    static ResizeBy* create(float duration, const Size& deltaSize);
    bool initWithDuration(float duration, const Size& deltaSize);

    void startWithTarget(Node* target) override;
    void update(float time) override;

    ResizeBy* clone() const override;
    ResizeBy* reverse() const override;

protected:
    ResizeBy() = default;

    Size _sizeDelta;
    Size _startSize;
    Size _previousSize;
};

// Hidden in the first half of each of its slices, shown in the second; the
// visibility at start comes back when it stops.
class Blink : public ActionInterval {
public:
    // Null, with a log line, for blinks < 0.
    static Blink* create(float duration, int blinks);
    bool initWithDuration(float duration, int blinks);

    void startWithTarget(Node* target) override;
    void update(float time) override;
    void stop() override;

    Blink* clone() const override;
    Blink* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    Blink() = default;

    int _times = 0;
    bool _originalState = false;
};

// Opacity and colour values are truncated toward zero and cut to 8 bits.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    bool initWithDuration(float duration, std::uint8_t opacity);

    void startWithTarget(Node* target) override;
    void update(float time) override;

    FadeTo* clone() const override;
    FadeTo* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    FadeTo() = default;

    std::uint8_t _toOpacity = 0;
    std::uint8_t _fromOpacity = 0;

    friend class FadeIn;
    friend class FadeOut;
};

// Fades to 255, or back to the start opacity of the fade set as its reverse
// action.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

    ~FadeIn() override;

    // Retains the fade; null allowed.
    void setReverseAction(FadeTo* ac);

    void startWithTarget(Node* target) override;

    FadeIn* clone() const override;
    FadeTo* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    FadeIn() = default;

    Retained<FadeTo> _reverseAction;
};

// Fades to 0, or back to the start opacity of the fade set as its reverse
// action.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

    ~FadeOut() override;

    void setReverseAction(FadeTo* ac);

    void startWithTarget(Node* target) override;

    FadeOut* clone() const override;
    FadeTo* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    FadeOut() = default;

    Retained<FadeTo> _reverseAction;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    static TintTo* create(float duration, const Color3B& color);
    bool initWithDuration(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

    void startWithTarget(Node* target) override;
    void update(float time) override;

    TintTo* clone() const override;
    TintTo* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    TintTo() = default;

    Color3B _to;
    Color3B _from;
};

class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, std::int16_t deltaRed, std::int16_t deltaGreen, std::int16_t deltaBlue);
    bool initWithDuration(float duration, std::int16_t deltaRed, std::int16_t deltaGreen, std::int16_t deltaBlue);

    void startWithTarget(Node* target) override;
    void update(float time) override;

    TintBy* clone() const override;
    TintBy* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    TintBy() = default;

    std::int16_t _deltaR = 0;
    std::int16_t _deltaG = 0;
    std::int16_t _deltaB = 0;
    std::int16_t _fromR = 0;
    std::int16_t _fromG = 0;
    std::int16_t _fromB = 0;
};

// Hands a value running from `from` to `to` to its callback on every update.
class ActionFloat : public ActionInterval {
public:
    using ActionFloatCallback = std::function<void(float value)>;

    // An empty callback is allowed: the action then calls nothing.
    static ActionFloat* create(float duration, float from, float to, ActionFloatCallback callback);
    bool initWithDuration(float duration, float from, float to, ActionFloatCallback callback);

    ActionFloat() = default;

    void startWithTarget(Node* target) override;
    void update(float delta) override;

    ActionFloat* clone() const override;
    ActionFloat* reverse() const override;

protected:
    float _from = 0.0f;
    float _to = 0.0f;
    float _delta = 0.0f;
    ActionFloatCallback _callback;
};

} // namespace veved2d
