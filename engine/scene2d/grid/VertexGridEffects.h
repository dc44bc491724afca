#pragma once

#include "engine/scene2d/grid/GridActions.h"

namespace veved2d {

// The effects that move the shared vertices of a Grid3D. Every tick starts
// again from the base vertices; amplitude rates start at 1.

// Waves in z along the diagonal.
class Waves3D : public AmplitudeGridAction<Grid3DAction> {
public:
    static Waves3D* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude);


    void update(float time) override;
    Waves3D* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    Waves3D() = default;

    unsigned int _waves = 0;
};

// Turns a 1 x 1 grid over around its vertical axis.
class FlipX3D : public Grid3DAction {
public:
    static FlipX3D* create(float duration);
    bool initWithDuration(float duration);
    // False for any grid size but 1 x 1.
    virtual bool initWithSize(const Size& gridSize, float duration);

    void update(float time) override;
    FlipX3D* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    FlipX3D() = default;
};

// Turns a 1 x 1 grid over around its horizontal axis.
class FlipY3D : public FlipX3D {
public:
    static FlipY3D* create(float duration);

    void update(float time) override;
    FlipY3D* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    FlipY3D() = default;
};

// A lens bulging in z around a position; computed on the first tick after
// a start or a move of the lens.
class Lens3D : public Grid3DAction {
public:
    static Lens3D* create(float duration, const Size& gridSize, const Vec2& position, float radius);
    bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius);

    float getLensEffect() const { return _lensEffect; }
    // Shows only after the next move.
    void setLensEffect(float lensEffect) { _lensEffect = lensEffect; }
    void setConcave(bool concave) { _concave = concave; }
    const Vec2& getPosition() const { return _position; }
    // A position equal to the present one changes nothing.
    void setPosition(const Vec2& position);

    void startWithTarget(Node* target) override;
    void update(float time) override;
    Lens3D* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    Lens3D() = default;

    Vec2 _position;
    float _radius = 0.0f;
    float _lensEffect = 0.0f;
    bool _concave = false;
    bool _dirty = true;
};

// Rings in z around a position, fading towards the radius.
class Ripple3D : public AmplitudeGridAction<Grid3DAction> {
public:
    static Ripple3D* create(float duration, const Size& gridSize, const Vec2& position, float radius,
                            unsigned int waves, float amplitude);
    bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius,
                          unsigned int waves, float amplitude);

    const Vec2& getPosition() const { return _position; }
    void setPosition(const Vec2& position) { _position = position; }

    void update(float time) override;
    Ripple3D* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    Ripple3D() = default;

    Vec2 _position;
    float _radius = 0.0f;
    unsigned int _waves = 0;
};

// Random integer offsets from -range to range - 1 (none for range 0).
class Shaky3D : public RandomRangeGridAction<Grid3DAction> {
public:
    static Shaky3D* create(float duration, const Size& gridSize, int range, bool shakeZ);

    void update(float time) override;
    Shaky3D* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    Shaky3D() = default;

};

// Interior vertices sway in x and y; the border stays.
class Liquid : public AmplitudeGridAction<Grid3DAction> {
public:
    static Liquid* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude);


    void update(float time) override;
    Liquid* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    Liquid() = default;

    unsigned int _waves = 0;
};

// Waves in x (vertical) and then y (horizontal).
class Waves : public AmplitudeGridAction<Grid3DAction> {
public:
    static Waves* create(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                         bool vertical);
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude,
                          bool horizontal, bool vertical);


    void update(float time) override;
    Waves* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    Waves() = default;

    unsigned int _waves = 0;
    bool _vertical = false;
    bool _horizontal = false;
};

// Rotates vertices around a position, more the further they are from the
// grid's middle.
class Twirl : public AmplitudeGridAction<Grid3DAction> {
public:
    static Twirl* create(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                         float amplitude);
    bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                          float amplitude);

    const Vec2& getPosition() const { return _position; }
    void setPosition(const Vec2& position) { _position = position; }

    void update(float time) override;
    Twirl* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    Twirl() = default;

    Vec2 _position;
    unsigned int _twirls = 0;
};

// Bends the picture around a cone like a page being turned; blitted with
// depth testing, z never below 0.5.
class PageTurn3D : public Grid3DAction {
public:
    static PageTurn3D* create(float duration, const Size& gridSize);

    GridBase* getGrid() override;
    void update(float time) override;
    PageTurn3D* clone() const override;

protected:
    PageTurn3D() = default;
};

} // namespace veved2d
