/*
 * Wraps Chipmunk collision shapes as engine objects with area, mass, moment and material. A
 * factory checks its input, builds one or more library shapes on a shared static body, registers
 * them with addLibraryShape, lets finishCreation derive the mass data, and ends in finish, which
 * returns the object or deletes it. Setters copy material values to all library shapes, while
 * setBody moves those shapes between bodies. Scaling starts again from the stored unscaled
 * geometry, so repeated scales do not build up. Getters read the library's current geometry, so
 * their results include the scale.
 */
#include "engine/physics/physics2d/PhysicsShape.h"

#include "engine/base/Log.h"
#include "engine/physics/physics2d/PhysicsBody.h"
#include "engine/physics/physics2d/PhysicsHelper.h"
#include "engine/physics/physics2d/PhysicsWorld.h"

#include <chipmunk/chipmunk_private.h>
#include <chipmunk/chipmunk_unsafe.h>

#include <algorithm>
#include <cmath>

namespace veved2d {

using physics_detail::asPhysicsInfinity;
using physics_detail::toCp;
using physics_detail::toVec2;

const PhysicsMaterial PHYSICSSHAPE_MATERIAL_DEFAULT(0.0f, 0.0f, 0.0f);

namespace {

// The count must not be negative: the cast to size_t would turn it into a huge allocation. Callers
// check it first.
std::vector<cpVect> toCpArray(const Vec2* points, int count)
{
    std::vector<cpVect> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out[static_cast<size_t>(i)] = toCp(points[i]);
    return out;
}

// Accepts 0, so a circle of radius 0 or an edge without a border passes; the solid box refuses a
// zero side separately. NaN and infinity fail on isfinite.
bool finiteSize(float value)
{
    return std::isfinite(value) && value >= 0.0f;
}

bool finitePoints(const Vec2* points, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
            return false;
    }
    return true;
}

// The factories' refusals, one log line each.
bool refuse(const char* factory, const char* what)
{
    // Returning false lets a caller write the log and the failure as one return or assignment.
    log("%s: %s", factory, what);
    return false;
}

bool checkPoints(const char* factory, const Vec2* points, int count, int least)
{
    // Must come before finitePoints, which reads the array without a null check.
    if (count < least || !points)
        return refuse(factory, "too few points");
    if (!finitePoints(points, count))
        return refuse(factory, "a point is not finite");
    return true;
}

// Common exit of the factories. On failure the delete runs the destructor, which also frees
// library shapes that were already registered, so a factory needs no cleanup of its own. On
// success the shape is autoreleased, so a caller that keeps it has to retain it.
template <class T>
T* finish(T* shape, bool ok)
{
    if (!ok) {
        delete shape;
        return nullptr;
    }
    shape->autorelease();
    return shape;
}

} // namespace

// Chipmunk wants a body when a shape is created, so shapes that belong to no PhysicsBody are
// parked on this one. It is created on the first call and shared by all of them.
cpBody* PhysicsShape::sharedStaticBody()
{
    static cpBody* body = cpBodyNewStatic();
    return body;
}

PhysicsShape::PhysicsShape()
{
    sharedStaticBody();
}

PhysicsShape::~PhysicsShape()
{
    // The space holds pointers to its shapes, so a shape has to leave it before being freed.
    // Chipmunk does not allow that removal while the space is locked, so the last release must not
    // come in the middle of a step.
    for (cpShape* shape : _libraryShapes) {
        if (cpSpace* space = cpShapeGetSpace(shape))
            cpSpaceRemoveShape(space, shape);
        cpShapeFree(shape);
    }
}

void PhysicsShape::addLibraryShape(cpShape* shape)
{
    // Ignoring null lets the circle factory register first and test the pointer afterwards.
    if (!shape)
        return;
    // Leads from a library shape back to its wrapper. The raw pointer holds because the wrapper's
    // destructor frees the library shape.
    cpShapeSetUserData(shape, this);
    // Both category masks are full, so filtering between two such shapes rests on the group alone:
    // Chipmunk skips a pair that shares the same non-zero group.
    cpShapeSetFilter(shape, cpShapeFilterNew(static_cast<cpGroup>(_group), CP_ALL_CATEGORIES, CP_ALL_CATEGORIES));
    _libraryShapes.push_back(shape);
}

// Runs after the library shapes are registered, since computeArea and calculateDefaultMoment read
// them. The order matters: area gives mass, and mass feeds the moment. A 10 by 4 box without
// rounding and with density 0.5 has area 40 and mass 20. It is called from the factories because
// those virtual calls would not reach the derived class from a base constructor.
void PhysicsShape::finishCreation(const PhysicsMaterial& material)
{
    _area = computeArea();
    const float density = asPhysicsInfinity(material.density);
    // Infinite density is tested first, so that the marker value is passed on whole and not
    // multiplied by the area.
    _mass = density == PHYSICS_INFINITY ? PHYSICS_INFINITY : asPhysicsInfinity(_area * density);
    _moment = asPhysicsInfinity(calculateDefaultMoment());
    setMaterial(material);
}

// Replaces this shape's share of the body's mass: going from 3 to 5 calls addMass(-3) and then
// addMass(5). The two values are passed whole, not as a difference of 2, so that PHYSICS_INFINITY
// reaches the body as it is. _mass is overwritten last because the first call needs the old value.
// A negative mass is ignored.
void PhysicsShape::setMass(float mass)
{
    mass = asPhysicsInfinity(mass);
    if (mass < 0.0f)
        return;
    if (_body) {
        _body->addMass(-_mass);
        _body->addMass(mass);
    }
    _mass = mass;
}

// Same replacement scheme as setMass. The two are independent: setting one leaves the other
// unchanged.
void PhysicsShape::setMoment(float moment)
{
    moment = asPhysicsInfinity(moment);
    if (moment < 0.0f)
        return;
    if (_body) {
        _body->addMoment(-_moment);
        _body->addMoment(moment);
    }
    _moment = moment;
}

// Keeps the density and derives the mass from it, so it overrides an earlier setMass: area 40 with
// density 0.5 gives 20. With an area of 0 and a finite density the mass stays as it was. A
// negative density is dropped without a log line.
void PhysicsShape::setDensity(float density)
{
    density = asPhysicsInfinity(density);
    if (density < 0.0f)
        return;
    _material.density = density;
    if (density == PHYSICS_INFINITY)
        setMass(PHYSICS_INFINITY);
    else if (_area > 0.0f)
        setMass(_area * density);
}

void PhysicsShape::setRestitution(float restitution)
{
    // Written as a negated comparison so that NaN is refused too; a plain test for less than 0
    // would let it through.
    if (!(restitution >= 0.0f)) {
        log("PhysicsShape::setRestitution: %g is refused", restitution);
        return;
    }
    _material.restitution = restitution;
    for (cpShape* shape : _libraryShapes)
        cpShapeSetElasticity(shape, restitution);
}

void PhysicsShape::setFriction(float friction)
{
    if (!(friction >= 0.0f)) {
        log("PhysicsShape::setFriction: %g is refused", friction);
        return;
    }
    _material.friction = friction;
    for (cpShape* shape : _libraryShapes)
        cpShapeSetFriction(shape, friction);
}

// The three values are checked one by one: a restitution of -1 is logged and skipped, yet the
// friction after it is still applied.
void PhysicsShape::setMaterial(const PhysicsMaterial& material)
{
    setDensity(material.density);
    setRestitution(material.restitution);
    setFriction(material.friction);
}

// The point is in world coordinates. Chipmunk returns a signed distance to the surface, negative
// inside, so a point exactly on the outline does not count. An edge with a border of 0 has no
// inside and contains no point.
bool PhysicsShape::containsPoint(const Vec2& point) const
{
    for (cpShape* shape : _libraryShapes) {
        cpPointQueryInfo info;
        if (cpShapePointQuery(shape, toCp(point), &info) < 0.0)
            return true;
    }
    return false;
}

// The scale is absolute, not relative: 2 followed by 3 gives three times the original size. The
// virtual applyPendingScale reshapes the library geometry from the pending values first, because
// the area and then the moment are read back from it. Mass and moment are derived anew from the
// density, which replaces values set by hand.
void PhysicsShape::setScale(float scaleX, float scaleY)
{
    if (std::fabs(_scaleX - scaleX) <= FLT_EPSILON && std::fabs(_scaleY - scaleY) <= FLT_EPSILON)
        return;
    _newScaleX = scaleX;
    _newScaleY = scaleY;
    applyPendingScale();
    _area = computeArea();
    _mass = _material.density == PHYSICS_INFINITY ? PHYSICS_INFINITY : asPhysicsInfinity(_area * _material.density);
    _moment = asPhysicsInfinity(calculateDefaultMoment());
    // Relies on the edge types being numbered from EDGESEGMENT upwards, after the solid ones.
    if (_type >= EDGESEGMENT) {
        // Edges stay infinitely heavy at any scale.
        _mass = PHYSICS_INFINITY;
        _moment = PHYSICS_INFINITY;
    }
}

// Commits the pending scale. Overrides call it last, once they have reshaped their library shapes.
void PhysicsShape::applyPendingScale()
{
    _scaleX = _newScaleX;
    _scaleY = _newScaleY;
}

void PhysicsShape::setSensor(bool sensor)
{
    if (sensor == _sensor)
        return;
    for (cpShape* shape : _libraryShapes)
        cpShapeSetSensor(shape, sensor);
    _sensor = sensor;
}

void PhysicsShape::setGroup(int group)
{
    // cpGroup is unsigned, so -3 becomes one large non-zero value, equal for all shapes given -3,
    // and Chipmunk then lets those shapes pass through each other.
    if (group < 0) {
        for (cpShape* shape : _libraryShapes)
            cpShapeSetFilter(shape, cpShapeFilterNew(static_cast<cpGroup>(group), CP_ALL_CATEGORIES, CP_ALL_CATEGORIES));
    }
    _group = group;
}

// Puts all library shapes on another body, taking them out of their space first. Chipmunk forbids
// changing the body of a shape that is still active in a space, so the removal has to precede
// cpShapeSetBody.
void PhysicsShape::moveLibraryShapes(cpBody* body)
{
    auto move = [this, body]() {
        for (cpShape* shape : _libraryShapes) {
            // Still in a space when its body left the world while the space
            // was locked: nothing else takes it out.
            if (cpSpace* in = cpShapeGetSpace(shape))
                cpSpaceRemoveShape(in, shape);
            cpShapeSetBody(shape, body);
        }
    };
    // The first shape stands for all of them. With no library shapes the space is null and the
    // move runs at once, over nothing.
    cpSpace* space = _libraryShapes.empty() ? nullptr : cpShapeGetSpace(_libraryShapes.front());
    if (space && cpSpaceIsLocked(space)) {
        // A locked space refuses removals, so the move is handed over for later. The retain keeps
        // this object, and the shape list the move walks, alive until then.
        retain();
        PhysicsWorld::runWhenUnlocked(space, [this, move]() {
            move();
            // Must stay the last statement: it may drop the final reference and destroy the shape.
            release();
        });
        return;
    }
    move();
}

// Leaves the old body first, then moves the library shapes, to the shared static body when the
// argument is null. Passing the current body does nothing. It does not call the new body to add
// the shape or its mass.
void PhysicsShape::setBody(PhysicsBody* body)
{
    if (body == _body)
        return;
    if (_body)
        _body->removeShape(this, true);
    moveLibraryShapes(body ? body->getCPBody() : sharedStaticBody());
    _body = body;
}

// The centroid weighted by area, not the mean of the corners. For (0,0), (6,0), (0,3) it is (2,1).
// Null or empty input gives the zero vector.
Vec2 PhysicsShape::getPolygonCenter(const Vec2* points, int count)
{
    if (!points || count <= 0)
        return Vec2::ZERO;
    std::vector<cpVect> verts = toCpArray(points, count);
    return toVec2(cpCentroidForPoly(count, verts.data()));
}

// Shifts the points in place so that their centroid lands on center. With the triangle (0,0),
// (6,0), (0,3) and center (10,0), the centroid (2,1) is taken off and (10,0) added, so the first
// corner ends at (8,-1).
void PhysicsShape::recenterPoints(Vec2* points, int count, const Vec2& center)
{
    if (!points || count <= 0)
        return;
    const Vec2 centroid = getPolygonCenter(points, count);
    for (int i = 0; i < count; ++i) {
        points[i] -= centroid;
        if (center != Vec2::ZERO)
            points[i] += center;
    }
}

// ---- circle ----

PhysicsShapeCircle* PhysicsShapeCircle::create(float radius, const PhysicsMaterial& material, const Vec2& offset)
{
    auto* shape = new PhysicsShapeCircle();
    bool ok = true;
    if (!finiteSize(radius))
        ok = refuse("PhysicsShapeCircle::create", "the radius is negative or not finite");
    else if (!finitePoints(&offset, 1))
        ok = refuse("PhysicsShapeCircle::create", "the offset is not finite");
    if (ok) {
        shape->_type = CIRCLE;
        // The unscaled radius and offset, from which applyPendingScale computes later sizes.
        shape->_baseRadius = radius;
        shape->_baseOffset = offset;
        cpShape* circle = cpCircleShapeNew(sharedStaticBody(), radius, toCp(offset));
        shape->addLibraryShape(circle);
        ok = circle != nullptr;
        if (ok)
            shape->finishCreation(material);
    }
    return finish(shape, ok);
}

float PhysicsShapeCircle::calculateArea(float radius)
{
    // An inner radius of 0 means a full disc: radius 2 gives about 12.57.
    return static_cast<float>(cpAreaForCircle(0, radius));
}

// Moment about the body's origin, so the offset adds to it: mass times (half the squared radius
// plus the squared offset length). Mass 4, radius 2 and offset (3,0) give 4 * (2 + 9) = 44.
float PhysicsShapeCircle::calculateMoment(float mass, float radius, const Vec2& offset)
{
    if (mass == PHYSICS_INFINITY)
        return PHYSICS_INFINITY;
    return static_cast<float>(cpMomentForCircle(mass, 0, radius, toCp(offset)));
}

float PhysicsShapeCircle::calculateDefaultMoment()
{
    return calculateMoment(_mass, getRadius(), getOffset());
}

float PhysicsShapeCircle::getRadius() const
{
    // front() needs a registered shape. That holds for objects a factory returned, since a failed
    // creation deletes the object.
    return static_cast<float>(cpCircleShapeGetRadius(_libraryShapes.front()));
}

Vec2 PhysicsShapeCircle::getOffset()
{
    return toVec2(cpCircleShapeGetOffset(_libraryShapes.front()));
}

float PhysicsShapeCircle::computeArea()
{
    return calculateArea(getRadius());
}

// A circle cannot become an ellipse, so unequal factors are ignored and the old scale stays.
void PhysicsShapeCircle::setScale(float scaleX, float scaleY)
{
    if (scaleX != scaleY)
        return;
    PhysicsShape::setScale(scaleX, scaleY);
}

void PhysicsShapeCircle::applyPendingScale()
{
    // A scale of -2 on both axes doubles the radius, which must not turn negative.
    const float factor = std::fabs(_newScaleX);
    cpShape* circle = _libraryShapes.front();
    cpCircleShapeSetRadius(circle, _baseRadius * factor);
    cpCircleShapeSetOffset(circle, toCp(_baseOffset * factor));
    PhysicsShape::applyPendingScale();
}

// ---- polygon and box ----

bool PhysicsShapePolygon::initPolygon(const Vec2* points, int count, const Vec2& offset, float radius)
{
    // cpPolyShapeNew keeps the convex hull of the points, so a concave outline is filled out and
    // inner points vanish: a square with a fifth point in its middle ends up with four corners.
    std::vector<cpVect> verts = toCpArray(points, count);
    cpShape* polygon = cpPolyShapeNew(sharedStaticBody(), count, verts.data(), cpTransformTranslate(toCp(offset)),
                                      radius);
    if (!polygon)
        return false;
    addLibraryShape(polygon);
    // The base points are read back from the library, not copied from the input, so they match the
    // hull in count and order and already contain the offset. Scaling therefore scales the offset
    // too.
    const int n = cpPolyShapeGetCount(polygon);
    for (int i = 0; i < n; ++i)
        _basePoints.push_back(toVec2(cpPolyShapeGetVert(polygon, i)));
    return true;
}

PhysicsShapePolygon* PhysicsShapePolygon::create(const Vec2* points, int count, const PhysicsMaterial& material,
                                                 const Vec2& offset, float radius)
{
    auto* shape = new PhysicsShapePolygon();
    const char* name = "PhysicsShapePolygon::create";
    bool ok = checkPoints(name, points, count, 3);
    if (ok && (!finiteSize(radius) || !finitePoints(&offset, 1)))
        ok = refuse(name, "the radius or the offset is refused");
    if (ok) {
        // Equal or collinear points make no polygon.
        std::vector<cpVect> hull = toCpArray(points, count);
        // Reduces a scratch copy in place just to count the corners; (0,0), (1,0), (2,0) leave two
        // and are refused. initPolygon starts again from the caller's points.
        if (cpConvexHull(count, hull.data(), hull.data(), nullptr, 0.0) < 3)
            ok = refuse(name, "the points' hull has fewer than three corners");
    }
    if (ok) {
        shape->_type = POLYGON;
        ok = shape->initPolygon(points, count, offset, radius);
        if (ok)
            shape->finishCreation(material);
    }
    return finish(shape, ok);
}

// The result is signed: counter-clockwise points give a positive area, clockwise ones a negative.
// Rounding is left out here, whereas computeArea includes the shape's radius.
float PhysicsShapePolygon::calculateArea(const Vec2* points, int count)
{
    if (!points || count <= 0)
        return 0.0f;
    std::vector<cpVect> verts = toCpArray(points, count);
    return static_cast<float>(cpAreaForPoly(count, verts.data(), 0));
}

float PhysicsShapePolygon::calculateMoment(float mass, const Vec2* points, int count, const Vec2& offset, float radius)
{
    if (mass == PHYSICS_INFINITY)
        return PHYSICS_INFINITY;
    if (!points || count <= 0)
        return 0.0f;
    std::vector<cpVect> verts = toCpArray(points, count);
    return static_cast<float>(cpMomentForPoly(mass, count, verts.data(), toCp(offset), radius));
}

float PhysicsShapePolygon::calculateDefaultMoment()
{
    if (_mass == PHYSICS_INFINITY)
        return PHYSICS_INFINITY;
    cpShape* polygon = _libraryShapes.front();
    std::vector<Vec2> points(static_cast<size_t>(getPointsCount()));
    getPoints(points.data());
    // The offset is zero because the library's corners already contain the one given at creation;
    // passing it again would count it twice.
    return calculateMoment(_mass, points.data(), static_cast<int>(points.size()), Vec2::ZERO,
                           static_cast<float>(cpPolyShapeGetRadius(polygon)));
}

Vec2 PhysicsShapePolygon::getPoint(int i) const
{
    cpShape* polygon = _libraryShapes.front();
    // The zero vector for a bad index can also be a real corner, so callers should check against
    // getPointsCount.
    if (i < 0 || i >= cpPolyShapeGetCount(polygon))
        return Vec2::ZERO;
    return toVec2(cpPolyShapeGetVert(polygon, i));
}

// The buffer must hold getPointsCount() entries, which can be fewer than were passed to create,
// because the hull drops points.
void PhysicsShapePolygon::getPoints(Vec2* outPoints) const
{
    if (!outPoints)
        return;
    const int n = getPointsCount();
    for (int i = 0; i < n; ++i)
        outPoints[i] = getPoint(i);
}

int PhysicsShapePolygon::getPointsCount() const
{
    return cpPolyShapeGetCount(_libraryShapes.front());
}

Vec2 PhysicsShapePolygon::getCenter()
{
    std::vector<Vec2> points(static_cast<size_t>(getPointsCount()));
    getPoints(points.data());
    return getPolygonCenter(points.data(), static_cast<int>(points.size()));
}

// Includes the rounding: a 10 by 4 box with radius 1 has 40 plus 1 * (pi + 28), about 71.1.
float PhysicsShapePolygon::computeArea()
{
    cpShape* polygon = _libraryShapes.front();
    std::vector<cpVect> verts;
    for (int i = 0; i < cpPolyShapeGetCount(polygon); ++i)
        verts.push_back(cpPolyShapeGetVert(polygon, i));
    return static_cast<float>(cpAreaForPoly(static_cast<int>(verts.size()), verts.data(), cpPolyShapeGetRadius(polygon)));
}

void PhysicsShapePolygon::applyPendingScale()
{
    std::vector<cpVect> verts;
    for (const Vec2& p : _basePoints)
        verts.push_back(cpv(p.x * _newScaleX, p.y * _newScaleY));
    // Mirroring on one axis turns the corners clockwise, and the raw setter below takes them as
    // given without building a hull, so the order is reversed. With both factors negative the
    // shape is just turned by half a circle and the order still fits.
    if (_newScaleX * _newScaleY < 0.0f)
        std::reverse(verts.begin(), verts.end());
    // Replaces the corners alone; the rounding radius keeps its size at any scale.
    cpPolyShapeSetVertsRaw(_libraryShapes.front(), static_cast<int>(verts.size()), verts.data());
    PhysicsShape::applyPendingScale();
}

PhysicsShapeBox* PhysicsShapeBox::create(const Size& size, const PhysicsMaterial& material, const Vec2& offset,
                                         float radius)
{
    auto* shape = new PhysicsShapeBox();
    bool ok = true;
    if (!finiteSize(size.width) || !finiteSize(size.height) || !finiteSize(radius) || !finitePoints(&offset, 1))
        ok = refuse("PhysicsShapeBox::create", "the size, radius or offset is negative or not finite");
    else if (size.width == 0.0f || size.height == 0.0f)
        ok = refuse("PhysicsShapeBox::create", "a box whose width or height is 0 has no area");
    if (ok) {
        shape->_type = BOX;
        const float w = size.width / 2, h = size.height / 2;
        // Counter-clockwise, as the library needs; the size reads vertices 0 to 2.
        const Vec2 points[4] = {Vec2(-w, -h), Vec2(w, -h), Vec2(w, h), Vec2(-w, h)};
        std::vector<cpVect> verts = toCpArray(points, 4);
        // The raw constructor takes no transform, so the offset is added by hand.
        for (cpVect& v : verts)
            v = cpvadd(v, toCp(offset));
        // The raw form skips the hull step and so preserves the corner order that getSize depends
        // on.
        cpShape* polygon = cpPolyShapeNewRaw(sharedStaticBody(), 4, verts.data(), radius);
        ok = polygon != nullptr;
        if (ok) {
            shape->addLibraryShape(polygon);
            for (const cpVect& v : verts)
                shape->_basePoints.push_back(toVec2(v));
            shape->finishCreation(material);
        }
    }
    return finish(shape, ok);
}

// Side lengths between corners 0 and 1, then 1 and 2, without the rounding radius: (-5,-2),
// (5,-2), (5,2) give 10 by 4. The order reversed by a mirroring scale still starts with a
// horizontal side, so this holds there too.
Size PhysicsShapeBox::getSize() const
{
    cpShape* polygon = _libraryShapes.front();
    const float width = static_cast<float>(cpvlength(cpvsub(cpPolyShapeGetVert(polygon, 0), cpPolyShapeGetVert(polygon, 1))));
    const float height = static_cast<float>(cpvlength(cpvsub(cpPolyShapeGetVert(polygon, 1), cpPolyShapeGetVert(polygon, 2))));
    return Size(width, height);
}

// ---- edges ----

PhysicsShapeEdgeSegment* PhysicsShapeEdgeSegment::create(const Vec2& a, const Vec2& b, const PhysicsMaterial& material,
                                                         float border)
{
    auto* shape = new PhysicsShapeEdgeSegment();
    const char* name = "PhysicsShapeEdgeSegment::create";
    const Vec2 ends[2] = {a, b};
    // Two ends are always passed, so this amounts to a check that they are finite.
    bool ok = checkPoints(name, ends, 2, 2);
    if (ok && !finiteSize(border))
        ok = refuse(name, "the border is negative or not finite");
    if (ok) {
        shape->_type = EDGESEGMENT;
        shape->_baseA = a;
        shape->_baseB = b;
        cpShape* segment = cpSegmentShapeNew(sharedStaticBody(), toCp(a), toCp(b), border);
        ok = segment != nullptr;
        if (ok) {
            shape->addLibraryShape(segment);
            shape->finishCreation(material);
            // Has to follow finishCreation, which would otherwise replace it with a mass derived
            // from the density.
            shape->_mass = PHYSICS_INFINITY;
            shape->_moment = PHYSICS_INFINITY;
        }
    }
    return finish(shape, ok);
}

Vec2 PhysicsShapeEdgeSegment::getPointA() const
{
    return toVec2(cpSegmentShapeGetA(_libraryShapes.front()));
}

Vec2 PhysicsShapeEdgeSegment::getPointB() const
{
    return toVec2(cpSegmentShapeGetB(_libraryShapes.front()));
}

Vec2 PhysicsShapeEdgeSegment::getCenter()
{
    return (getPointA() + getPointB()) * 0.5f;
}

void PhysicsShapeEdgeSegment::applyPendingScale()
{
    // Moves the ends only; the border keeps its width.
    cpSegmentShapeSetEndpoints(_libraryShapes.front(), cpv(_baseA.x * _newScaleX, _baseA.y * _newScaleY),
                               cpv(_baseB.x * _newScaleX, _baseB.y * _newScaleY));
    PhysicsShape::applyPendingScale();
}

// Builds one library segment for each side. Four points make sides 0-1, 1-2, 2-3 and 3-0 when
// closed, and the first three when open, where the modulo has no effect. If a segment fails, the
// earlier ones stay registered and are freed when finish deletes the object.
bool PhysicsShapeEdgeSegments::initSegments(const Vec2* points, int count, bool closed, float border)
{
    const int segments = closed ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
        const Vec2& a = points[i];
        const Vec2& b = points[(i + 1) % count];
        cpShape* segment = cpSegmentShapeNew(sharedStaticBody(), toCp(a), toCp(b), border);
        if (!segment)
            return false;
        addLibraryShape(segment);
        // Two entries for each library shape, in the same order; applyPendingScale finds the ends
        // of shape i at 2 * i and 2 * i + 1.
        _baseEnds.push_back(a);
        _baseEnds.push_back(b);
    }
    return true;
}

void PhysicsShapeEdgeSegments::applyPendingScale()
{
    for (size_t i = 0; i < _libraryShapes.size(); ++i) {
        const Vec2& a = _baseEnds[2 * i];
        const Vec2& b = _baseEnds[2 * i + 1];
        cpSegmentShapeSetEndpoints(_libraryShapes[i], cpv(a.x * _newScaleX, a.y * _newScaleY),
                                   cpv(b.x * _newScaleX, b.y * _newScaleY));
    }
    PhysicsShape::applyPendingScale();
}

// Shared creation path of the edge polygon, box and chain. The input is checked before anything is
// built, and the infinite mass and moment are set after finishCreation for the same reason as in
// the single segment.
bool PhysicsShapeEdgeSegments::initEdges(const char* name, int type, const Vec2* points, int count, bool closed,
                                         float border, const PhysicsMaterial& material)
{
    if (!checkPoints(name, points, count, 2))
        return false;
    if (!finiteSize(border))
        return refuse(name, "the border is negative or not finite");
    _type = type;
    if (!initSegments(points, count, closed, border))
        return false;
    finishCreation(material);
    _mass = PHYSICS_INFINITY;
    _moment = PHYSICS_INFINITY;
    return true;
}

PhysicsShapeEdgePolygon* PhysicsShapeEdgePolygon::create(const Vec2* points, int count,
                                                         const PhysicsMaterial& material, float border)
{
    auto* shape = new PhysicsShapeEdgePolygon();
    return finish(shape, shape->initEdges("PhysicsShapeEdgePolygon::create", EDGEPOLYGON, points, count, true, border,
                                          material));
}

Vec2 PhysicsShapeEdgePolygon::getCenter()
{
    std::vector<Vec2> points(static_cast<size_t>(getPointsCount()));
    getPoints(points.data());
    return getPolygonCenter(points.data(), static_cast<int>(points.size()));
}

void PhysicsShapeEdgePolygon::getPoints(Vec2* outPoints) const
{
    if (!outPoints)
        return;
    // In a closed outline the start points of the segments cover all corners, so the buffer needs
    // as many entries as there are segments.
    for (size_t i = 0; i < _libraryShapes.size(); ++i)
        outPoints[i] = toVec2(cpSegmentShapeGetA(_libraryShapes[i]));
}

int PhysicsShapeEdgePolygon::getPointsCount() const
{
    return static_cast<int>(_libraryShapes.size());
}

PhysicsShapeEdgeBox* PhysicsShapeEdgeBox::create(const Size& size, const PhysicsMaterial& material, float border,
                                                 const Vec2& offset)
{
    auto* shape = new PhysicsShapeEdgeBox();
    const char* name = "PhysicsShapeEdgeBox::create";
    // Checked here because a negative size would still yield finite corners, which initEdges
    // accepts. A size of 0 passes, unlike for the solid box.
    if (!finiteSize(size.width) || !finiteSize(size.height)) {
        refuse(name, "the size is negative or not finite");
        return finish(shape, false);
    }
    const float w = size.width / 2, h = size.height / 2;
    const Vec2 corners[4] = {Vec2(offset.x - w, offset.y - h), Vec2(offset.x + w, offset.y - h),
                             Vec2(offset.x + w, offset.y + h), Vec2(offset.x - w, offset.y + h)};
    return finish(shape, shape->initEdges(name, EDGEBOX, corners, 4, true, border, material));
}

PhysicsShapeEdgeChain* PhysicsShapeEdgeChain::create(const Vec2* points, int count, const PhysicsMaterial& material,
                                                     float border)
{
    auto* shape = new PhysicsShapeEdgeChain();
    // False leaves the outline open: no segment joins the last point to the first.
    return finish(shape, shape->initEdges("PhysicsShapeEdgeChain::create", EDGECHAIN, points, count, false, border,
                                          material));
}

Vec2 PhysicsShapeEdgeChain::getCenter()
{
    std::vector<Vec2> points(static_cast<size_t>(getPointsCount()));
    getPoints(points.data());
    return getPolygonCenter(points.data(), static_cast<int>(points.size()));
}

void PhysicsShapeEdgeChain::getPoints(Vec2* outPoints) const
{
    // The empty test protects back() below.
    if (!outPoints || _libraryShapes.empty())
        return;
    size_t i = 0;
    for (; i < _libraryShapes.size(); ++i)
        outPoints[i] = toVec2(cpSegmentShapeGetA(_libraryShapes[i]));
    // An open chain has one point more than segments: with three segments the loop writes three
    // start points, and the end of the last one is the fourth. The buffer must have room for it.
    outPoints[i] = toVec2(cpSegmentShapeGetB(_libraryShapes.back()));
}

int PhysicsShapeEdgeChain::getPointsCount() const
{
    return static_cast<int>(_libraryShapes.size()) + 1;
}

} // namespace veved2d
