/*
 * Collides particles with a box, a plane or a sphere, and reads the script properties of these and
 * of two affectors that hold only settings here. Box and sphere refresh their placement in
 * preUpdateAffector, which has to run before updatePUAffector. That tests a particle where it is
 * and where one more step of direction times _velocityScale would put it. A particle already on
 * the wrong side is stepped back once; in both cases collide changes its motion by _collisionType,
 * adjusts its rotation speed and sets the collided flag. The plane is laid anew when its normal or
 * scale changes.
 */
#include "engine/scene3d/particles/affectors/PUColliders.h"

#include "engine/scene3d/particles/script/PUScriptKeywords.h"
#include "engine/scene3d/particles/system/PUComponentFactory.h"

#include <algorithm>

namespace veved2d {

namespace {

// Bit 2 of the event flags: the particle collided.
constexpr uint32_t kCollided = 4;

} // namespace

// Box

PUBoxCollider* PUBoxCollider::create() { return autoreleasedComponent(new PUBoxCollider()); }

// Rebuilds the box from the current derived position and scale, so a moved or rescaled collider is
// followed. updatePUAffector reads _box and the six bounds without computing them, so it depends
// on this having run first.
void PUBoxCollider::preUpdateAffector(float deltaTime)
{
    PUBaseCollider::preUpdateAffector(deltaTime);
    const Vec3 centre = getDerivedPosition();
    // Sizes are full edge lengths, so the bounds lie half a size to each side of the centre: a
    // width of 100 at x scale 2 with centre x 10 gives w = 200, _xmin = -90 and _xmax = 110.
    const float w = _width * _affectorScale.x, h = _height * _affectorScale.y, d = _depth * _affectorScale.z;
    populateAlignedBox(_box, centre, w, h, d);
    _xmin = centre.x - 0.5f * w;
    _xmax = centre.x + 0.5f * w;
    _ymin = centre.y - 0.5f * h;
    _ymax = centre.y + 0.5f * h;
    _zmin = centre.z - 0.5f * d;
    _zmax = centre.z + 0.5f * d;
}

// Tests the given spot rather than the particle's own position, so the same check serves the
// current and the predicted place. In box mode a box of the particle's size is put at that spot.
bool PUBoxCollider::inside(const PUParticle3D& particle, const Vec3& at) const
{
    if (_intersectionType == IT_POINT)
        return _box.containPoint(at);
    AABB own;
    populateAlignedBox(own, at, particle.width, particle.height, particle.depth);
    return _box.intersects(own);
}

void PUBoxCollider::updatePUAffector(PUParticle3D* particle, float /*deltaTime*/)
{
    // inside treats every type but IT_POINT as a box, so other values have to be turned away here.
    if (_intersectionType != IT_POINT && _intersectionType != IT_BOX)
        return;
    _predictedPosition = particle->position + particle->direction * _velocityScale;
    // Equality means the particle is on its allowed side: inside for an inner collider, outside
    // otherwise. From there it collides only if the predicted place is on the other side, and then
    // without being moved.
    if (inside(*particle, particle->position) == _innerCollision) {
        if (inside(*particle, _predictedPosition) == _innerCollision)
            return;
    } else {
        // Already on the wrong side: one step is taken back first, and collide then measures its
        // distances from the stepped-back position.
        particle->position -= particle->direction * _velocityScale;
    }
    collide(particle);
}

void PUBoxCollider::collide(PUParticle3D* particle)
{
    if (_collisionType == CT_BOUNCE || _collisionType == CT_FLOW) {
        const Vec3& p = particle->position;
        // Signed distances to the six faces, negative beyond a face. The smallest picks the axis:
        // with bounds of -50 and 50, a particle at (60, 0, 0) has 110 and -10 on x and 50
        // elsewhere, so -10 selects x. On a tie x goes before y and y before z.
        const float sides[6] = {p.x - _xmin, _xmax - p.x, p.y - _ymin, _ymax - p.y, p.z - _zmin, _zmax - p.z};
        const float smallest = *std::min_element(sides, sides + 6);
        // Stays null if the first distance is NaN: min_element then keeps it and no equality
        // holds, hence the checks below.
        float* component = nullptr;
        if (sides[0] == smallest || sides[1] == smallest)
            component = &particle->direction.x;
        else if (sides[2] == smallest || sides[3] == smallest)
            component = &particle->direction.y;
        else if (sides[4] == smallest || sides[5] == smallest)
            component = &particle->direction.z;
        if (_collisionType == CT_BOUNCE) {
            if (component)
                *component = -*component;
            // Scales all three components, not just the turned one: direction (10, 4, 0) hitting
            // an x face with a bouncyness of 0.5 leaves as (-5, 2, 0).
            particle->direction *= _bouncyness;
        } else {
            if (component)
                *component = 0.0f;
            particle->direction *= -_friction;
        }
    }
    // Reached for CT_NONE too, so such a collision still changes the rotation speed and raises the
    // flag.
    calculateRotationSpeedAfterCollision(particle);
    particle->addEventFlags(kCollided);
}

// A target of another class gets only the base attributes. The bounds and _box are left out
// because the target's own preUpdateAffector derives them.
void PUBoxCollider::copyAttributesTo(PUAffector* affector)
{
    PUBaseCollider::copyAttributesTo(affector);
    auto* box = dynamic_cast<PUBoxCollider*>(affector);
    if (!box || box == this)
        return;
    box->_width = _width;
    box->_height = _height;
    box->_depth = _depth;
    box->_innerCollision = _innerCollision;
}

// Plane

PUPlaneCollider* PUPlaneCollider::create() { return autoreleasedComponent(new PUPlaneCollider()); }

// The plane is laid at once because collisions are tested against _plane, never against _normal.
PUPlaneCollider::PUPlaneCollider() : _normal(PUDefaultPlaneColliderNormal) { _plane.redefine(_normal, _position); }

void PUPlaneCollider::setNormal(const Vec3& normal)
{
    // _normal keeps the value as given for getNormal, notifyRescaled and copies, while _plane does
    // the testing, so the two have to change together.
    _normal = normal;
    _plane.redefine(_normal, getDerivedPosition());
}

// The scale argument itself is not used; the plane is laid again through the derived position as
// it is now.
void PUPlaneCollider::notifyRescaled(const Vec3& /*scale*/) { _plane.redefine(_normal, getDerivedPosition()); }

void PUPlaneCollider::updatePUAffector(PUParticle3D* particle, float deltaTime)
{
    // A zero normal holds every point: there is no side to keep.
    if (_intersectionType != IT_POINT || _plane.normal.isZero())
        return;
    _predictedPosition = particle->position + particle->direction * _velocityScale;
    // Written as a negation so that a particle exactly on the plane, or one with a NaN distance,
    // counts as behind it.
    if (!(_plane.getDistance(particle->position) > 0.0f)) {
        particle->position -= particle->direction * _velocityScale;
        collide(particle, deltaTime);
    } else if (!(_plane.getDistance(_predictedPosition) > 0.0f)) {
        // Still in front, but the next step would end on or behind the plane, so the particle is
        // turned without being stepped back.
        collide(particle, deltaTime);
    }
}

void PUPlaneCollider::collide(PUParticle3D* particle, float deltaTime)
{
    // Measured before the direction changes: a bounce restores this speed after reflecting the
    // unit vector, and a flow uses it for the push.
    const float length = particle->direction.length();
    if (_collisionType == CT_BOUNCE) {
        Vec3 n = particle->direction;
        n.normalize();
        const Vec3& N = _plane.normal;
        // Mirrors the unit direction about a unit normal. Direction (3, -4, 0) against normal (0,
        // 1, 0) has length 5 and n = (0.6, -0.8, 0), which reflects to (0.6, 0.8, 0); with a
        // bouncyness of 0.5 the result is (1.5, 2, 0).
        particle->direction = (n - N * (2.0f * n.dot(N))) * (length * _bouncyness);
    } else if (_collisionType == CT_FLOW) {
        // Flow lifts the particle along the normal and keeps its direction: with a unit normal,
        // speed 10 and a deltaTime of 0.1 move it by 1.
        particle->position += _plane.normal * (length * deltaTime);
    }
    calculateRotationSpeedAfterCollision(particle);
    particle->addEventFlags(kCollided);
}

// Goes through setNormal so that the target's plane passes through the target's own derived
// position, not through this one's.
void PUPlaneCollider::copyAttributesTo(PUAffector* affector)
{
    PUBaseCollider::copyAttributesTo(affector);
    auto* plane = dynamic_cast<PUPlaneCollider*>(affector);
    if (plane && plane != this)
        plane->setNormal(_normal);
}

// Sphere

PUSphereCollider* PUSphereCollider::create() { return autoreleasedComponent(new PUSphereCollider()); }

// The radius is held twice, and both copies are unscaled; the scale is applied where collisions
// are tested.
void PUSphereCollider::setRadius(float radius)
{
    _radius = radius;
    _sphere.radius = radius;
}

float PUSphereCollider::averageScale() const
{
    // A sphere has one radius, so uneven scales are averaged. The factor falls just short of a
    // third: scale (1, 1, 1) gives 0.9999, and a radius of 100 then acts as 99.99.
    return (_affectorScale.x + _affectorScale.y + _affectorScale.z) * 0.3333f;
}

void PUSphereCollider::preUpdateAffector(float deltaTime)
{
    PUBaseCollider::preUpdateAffector(deltaTime);
    _sphere.centre = getDerivedPosition();
}

void PUSphereCollider::updatePUAffector(PUParticle3D* particle, float /*deltaTime*/)
{
    if (_intersectionType != IT_POINT)
        return;
    const float R = averageScale() * _radius;
    Vec3 v = particle->position - _sphere.centre;
    float d = v.length();
    // True on the wrong side: d > R for an inner collider, d <= R for an outer one. The test on
    // the predicted position below is the same one turned round.
    if (_innerCollision == (d > R)) {
        particle->position -= particle->direction * _velocityScale;
        // v and d were measured before the step back, so collide works with the place where the
        // particle was found.
        collide(particle, v, d);
        return;
    }
    _predictedPosition = particle->position + particle->direction * _velocityScale;
    v = _predictedPosition - _sphere.centre;
    d = v.length();
    if (_innerCollision != (d > R))
        return;
    collide(particle, v, d);
}

// v runs from the centre to the tested point and d is its length. Flow rescales v to the surface,
// replacing any step back: v = (30, 40, 0) with d = 50 and a scaled radius of 100 becomes (60, 80,
// 0).
void PUSphereCollider::collide(PUParticle3D* particle, const Vec3& v, float d)
{
    if (_collisionType == CT_BOUNCE) {
        const float length = particle->direction.length();
        Vec3 n = particle->direction;
        n.normalize();
        Vec3 m = v;
        m.normalize();
        // The same mirror formula as for the plane, with the outward radial direction m as the
        // normal. Its sign does not matter, since m enters twice.
        particle->direction = (n - m * (2.0f * n.dot(m))) * (length * _bouncyness);
    } else if (_collisionType == CT_FLOW && d > 0.0f) {
        // At the centre there is no way out to the surface.
        particle->position = _sphere.centre + v * (averageScale() * _radius / d);
    }
    calculateRotationSpeedAfterCollision(particle);
    particle->addEventFlags(kCollided);
}

void PUSphereCollider::copyAttributesTo(PUAffector* affector)
{
    PUBaseCollider::copyAttributesTo(affector);
    auto* sphere = dynamic_cast<PUSphereCollider*>(affector);
    if (!sphere || sphere == this)
        return;
    sphere->_radius = _radius;
    // Brings the centre along as well; it holds until the target's next preUpdateAffector replaces
    // it.
    sphere->_sphere = _sphere;
    sphere->_innerCollision = _innerCollision;
}

// Inter-particle collider and collision avoidance

PUParticle3DInterParticleCollider* PUParticle3DInterParticleCollider::create()
{
    return autoreleasedComponent(new PUParticle3DInterParticleCollider());
}

void PUParticle3DInterParticleCollider::copyAttributesTo(PUAffector* affector)
{
    PUBaseCollider::copyAttributesTo(affector);
    auto* collider = dynamic_cast<PUParticle3DInterParticleCollider*>(affector);
    if (!collider || collider == this)
        return;
    collider->_adjustment = _adjustment;
    collider->_response = _response;
}

PUCollisionAvoidanceAffector* PUCollisionAvoidanceAffector::create()
{
    return autoreleasedComponent(new PUCollisionAvoidanceAffector());
}

void PUCollisionAvoidanceAffector::copyAttributesTo(PUAffector* affector)
{
    PUAffector::copyAttributesTo(affector);
    if (auto* avoidance = dynamic_cast<PUCollisionAvoidanceAffector*>(affector))
        avoidance->_radius = _radius;
}

// Translators

bool PUBoxColliderTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    // Each property has a short and a prefixed name, except inner_collision. A known name whose
    // value can't be read runs down the chain to false, just like an unknown name.
    const bool handled =
        readAffectorProperty<PUBoxCollider>(compiler, node, [](PUBoxCollider& box, const PUAffectorProperty& p) {
            float value = 0.0f;
            bool flag = false;
            if (p.is("box_width", "box_collider_width") && p.real(&value))
                box.setWidth(value);
            else if (p.is("box_height", "box_collider_height") && p.real(&value))
                box.setHeight(value);
            else if (p.is("box_depth", "box_collider_depth") && p.real(&value))
                box.setDepth(value);
            else if (p.is("inner_collision") && p.flag(&flag))
                box.setInnerCollision(flag);
            else
                return false;
            return true;
        });
    // The base translator is asked only when the box did not take the property, so the box's own
    // names win.
    return handled || PUBaseColliderTranslator::translateChildProperty(compiler, node);
}

bool PUPlaneColliderTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    // setNormal lays the plane as soon as the property is read, through the position derived at
    // that moment.
    const bool handled = readAffectorProperty<PUPlaneCollider>(
        compiler, node, [](PUPlaneCollider& plane, const PUAffectorProperty& p) {
            Vec3 normal;
            if (!p.is("normal", "plane_collider_normal") || !p.vector(&normal))
                return false;
            plane.setNormal(normal);
            return true;
        });
    return handled || PUBaseColliderTranslator::translateChildProperty(compiler, node);
}

bool PUSphereColliderTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    const bool handled = readAffectorProperty<PUSphereCollider>(
        compiler, node, [](PUSphereCollider& sphere, const PUAffectorProperty& p) {
            float value = 0.0f;
            bool flag = false;
            if (p.is("radius", "sphere_collider_radius") && p.real(&value))
                sphere.setRadius(value);
            else if (p.is("inner_collision") && p.flag(&flag))
                sphere.setInnerCollision(flag);
            else
                return false;
            return true;
        });
    return handled || PUBaseColliderTranslator::translateChildProperty(compiler, node);
}

bool PUInterParticleColliderTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    // The settings of the collider base are not tried here: whatever is not one of these two
    // properties gives false.
    return readAffectorProperty<PUParticle3DInterParticleCollider>(
        compiler, node, [](PUParticle3DInterParticleCollider& collider, const PUAffectorProperty& p) {
            float value = 0.0f;
            std::string word;
            if (p.is("adjustment", "ip_adjustment") && p.real(&value)) {
                collider.setAdjustment(value);
            } else if (p.is("collision_response", "ip_collision_response") && p.word(&word)) {
                // An unknown word returns false and leaves the response as it was.
                if (word == "average_velocity")
                    collider.setInterParticleCollisionResponse(PUParticle3DInterParticleCollider::IPCR_AVERAGE_VELOCITY);
                else if (word == "angle_based_velocity")
                    collider.setInterParticleCollisionResponse(
                        PUParticle3DInterParticleCollider::IPCR_ANGLE_BASED_VELOCITY);
                else
                    return false;
            } else {
                return false;
            }
            return true;
        });
}

bool PUCollisionAvoidanceAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    return readAffectorProperty<PUCollisionAvoidanceAffector>(
        compiler, node, [](PUCollisionAvoidanceAffector& avoidance, const PUAffectorProperty& p) {
            float value = 0.0f;
            if (!p.is("avoidance_radius") || !p.real(&value))
                return false;
            avoidance.setRadius(value);
            return true;
        });
}

} // namespace veved2d
