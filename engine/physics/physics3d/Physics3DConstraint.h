/*
 * Declares retained wrappers around Bullet's point-to-point, hinge, slider, cone twist and
 * six-degree constraints. A shared base owns the library constraint, watches the bodies and
 * remembers the world, while the derived types add creation and forwarding for one Bullet type
 * each. Instances normally come from the static create methods, which return null when a needed
 * body is missing, and are then added through a world. Bullet types are only forward declared, so
 * including this header does not pull in Bullet.
 */
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Quaternion.h"
#include "engine/base/math/Vec3.h"

// Used only by reference in this header, so the declaration is enough; callers of the cone twist
// motor methods include Bullet themselves.
class btQuaternion;
class btTypedConstraint;

namespace veved2d {

class Physics3DRigidBody;
class Physics3DWorld;

// One library constraint between a body and the world or two bodies. The
// bodies' constraint lists retain it and it does not retain them: when one of
// them goes, the constraint leaves its world and drops the library
// constraint, which names that body. Plain-constructed wrappers and those
// left without a body have no library constraint and answer zero.
class Physics3DConstraint : public Ref {
public:
    // The wrappers' own numbering, which differs from Bullet's type ids: a hinge is 2 here and 4
    // in Bullet.
    enum ConstraintType : int {
        UNKNOWN = 0,
        POINT_TO_POINT = 1,
        HINGE = 2,
        SLIDER = 3,
        CONE_TWIST = 4,
        SIX_DOF = 5,
    };

    // Detaches from the world, if there still is one, before deleting the library constraint.
    ~Physics3DConstraint() override;

    // Still owned by the wrapper. The pointer dies as soon as either body goes, so fetch it when
    // needed instead of storing it, and expect null.
    btTypedConstraint* getbtContraint() const { return _constraint; }
    // Null once the body is gone.
    Physics3DRigidBody* getBodyA() const;
    Physics3DRigidBody* getBodyB() const;
    int getConstraintType() const { return _type; }

    // Stored and returned untouched; the wrapper does not free it, so its lifetime is the caller's
    // concern.
    void setUserData(void* userData) { _userData = userData; }
    void* getUserData() const { return _userData; }

    // The settings below live in the library constraint alone. A value set while there is none is
    // dropped, not remembered.
    void setBreakingImpulse(float impulse);
    float getBreakingImpulse() const;
    void setEnabled(bool enabled);
    bool isEnabled() const;
    void setOverrideNumSolverIterations(int overideNumIterations);
    int getOverrideNumSolverIterations() const;

protected:
    friend class Physics3DWorld;

    // Protected, so a constraint is created only as one of the derived types, each of which passes
    // its own type value.
    explicit Physics3DConstraint(int type) : _type(type) {}

    // Keeps the library constraint and watches the bodies.
    void adopt(btTypedConstraint* constraint, Physics3DRigidBody* bodyA, Physics3DRigidBody* bodyB);
    // Called when either watched body goes; after the first time it does nothing.
    void bodyGone();
    // Clears the world link if it points to the given world.
    void leftWorld(Physics3DWorld* world);
    // An unchecked cast, so T must be the Bullet class that the derived wrapper created. It does
    // not test for null, which callers do first, and it compiles only where the Bullet class is
    // fully defined.
    template <class T>
    T* as() const
    {
        return static_cast<T*>(_constraint);
    }

    // Owned. Set by adopt, and null before that and after a body has gone.
    btTypedConstraint* _constraint = nullptr;
    // Weak, the direction that would close the cycle with the bodies' lists.
    WeakWatch _bodyA;
    // Null for a constraint between one body and the world, except in the one-body six-degree
    // form, where body A is the null one.
    WeakWatch _bodyB;
    // The world the constraint was added through. Its library world holds
    // the library constraint only while both bodies are listed there.
    WeakRef<Physics3DWorld> _world;
    // Starts false, since a new constraint belongs to no world. The methods of this class do not
    // change it, but Physics3DWorld can as a friend.
    bool _inLibraryWorld = false;
    bool _disableLinkedCollisions = true;
    int _type = UNKNOWN;
    void* _userData = nullptr;
};

// Holds a point of one body to a point of another, or to a fixed point in the world, and leaves
// rotation free.
class Physics3DPointToPointConstraint : public Physics3DConstraint {
public:
    // Both forms return an autoreleased wrapper, or null when init fails.
    static Physics3DPointToPointConstraint* create(Physics3DRigidBody* rbA, const Vec3& pivotPointInA);
    static Physics3DPointToPointConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                   const Vec3& pivotPointInA, const Vec3& pivotPointInB);

    // Starts empty. Unlike the other types this one can be filled later, by a single successful
    // init.
    Physics3DPointToPointConstraint() : Physics3DConstraint(POINT_TO_POINT) {}

    // False when a body or its library body is missing.
    bool init(Physics3DRigidBody* rbA, const Vec3& pivotPointInA);
    // Also false when the wrapper already has a library constraint, which is then left as it was.
    bool init(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Vec3& pivotPointInA, const Vec3& pivotPointInB);

    void setPivotPointInA(const Vec3& pivotA);
    void setPivotPointInB(const Vec3& pivotB);
    Vec3 getPivotPointInA() const;
    Vec3 getPivotPointInB() const;
};

// Lets bodies turn about one shared axis, with optional limits and a motor.
class Physics3DHingeConstraint : public Physics3DConstraint {
public:
    static Physics3DHingeConstraint* create(Physics3DRigidBody* rbA, const Mat4& rbAFrame,
                                            bool useReferenceFrameA = false);
    static Physics3DHingeConstraint* create(Physics3DRigidBody* rbA, const Vec3& pivotInA, const Vec3& axisInA,
                                            bool useReferenceFrameA = false);
    // Pivots and axes are each given in the space of their own body; an axis of zero or non-finite
    // length makes the result null.
    static Physics3DHingeConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Vec3& pivotInA,
                                            const Vec3& pivotInB, const Vec3& axisInA, const Vec3& axisInB,
                                            bool useReferenceFrameA = false);
    static Physics3DHingeConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Mat4& rbAFrame,
                                            const Mat4& rbBFrame, bool useReferenceFrameA = false);

    // Leaves the wrapper empty for good, as there is no public init; use create to get a working
    // hinge.
    Physics3DHingeConstraint() : Physics3DConstraint(HINGE) {}

    Mat4 getFrameOffsetA() const;
    Mat4 getFrameOffsetB() const;
    Mat4 getAFrame() const;
    Mat4 getBFrame() const;
    void setFrames(const Mat4& frameA, const Mat4& frameB);
    // Not const, and neither is the overload below, so neither can be called through a const
    // wrapper.
    float getHingeAngle();
    float getHingeAngle(const Mat4& transA, const Mat4& transB);
    void setAngularOnly(bool angularOnly);
    bool getAngularOnly() const;
    void enableAngularMotor(bool enableMotor, float targetVelocity, float maxMotorImpulse);
    void enableMotor(bool enableMotor);
    bool getEnableAngularMotor() const;
    void setMaxMotorImpulse(float maxMotorImpulse);
    float getMaxMotorImpulse() const;
    float getMotorTargetVelosity() const;
    void setMotorTargetRotation(const Quaternion& qAinB, float dt);
    void setMotorTargetAngle(float targetAngle, float dt);
    // The defaults are passed on whenever an argument is left out, so a call with only low and
    // high also resets softness, bias and relaxation set earlier.
    void setLimit(float low, float high, float softness = 0.9f, float biasFactor = 0.3f,
                  float relaxationFactor = 1.0f);
    float getLowerLimit() const;
    float getUpperLimit() const;
    void setAxis(const Vec3& axisInA);
    void setUseFrameOffset(bool frameOffsetOnOff);
    bool getUseFrameOffset() const;
};

// Declares six methods for one zone. The source file has a macro of the same name that defines
// them, and the two must stay in step or the build breaks.
#define VEVED_SLIDER_ZONE(Zone)                 \
    void setSoftness##Zone(float value);        \
    float getSoftness##Zone() const;            \
    void setRestitution##Zone(float value);     \
    float getRestitution##Zone() const;         \
    void setDamping##Zone(float value);         \
    float getDamping##Zone() const;

#define VEVED_FLOAT_PAIR(Name)        \
    void set##Name(float value);      \
    float get##Name() const;

// Lets two bodies slide along, and turn about, one shared axis, with separate limits and motors
// for the two movements.
class Physics3DSliderConstraint : public Physics3DConstraint {
public:
    static Physics3DSliderConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Mat4& frameInA,
                                             const Mat4& frameInB, bool useLinearReferenceFrameA);

    Physics3DSliderConstraint() : Physics3DConstraint(SLIDER) {}

    void setFrames(const Mat4& frameA, const Mat4& frameB);
    Mat4 getFrameOffsetA() const;
    Mat4 getFrameOffsetB() const;
    float getLinearPos() const;
    float getAngularPos() const;
    bool getUseLinearReferenceFrameA() const;
    void setUseFrameOffset(bool frameOffsetOnOff);
    bool getUseFrameOffset() const;

    // Lin values are distances along the axis and Ang values are angles in radians. Bullet starts
    // with the linear range open, lower 1 above upper -1, and the angular range locked at 0.
    VEVED_FLOAT_PAIR(LowerLinLimit)
    VEVED_FLOAT_PAIR(UpperLinLimit)
    VEVED_FLOAT_PAIR(LowerAngLimit)
    VEVED_FLOAT_PAIR(UpperAngLimit)
    void setPoweredLinMotor(bool onOff);
    bool getPoweredLinMotor() const;
    VEVED_FLOAT_PAIR(TargetLinMotorVelocity)
    VEVED_FLOAT_PAIR(MaxLinMotorForce)
    void setPoweredAngMotor(bool onOff);
    bool getPoweredAngMotor() const;
    VEVED_FLOAT_PAIR(TargetAngMotorVelocity)
    VEVED_FLOAT_PAIR(MaxAngMotorForce)

    VEVED_SLIDER_ZONE(DirLin)
    VEVED_SLIDER_ZONE(DirAng)
    VEVED_SLIDER_ZONE(LimLin)
    VEVED_SLIDER_ZONE(LimAng)
    VEVED_SLIDER_ZONE(OrthoLin)
    VEVED_SLIDER_ZONE(OrthoAng)
};

#undef VEVED_SLIDER_ZONE
#undef VEVED_FLOAT_PAIR

// A joint that swings inside a cone and twists about its axis, the usual choice for shoulders and
// hips of a ragdoll.
class Physics3DConeTwistConstraint : public Physics3DConstraint {
public:
    static Physics3DConeTwistConstraint* create(Physics3DRigidBody* rbA, const Mat4& frameA);
    static Physics3DConeTwistConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Mat4& frameA,
                                                const Mat4& frameB);

    Physics3DConeTwistConstraint() : Physics3DConstraint(CONE_TWIST) {}

    // The one virtual method the class adds, so a derived type may replace how frames are set.
    virtual void setFrames(const Mat4& frameA, const Mat4& frameB);
    Mat4 getAFrame() const;
    Mat4 getBFrame() const;
    Mat4 getFrameOffsetA() const;
    Mat4 getFrameOffsetB() const;
    // As with the hinge, leaving out the last three arguments puts them back to these defaults.
    void setLimit(float swingSpan1, float swingSpan2, float twistSpan, float softness = 1.0f,
                  float biasFactor = 0.3f, float relaxationFactor = 1.0f);
    float getSwingSpan1() const;
    float getSwingSpan2() const;
    float getTwistSpan() const;
    float getTwistAngle() const;
    void setDamping(float damping);
    void enableMotor(bool b);
    void setMaxMotorImpulse(float maxMotorImpulse);
    void setMaxMotorImpulseNormalized(float maxMotorImpulse);
    void setFixThresh(float fixThresh);
    float getFixThresh() const;
    Vec3 GetPointForAngle(float fAngleInRadians, float fLength) const;
    void setMotorTargetRotation(const btQuaternion& q);
    void setMotorTargetRotationInConstraintSpace(const btQuaternion& q);
};

// Limits each of three linear and three angular axes separately. Bullet starts with the linear
// axes locked and the angular ones free, so a new constraint acts like a ball joint until limits
// are set.
class Physics3D6DofConstraint : public Physics3DConstraint {
public:
    static Physics3D6DofConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB, const Mat4& frameInA,
                                           const Mat4& frameInB, bool useLinearReferenceFrameA);
    // One body, kept as body B.
    static Physics3D6DofConstraint* create(Physics3DRigidBody* rbB, const Mat4& frameInB,
                                           bool useLinearReferenceFrameB);

    Physics3D6DofConstraint() : Physics3DConstraint(SIX_DOF) {}

    void setLinearLowerLimit(const Vec3& linearLower);
    Vec3 getLinearLowerLimit() const;
    void setLinearUpperLimit(const Vec3& linearUpper);
    Vec3 getLinearUpperLimit() const;
    void setAngularLowerLimit(const Vec3& angularLower);
    Vec3 getAngularLowerLimit() const;
    void setAngularUpperLimit(const Vec3& angularUpper);
    Vec3 getAngularUpperLimit() const;
    // 0-2 linear axes, 3-5 angular.
    bool isLimited(int limitIndex) const;
    void setUseFrameOffset(bool frameOffsetOnOff);
    bool getUseFrameOffset() const;
};

} // namespace veved2d
