#pragma once

#include "engine/base/Ref.h"
#include "engine/base/math/Vec2.h"

namespace veved2d {

// One touch point. Positions are view coordinates (design points, origin at
// the top left); the getLocation family converts them to GL coordinates
// (origin at the bottom left) through the director.
class Touch : public Ref {
public:
    Touch();
    ~Touch() override;

    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    // getLocation minus getPreviousLocation.
    Vec2 getDelta() const;

    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }

    // The first call also makes the point the start and previous point.
    // Both forces become 0.
    void setTouchInfo(int id, float x, float y);
    void setTouchInfo(int id, float x, float y, float force, float maxForce);

    int getID() const { return _id; }
    float getCurrentForce() const { return _curForce; }
    float getMaxForce() const { return _maxForce; }

private:
    int _id;
    bool _startPointCaptured;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
    float _curForce;
    float _maxForce;
};

} // namespace veved2d
