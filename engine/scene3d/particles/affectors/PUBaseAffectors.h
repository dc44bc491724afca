#pragma once

#include "engine/base/math/AABB.h"
#include "engine/base/math/Vec3.h"
#include "engine/scene3d/particles/affectors/PUAffector.h"
#include "engine/scene3d/particles/script/PUScriptTranslator.h"

namespace veved2d {

class PUDynamicAttribute;
class PUScriptCompiler;

// The plane of the points p with normal · p + d = 0.
class CollisionPlane {
public:
    CollisionPlane() = default;
    CollisionPlane(const Vec3& normal, float constant) : normal(normal), d(-constant) {}
    CollisionPlane(float a, float b, float c, float dd) : normal(a, b, c), d(dd) {}
    CollisionPlane(const Vec3& normal, const Vec3& point) { redefine(normal, point); }
    CollisionPlane(const Vec3& p1, const Vec3& p2, const Vec3& p3) { redefine(p1, p2, p3); }

    void redefine(const Vec3& normal, const Vec3& point);
    void redefine(const Vec3& p1, const Vec3& p2, const Vec3& p3);
    // Signed.
    float getDistance(const Vec3& point) const { return normal.dot(point) + d; }
    Vec3 projectVector(const Vec3& v) const;

    Vec3 normal;
    float d = 0.0f;
};

struct CollisionSphere {
    CollisionSphere() = default;
    CollisionSphere(float r, const Vec3& c) : radius(r), centre(c) {}

    float radius = 1.0f;
    Vec3 centre;
};

// Base of the colliders: how the particle meets the shape and what the
// collision does.
class PUBaseCollider : public PUAffector {
public:
    enum IntersectionType { IT_POINT = 0, IT_BOX = 1 };
    enum CollisionType { CT_NONE = 0, CT_BOUNCE = 1, CT_FLOW = 2 };

    float getFriction() const { return _friction; }
    void setFriction(float friction) { _friction = friction; }
    float getBouncyness() const { return _bouncyness; }
    void setBouncyness(float bouncyness) { _bouncyness = bouncyness; }
    int getIntersectionType() const { return _intersectionType; }
    void setIntersectionType(int type) { _intersectionType = type; }
    int getCollisionType() const { return _collisionType; }
    void setCollisionType(int type) { _collisionType = type; }

    void preUpdateAffector(float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

    // Multiplies a visual particle's rotation speeds by ±(friction − 1).
    void calculateRotationSpeedAfterCollision(PUParticle3D* particle) const;
    static void populateAlignedBox(AABB& box, const Vec3& centre, float width, float height, float depth);

protected:
    float _friction = 0.0f;
    float _bouncyness = 1.0f;
    int _intersectionType = IT_POINT;
    int _collisionType = CT_BOUNCE;
    float _velocityScale = 1.0f;
};

// Base of the affectors that push along a force vector.
class PUBaseForceAffector : public PUAffector {
public:
    enum ForceApplication { FA_AVERAGE = 0, FA_ADD = 1 };

    static const Vec3 defaultForceVector;

    PUBaseForceAffector();

    const Vec3& getForceVector() const { return _forceVector; }
    void setForceVector(const Vec3& forceVector) { _forceVector = forceVector; }
    int getForceApplication() const { return _forceApplication; }
    void setForceApplication(int application) { _forceApplication = application; }

    void copyAttributesTo(PUAffector* affector) override;

protected:
    Vec3 _forceVector;
    Vec3 _scaledVector;
    int _forceApplication = FA_ADD;
};

class PUBaseColliderTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUBaseForceAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

// What the affector type translators share: the property, the affector
// of the object holding it, and readers of its values.
struct PUAffectorProperty {
    PUScriptCompiler* compiler;
    const PUPropertyAbstractNode& prop;

    bool is(const char* a, const char* b = nullptr) const { return prop.name == a || (b && prop.name == b); }
    bool real(float* value) const;
    bool uint(unsigned int* value) const;
    bool flag(bool* value) const;
    bool word(std::string* value) const;
    bool vector(Vec3* value) const;
    // A real becomes a new fixed attribute; null otherwise.
    PUDynamicAttribute* fixedAttribute() const;
};

// Runs the reader on the node's affector when it is of the type.
template <class Affector, class Read>
bool readAffectorProperty(PUScriptCompiler* compiler, PUAbstractNode* node, Read read)
{
    if (!node || node->type != PUAbstractNodeType::Property || !node->parent)
        return false;
    auto* affector = dynamic_cast<Affector*>(static_cast<PUAffector*>(node->parent->context));
    if (!affector)
        return false;
    return read(*affector, PUAffectorProperty{compiler, *static_cast<PUPropertyAbstractNode*>(node)});
}

// A child object of one of the words translated as a dynamic attribute and
// handed to set on the node's affector of the type; false for another word.
template <class Affector>
bool readAffectorAttributeObject(PUScriptCompiler* compiler, PUAbstractNode* node,
                                 std::initializer_list<const char*> words,
                                 void (Affector::*set)(PUDynamicAttribute*));
PUDynamicAttribute* translateDynamicAttributeObject(PUScriptCompiler* compiler, PUObjectAbstractNode* child);

template <class Affector>
bool readAffectorAttributeObject(PUScriptCompiler* compiler, PUAbstractNode* node,
                                 std::initializer_list<const char*> words,
                                 void (Affector::*set)(PUDynamicAttribute*))
{
    if (!node || node->type != PUAbstractNodeType::Object || !node->parent)
        return false;
    auto* child = static_cast<PUObjectAbstractNode*>(node);
    auto* affector = dynamic_cast<Affector*>(static_cast<PUAffector*>(node->parent->context));
    if (!affector)
        return false;
    bool known = false;
    for (const char* word : words)
        known = known || child->cls == word;
    if (!known)
        return false;
    if (PUDynamicAttribute* attribute = translateDynamicAttributeObject(compiler, child))
        (affector->*set)(attribute);
    return true;
}

// Replaces an owned attribute; clones one for a copy.
void replacePUAttribute(PUDynamicAttribute*& slot, PUDynamicAttribute* attribute);
PUDynamicAttribute* clonePUAttribute(PUDynamicAttribute* attribute);
PUDynamicAttribute* newFixedPUAttribute(float value);
// The owning system's time since it started; 0 without one.
float puSystemTime(const PUAffector& affector);

} // namespace veved2d
