/*
 * Holds what colliders, force affectors and their script translators build on: plane geometry,
 * collision settings, and helpers for reading values and handling owned attributes.
 * PUAffectorProperty checks a property before reading it, and the translators act on its true or
 * false. Attributes pass as raw pointers: newFixedPUAttribute and clonePUAttribute create one for
 * the caller, and replacePUAttribute moves it into a slot and frees the old one.
 */
#include "engine/scene3d/particles/affectors/PUBaseAffectors.h"

#include "engine/scene3d/particles/script/PUDynamicAttributeTranslator.h"
#include "engine/scene3d/particles/system/PUComponentFactory.h"
#include "engine/scene3d/particles/system/PUDynamicAttribute.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"
#include "engine/renderer/shaders/GLProgram.h"

namespace veved2d {

// Collision plane

void CollisionPlane::redefine(const Vec3& newNormal, const Vec3& point)
{
    normal = newNormal;
    // Makes normal · p + d zero for points on the plane. Normal (0, 1, 0) through (0, 5, 0) gives
    // d = -5, so a point at height 7 gets 2 and one below the plane a negative value.
    d = -newNormal.dot(point);
}

void CollisionPlane::redefine(const Vec3& p1, const Vec3& p2, const Vec3& p3)
{
    Vec3 cross;
    // The order of the points decides which way the normal faces: (0, 0, 0), (1, 0, 0), (0, 1, 0)
    // give (0, 0, 1), and swapping the last two flips it. The points must not lie on one line, as
    // the cross product is then zero.
    Vec3::cross(p2 - p1, p3 - p1, &cross);
    cross.normalize();
    normal = cross;
    d = -normal.dot(p1);
}

// Removes the part of v along the normal and keeps the part within the plane. This needs a unit
// normal: with (0, 1, 0), the vector (3, -2, 1) becomes (3, 0, 1).
Vec3 CollisionPlane::projectVector(const Vec3& v) const
{
    // (I − n nᵀ) v
    const float n[3] = {normal.x, normal.y, normal.z};
    const float in[3] = {v.x, v.y, v.z};
    float out[3];
    for (int row = 0; row < 3; ++row) {
        out[row] = 0.0f;
        for (int col = 0; col < 3; ++col)
            out[row] += ((row == col ? 1.0f : 0.0f) - n[row] * n[col]) * in[col];
    }
    return Vec3(out[0], out[1], out[2]);
}

// Collider base

void PUBaseCollider::preUpdateAffector(float deltaTime)
{
    PUParticleSystem3D* system = getPUParticleSystem();
    // Worked out ahead of the particle updates, as it depends on deltaTime. Without a system the
    // scale counts as 1.
    _velocityScale = (system ? system->getParticleSystemScaleVelocity() : 1.0f) * deltaTime;
}

// Friction slows the spin and chance picks its direction: 0.25 gives a factor of -0.75 or 0.75,
// and 1 stops it. Both speeds get the same factor.
void PUBaseCollider::calculateRotationSpeedAfterCollision(PUParticle3D* particle) const
{
    if (!particle || particle->particleType != PUParticleType::Visual)
        return;
    float factor = _friction - 1.0f;
    if (randomFloat01() > 0.5f)
        factor = -factor;
    particle->zRotationSpeed *= factor;
    particle->rotationSpeed *= factor;
}

// Sizes are full extents, so half goes to each side: width 2 around x = 5 spans 4 to 6.
void PUBaseCollider::populateAlignedBox(AABB& box, const Vec3& centre, float width, float height, float depth)
{
    const Vec3 half(0.5f * width, 0.5f * height, 0.5f * depth);
    box._min = centre - half;
    box._max = centre + half;
}

// Copies the settings but not _velocityScale, which preUpdateAffector works out anew.
void PUBaseCollider::copyAttributesTo(PUAffector* affector)
{
    PUAffector::copyAttributesTo(affector);
    auto* collider = dynamic_cast<PUBaseCollider*>(affector);
    if (!collider || collider == this)
        return;
    collider->_bouncyness = _bouncyness;
    collider->_friction = _friction;
    collider->_intersectionType = _intersectionType;
    collider->_collisionType = _collisionType;
}

// Force base

const Vec3 PUBaseForceAffector::defaultForceVector(0.0f, 0.0f, 0.0f);

PUBaseForceAffector::PUBaseForceAffector() : _forceVector(defaultForceVector) {}

void PUBaseForceAffector::copyAttributesTo(PUAffector* affector)
{
    PUAffector::copyAttributesTo(affector);
    auto* force = dynamic_cast<PUBaseForceAffector*>(affector);
    if (!force || force == this)
        return;
    force->_forceVector = _forceVector;
    force->_forceApplication = _forceApplication;
}

// Translator support

bool PUAffectorProperty::real(float* value) const
{
    const PUAbstractNode* v = singleValueOf(compiler, prop, PUValueKind::Real);
    return v && PUScriptTranslator::readFloat(*v, value);
}

bool PUAffectorProperty::uint(unsigned int* value) const
{
    const PUAbstractNode* v = singleValueOf(compiler, prop, PUValueKind::UInt);
    return v && PUScriptTranslator::readUInt(*v, value);
}

bool PUAffectorProperty::flag(bool* value) const
{
    const PUAbstractNode* v = singleValueOf(compiler, prop, PUValueKind::Bool);
    return v && PUScriptTranslator::readBool(*v, value);
}

bool PUAffectorProperty::word(std::string* value) const
{
    const PUAbstractNode* v = singleValueOf(compiler, prop, PUValueKind::String);
    return v && PUScriptTranslator::readString(*v, value);
}

bool PUAffectorProperty::vector(Vec3* value) const
{
    // The count is checked before readVec3 runs, so a list that is too short or too long is
    // refused.
    return PUScriptTranslator::validateProperty(compiler, &prop, prop.name, PUValueKind::Vec3)
           && prop.values.size() == 3 && PUScriptTranslator::readVec3(prop.values.begin(), prop.values.end(), value);
}

// The caller owns the result and must pass it on or delete it. Null means the value was not a
// single number.
PUDynamicAttribute* PUAffectorProperty::fixedAttribute() const
{
    float value = 0.0f;
    return real(&value) ? newFixedPUAttribute(value) : nullptr;
}

PUDynamicAttribute* newFixedPUAttribute(float value)
{
    auto* fixed = new PUDynamicAttributeFixed();
    fixed->setValue(value);
    return fixed;
}

// An affector without a system counts as being at time 0.
float puSystemTime(const PUAffector& affector)
{
    PUParticleSystem3D* system = affector.getPUParticleSystem();
    return system ? system->getTimeElapsedSinceStart() : 0.0f;
}

PUDynamicAttribute* translateDynamicAttributeObject(PUScriptCompiler* compiler, PUObjectAbstractNode* child)
{
    PUDynamicAttributeTranslator translator;
    // The translator leaves its result in context. Clearing it first means that a translation
    // which stores nothing returns null, not an older pointer.
    child->context = nullptr;
    translator.translate(compiler, child);
    return static_cast<PUDynamicAttribute*>(child->context);
}

void replacePUAttribute(PUDynamicAttribute*& slot, PUDynamicAttribute* attribute)
{
    // Storing the same pointer again must do nothing, or the slot would keep an attribute that was
    // just deleted.
    if (slot == attribute)
        return;
    delete slot;
    slot = attribute;
}

PUDynamicAttribute* clonePUAttribute(PUDynamicAttribute* attribute) { return attribute ? attribute->clone() : nullptr; }

// Base translators

bool PUBaseColliderTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    return readAffectorProperty<PUBaseCollider>(compiler, node, [](PUBaseCollider& collider, const PUAffectorProperty& p) {
        float value = 0.0f;
        std::string word;
        if (p.is("friction", "collision_friction") && p.real(&value)) {
            collider.setFriction(value);
        } else if (p.is("bouncyness", "collision_bouncyness") && p.real(&value)) {
            collider.setBouncyness(value);
        } else if (p.is("intersection", "collision_intersection") && p.word(&word)) {
            // An unknown word returns false and leaves the current setting as it was.
            if (word == "point")
                collider.setIntersectionType(PUBaseCollider::IT_POINT);
            else if (word == "box")
                collider.setIntersectionType(PUBaseCollider::IT_BOX);
            else
                return false;
        } else if (p.is("collision_type") && p.word(&word)) {
            if (word == "bounce")
                collider.setCollisionType(PUBaseCollider::CT_BOUNCE);
            else if (word == "flow")
                collider.setCollisionType(PUBaseCollider::CT_FLOW);
            else
                return false;
        } else {
            return false;
        }
        return true;
    });
}

bool PUBaseForceAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    // The lambda returns true once a value has been applied; an unknown word or a value of the
    // wrong kind gives false and changes nothing.
    return readAffectorProperty<PUBaseForceAffector>(
        compiler, node, [](PUBaseForceAffector& force, const PUAffectorProperty& p) {
            Vec3 vector;
            std::string word;
            if (p.is("force_vector", "force_aff_vector") && p.vector(&vector)) {
                force.setForceVector(vector);
            } else if (p.is("force_application", "force_aff_application") && p.word(&word)) {
                if (word == "add")
                    force.setForceApplication(PUBaseForceAffector::FA_ADD);
                else if (word == "average")
                    force.setForceApplication(PUBaseForceAffector::FA_AVERAGE);
                else
                    return false;
            } else {
                return false;
            }
            return true;
        });
}

} // namespace veved2d
