/*
 * Binds the 3D physics constraints to Lua: a base table with the calls they share, and a table for
 * each joint kind that names the base as its parent. A row with several forms has one entry for
 * each way to call it, and the count and types of the Lua arguments choose among them. Small
 * functions ahead of the rows supply defaults and shorter forms of the hinge's create. The
 * slider's many number properties come from one macro list that is expanded twice.
 */
#include "scripting/lua-bindings/modules/cc/physics3d/Physics3DRows.h"

namespace veved2d {

namespace luaphysics3d {

// Used by the setLimit rows: the fourth and sixth arguments of the cone twist, and the fifth of
// the hinge. These defaults are functions because a double cannot be a template argument before
// C++20.
double one()
{
    return 1.0;
}
// Stands for the fifth argument of the cone twist's setLimit and for the fourth of the hinge's.
double point3()
{
    return 0.3;
}
// Stands for the hinge's third setLimit argument only. A hinge call setLimit(low, high) therefore
// runs as setLimit(low, high, 0.9, 0.3, 1.0).
double point9()
{
    return 0.9;
}

// Hinge forms whose trailing flag Lua does not give.
H* hingeFrame(RB* a, const Mat4& fa)
{
    // A row that wraps create itself reads each of its parameters from Lua, so a form without the
    // flag needs a function of its own that fixes the flag to false.
    return H::create(a, fa, false);
}
// Takes three arguments, as does the form with a body, a matrix and a flag. The second argument
// tells them apart: a Vec3 here, a matrix there.
H* hingeAxis(RB* a, const Vec3& p, const Vec3& ax)
{
    return H::create(a, p, ax, false);
}
// Takes four arguments, as does the form with one body, two vectors and a flag. Here the second
// argument is a body, there it is a Vec3.
H* hingeFrames(RB* a, RB* b, const Mat4& fa, const Mat4& fb)
{
    return H::create(a, b, fa, fb, false);
}
// The only form with six arguments. The vectors are passed on in the order pa, pb, aa, ab, so Lua
// gives one pair for the two bodies and then the other pair, not both vectors of one body at a
// time.
H* hingeAxes(RB* a, RB* b, const Vec3& pa, const Vec3& pb, const Vec3& aa, const Vec3& ab)
{
    return H::create(a, b, pa, pb, aa, ab, false);
}

// ---- constraints ----

const Row kConstraintRows[] = {
    method<C, Member<&C::setEnabled, Bool>>("setEnabled"),
    method<C, Member<&C::setBreakingImpulse, Float>>("setBreakingImpulse"),
    method<C, Member<&C::setOverrideNumSolverIterations, Int>>("setOverrideNumSolverIterations"),
    method<C, Member<&C::getBreakingImpulse>>("getBreakingImpulse"),
    method<C, Member<&C::getOverrideNumSolverIterations>>("getOverrideNumSolverIterations"),
    method<C, Member<&C::getConstraintType>>("getConstraintType"),
    method<C, Member<&C::isEnabled>>("isEnabled"),
    method<C, Member<&C::getBodyA>>("getBodyA"),
    method<C, Member<&C::getBodyB>>("getBodyB"),
    method<C, Func<&noLibraryObject<C>>>("getbtContraint"),
    method<C, Unpushed<Member<&C::getUserData>>>("getUserData"),
    method<C, Func<&never<C, void*>, VoidPtr>>("setUserData"),
};

// The two create forms differ in count: three arguments for one body, a matrix and a flag, five
// for two bodies, two matrices and a flag. The flag has no default here, so two or four arguments
// fit neither form. The overload casts pick one function each, since &Dof::create alone is
// ambiguous. The error text takes a single expected count, which is set to 5.
const Row kDofRows[] = {
    method<Dof, Member<&Dof::setLinearLowerLimit, Vec3T>>("setLinearLowerLimit"),
    method<Dof, Member<&Dof::setLinearUpperLimit, Vec3T>>("setLinearUpperLimit"),
    method<Dof, Member<&Dof::setAngularLowerLimit, Vec3T>>("setAngularLowerLimit"),
    method<Dof, Member<&Dof::setAngularUpperLimit, Vec3T>>("setAngularUpperLimit"),
    method<Dof, Member<&Dof::getLinearLowerLimit>>("getLinearLowerLimit"),
    method<Dof, Member<&Dof::getLinearUpperLimit>>("getLinearUpperLimit"),
    method<Dof, Member<&Dof::getAngularLowerLimit>>("getAngularLowerLimit"),
    method<Dof, Member<&Dof::getAngularUpperLimit>>("getAngularUpperLimit"),
    method<Dof, Member<&Dof::setUseFrameOffset, Bool>>("setUseFrameOffset"),
    method<Dof, Member<&Dof::getUseFrameOffset>>("getUseFrameOffset"),
    method<Dof, Member<&Dof::isLimited, Int>>("isLimited"),
    withText(function<Dof, Static<overload<Dof*(RB*, const Mat4&, bool)>(&Dof::create), Obj<RB>, Mat4T, Bool>,
                      Static<overload<Dof*(RB*, RB*, const Mat4&, const Mat4&, bool)>(&Dof::create), Obj<RB>,
                             Obj<RB>, Mat4T, Mat4T, Bool>>("create")
                 .expecting(5),
             LuaErrorText::CountOverloaded),
    constructor<Dof, New<>>(),
};

// ---- slider ----

#define VEVED_SLIDER_SET(Name) method<SL, Member<&SL::set##Name, Float>>("set" #Name),
// One word gives both the member and the Lua name: LowerLinLimit becomes a row for
// &SL::getLowerLinLimit named "getLowerLinLimit". The trailing comma is part of the macro, so the
// list can be dropped between other rows without separators.
#define VEVED_SLIDER_GET(Name) method<SL, Member<&SL::get##Name>>("get" #Name),
// X stands for the macro handed in, so this list is expanded once for the setters and once for the
// getters, and its 26 names yield 52 rows. A name added here gets both rows, so the engine class
// must have both members, with a setter that takes a number. A property with only one of the two,
// or of another type, has to be written out in the row array.
#define VEVED_SLIDER_NUMBERS(X)                                                                                    \
    X(LowerLinLimit)                                                                                               \
    X(UpperLinLimit)                                                                                               \
    X(LowerAngLimit)                                                                                               \
    X(UpperAngLimit)                                                                                               \
    X(SoftnessDirLin)                                                                                              \
    X(RestitutionDirLin)                                                                                           \
    X(DampingDirLin)                                                                                               \
    X(SoftnessDirAng)                                                                                              \
    X(RestitutionDirAng)                                                                                           \
    X(DampingDirAng)                                                                                               \
    X(SoftnessLimLin)                                                                                              \
    X(RestitutionLimLin)                                                                                           \
    X(DampingLimLin)                                                                                               \
    X(SoftnessLimAng)                                                                                              \
    X(RestitutionLimAng)                                                                                           \
    X(DampingLimAng)                                                                                               \
    X(SoftnessOrthoLin)                                                                                            \
    X(RestitutionOrthoLin)                                                                                         \
    X(DampingOrthoLin)                                                                                             \
    X(SoftnessOrthoAng)                                                                                            \
    X(RestitutionOrthoAng)                                                                                         \
    X(DampingOrthoAng)                                                                                             \
    X(TargetLinMotorVelocity)                                                                                      \
    X(MaxLinMotorForce)                                                                                            \
    X(TargetAngMotorVelocity)                                                                                      \
    X(MaxAngMotorForce)

// There is one create, with all five arguments required, so it needs neither a cast nor a choice
// of form. Matrix and flag properties and the read-only positions are written by hand, because the
// setter macro reads its argument as Float. The macros are needed only inside this array and are
// undefined right after it.
const Row kSliderRows[] = {
    withText(function<SL, Static<&SL::create, Obj<RB>, Obj<RB>, Mat4T, Mat4T, Bool>>("create"),
             LuaErrorText::CountStatic),
    method<SL, Member<&SL::setFrames, Mat4T, Mat4T>>("setFrames"),
    method<SL, Member<&SL::getFrameOffsetA>>("getFrameOffsetA"),
    method<SL, Member<&SL::getFrameOffsetB>>("getFrameOffsetB"),
    method<SL, Member<&SL::setPoweredLinMotor, Bool>>("setPoweredLinMotor"),
    method<SL, Member<&SL::setPoweredAngMotor, Bool>>("setPoweredAngMotor"),
    method<SL, Member<&SL::setUseFrameOffset, Bool>>("setUseFrameOffset"),
    method<SL, Member<&SL::getPoweredLinMotor>>("getPoweredLinMotor"),
    method<SL, Member<&SL::getPoweredAngMotor>>("getPoweredAngMotor"),
    method<SL, Member<&SL::getUseFrameOffset>>("getUseFrameOffset"),
    method<SL, Member<&SL::getUseLinearReferenceFrameA>>("getUseLinearReferenceFrameA"),
    VEVED_SLIDER_NUMBERS(VEVED_SLIDER_SET) VEVED_SLIDER_NUMBERS(VEVED_SLIDER_GET)
    method<SL, Member<&SL::getLinearPos>>("getLinearPos"),
    method<SL, Member<&SL::getAngularPos>>("getAngularPos"),
    constructor<SL, New<>>(),
};
#undef VEVED_SLIDER_NUMBERS
#undef VEVED_SLIDER_GET
#undef VEVED_SLIDER_SET

// ---- cone twist ----

const Row kConeTwistRows[] = {
    withText(function<CT, Static<overload<CT*(RB*, RB*, const Mat4&, const Mat4&)>(&CT::create), Obj<RB>, Obj<RB>,
                             Mat4T, Mat4T>,
                      Static<overload<CT*(RB*, const Mat4&)>(&CT::create), Obj<RB>, Mat4T>>("create")
                 .expecting(2),
             LuaErrorText::CountOverloaded),
    method<CT, Member<&CT::setLimit, Float, Float, Float, Opt<Float, &one>, Opt<Float, &point3>, Opt<Float, &one>>>(
        "setLimit"),
    method<CT, Member<&CT::setFrames, Mat4T, Mat4T>>("setFrames"),
    method<CT, Member<&CT::getAFrame>>("getAFrame"),
    method<CT, Member<&CT::getBFrame>>("getBFrame"),
    method<CT, Member<&CT::getFrameOffsetA>>("getFrameOffsetA"),
    method<CT, Member<&CT::getFrameOffsetB>>("getFrameOffsetB"),
    method<CT, Member<&CT::setDamping, Float>>("setDamping"),
    method<CT, Member<&CT::setFixThresh, Float>>("setFixThresh"),
    method<CT, Member<&CT::setMaxMotorImpulse, Float>>("setMaxMotorImpulse"),
    method<CT, Member<&CT::setMaxMotorImpulseNormalized, Float>>("setMaxMotorImpulseNormalized"),
    method<CT, Member<&CT::getFixThresh>>("getFixThresh"),
    method<CT, Member<&CT::getSwingSpan1>>("getSwingSpan1"),
    method<CT, Member<&CT::getSwingSpan2>>("getSwingSpan2"),
    method<CT, Member<&CT::getTwistSpan>>("getTwistSpan"),
    method<CT, Member<&CT::getTwistAngle>>("getTwistAngle"),
    method<CT, Member<&CT::enableMotor, Bool>>("enableMotor"),
    method<CT, Member<&CT::GetPointForAngle, Float, Float>>("GetPointForAngle"),
    constructor<CT, New<>>(),
};

// ---- point to point ----

const Row kPointToPointRows[] = {
    withText(function<P2P, Static<overload<P2P*(RB*, RB*, const Vec3&, const Vec3&)>(&P2P::create), Obj<RB>,
                              Obj<RB>, Vec3T, Vec3T>,
                      Static<overload<P2P*(RB*, const Vec3&)>(&P2P::create), Obj<RB>, Vec3T>>("create")
                 .expecting(2),
             LuaErrorText::CountOverloaded),
    withText(method<P2P, Member<overload<bool(RB*, RB*, const Vec3&, const Vec3&)>(&P2P::init), Obj<RB>, Obj<RB>,
                                Vec3T, Vec3T>,
                    Member<overload<bool(RB*, const Vec3&)>(&P2P::init), Obj<RB>, Vec3T>>("init")
                 .expecting(2),
             LuaErrorText::CountMethod),
    method<P2P, Member<&P2P::setPivotPointInA, Vec3T>>("setPivotPointInA"),
    method<P2P, Member<&P2P::setPivotPointInB, Vec3T>>("setPivotPointInB"),
    method<P2P, Member<&P2P::getPivotPointInA>>("getPivotPointInA"),
    method<P2P, Member<&P2P::getPivotPointInB>>("getPivotPointInB"),
    constructor<P2P, New<>>(),
};

// ---- hinge ----

const Row kHingeRows[] = {
    withText(function<H, Func<&hingeAxis, Obj<RB>, Vec3T, Vec3T>,
                      Static<overload<H*(RB*, const Mat4&, bool)>(&H::create), Obj<RB>, Mat4T, Bool>,
                      Static<overload<H*(RB*, const Vec3&, const Vec3&, bool)>(&H::create), Obj<RB>, Vec3T, Vec3T,
                             Bool>,
                      Func<&hingeFrames, Obj<RB>, Obj<RB>, Mat4T, Mat4T>, Func<&hingeFrame, Obj<RB>, Mat4T>,
                      Func<&hingeAxes, Obj<RB>, Obj<RB>, Vec3T, Vec3T, Vec3T, Vec3T>,
                      Static<overload<H*(RB*, RB*, const Vec3&, const Vec3&, const Vec3&, const Vec3&, bool)>(
                                 &H::create),
                             Obj<RB>, Obj<RB>, Vec3T, Vec3T, Vec3T, Vec3T, Bool>,
                      Static<overload<H*(RB*, RB*, const Mat4&, const Mat4&, bool)>(&H::create), Obj<RB>, Obj<RB>,
                             Mat4T, Mat4T, Bool>>("create")
                 .expecting(4),
             LuaErrorText::CountOverloaded),
    method<H, Member<overload<float()>(&H::getHingeAngle)>,
           Member<overload<float(const Mat4&, const Mat4&)>(&H::getHingeAngle), Mat4T, Mat4T>>("getHingeAngle")
        .expecting(0),
    method<H, Member<&H::setLimit, Float, Float, Opt<Float, &point9>, Opt<Float, &point3>, Opt<Float, &one>>>(
        "setLimit"),
    method<H, Member<&H::setFrames, Mat4T, Mat4T>>("setFrames"),
    method<H, Member<&H::getAFrame>>("getAFrame"),
    method<H, Member<&H::getBFrame>>("getBFrame"),
    method<H, Member<&H::getFrameOffsetA>>("getFrameOffsetA"),
    method<H, Member<&H::getFrameOffsetB>>("getFrameOffsetB"),
    method<H, Member<&H::setAxis, Vec3T>>("setAxis"),
    method<H, Member<&H::enableAngularMotor, Bool, Float, Float>>("enableAngularMotor"),
    method<H, Member<&H::enableMotor, Bool>>("enableMotor"),
    method<H, Member<&H::setAngularOnly, Bool>>("setAngularOnly"),
    method<H, Member<&H::setUseFrameOffset, Bool>>("setUseFrameOffset"),
    method<H, Member<&H::getEnableAngularMotor>>("getEnableAngularMotor"),
    method<H, Member<&H::getAngularOnly>>("getAngularOnly"),
    method<H, Member<&H::getUseFrameOffset>>("getUseFrameOffset"),
    method<H, Member<&H::setMaxMotorImpulse, Float>>("setMaxMotorImpulse"),
    method<H, Member<&H::getMaxMotorImpulse>>("getMaxMotorImpulse"),
    method<H, Member<&H::getLowerLimit>>("getLowerLimit"),
    method<H, Member<&H::getUpperLimit>>("getUpperLimit"),
    method<H, Member<&H::getMotorTargetVelosity>>("getMotorTargetVelosity"),
    constructor<H, New<>>(),
};

// Parent of the five tables below, so enabling, the breaking impulse, solver iterations and the
// body getters are bound once for all of them. Its rows offer no create and no constructor; making
// a constraint is left to the joint kinds.
const ClassTable kCc_Physics3DConstraint = classTable<C>("cc.Ref", kConstraintRows);
const ClassTable kCc_Physics3D6DofConstraint = classTable<Dof>("cc.Physics3DConstraint", kDofRows);
const ClassTable kCc_Physics3DSliderConstraint = classTable<SL>("cc.Physics3DConstraint", kSliderRows);
// Its create takes two bodies with two matrices, or one body with one matrix. Its setLimit needs
// three numbers, and the others become 1.0, 0.3 and 1.0: setLimit(a, b, c) equals setLimit(a, b,
// c, 1.0, 0.3, 1.0), and a fourth number given replaces only the first of these defaults.
const ClassTable kCc_Physics3DConeTwistConstraint = classTable<CT>("cc.Physics3DConstraint", kConeTwistRows);
// Both create and init come in the same two forms: two bodies with two vectors, or one body with
// one vector. As init is called on an object, it can follow the constructor row, which takes no
// arguments, while create does the whole job in one call on the class.
const ClassTable kCc_Physics3DPointToPointConstraint = classTable<P2P>("cc.Physics3DConstraint", kPointToPointRows);
// Its create row has eight forms. Two, five, six or seven arguments fit one form each; three or
// four fit two forms each, and there the argument types have to decide. A new form with three or
// four arguments must therefore differ in type from those already listed. Its getHingeAngle is
// called either with nothing or with two matrices.
const ClassTable kCc_Physics3DHingeConstraint = classTable<H>("cc.Physics3DConstraint", kHingeRows);

} // namespace luaphysics3d

} // namespace veved2d
