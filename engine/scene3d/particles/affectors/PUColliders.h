/*
 * Declares three shapes that particles collide with, two affectors that carry settings, and the
 * script translators that fill them. A shape's settings come from its setters or from
 * copyAttributesTo; preUpdateAffector or notifyRescaled then brings its geometry up to date, and
 * updatePUAffector tests one particle against it and passes hits to the private collide. Derived
 * geometry is kept apart from the settings, so a changed setting may show only after the next
 * refresh.
 */
#pragma once

#include "engine/base/math/AABB.h"
#include "engine/scene3d/particles/affectors/PUBaseAffectors.h"

namespace veved2d {

// Keeps particles outside (or inside) an axis-aligned box.
class PUBoxCollider : public PUBaseCollider {
public:
    static PUBoxCollider* create();

    float getWidth() const { return _width; }
    void setWidth(float width) { _width = width; }
    float getHeight() const { return _height; }
    void setHeight(float height) { _height = height; }
    float getDepth() const { return _depth; }
    void setDepth(float depth) { _depth = depth; }
    bool isInnerCollision() const { return _innerCollision; }
    void setInnerCollision(bool inner) { _innerCollision = inner; }

    // Has to run before updatePUAffector, which reads the bounds that it sets.
    void preUpdateAffector(float deltaTime) override;
    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    // Whether the particle, taken as a point or as a box by _intersectionType, would be in the box
    // if it were placed at the given spot.
    bool inside(const PUParticle3D& particle, const Vec3& at) const;
    void collide(PUParticle3D* particle);

    // Full edge lengths before the affector's scale is applied.
    float _width = 100.0f;
    float _height = 100.0f;
    float _depth = 100.0f;
    // World bounds after scaling, used to find the nearest face; _box covers the same space for
    // the inside test. Both are zero or default until the first preUpdateAffector.
    float _xmin = 0.0f, _xmax = 0.0f, _ymin = 0.0f, _ymax = 0.0f, _zmin = 0.0f, _zmax = 0.0f;
    AABB _box;
    // Scratch value, written anew for each particle that gets as far as the tests.
    Vec3 _predictedPosition;
    // True keeps particles in, false keeps them out.
    bool _innerCollision = false;
};

// Keeps particles on the positive side of a plane through its derived position.
class PUPlaneCollider : public PUBaseCollider {
public:
    static PUPlaneCollider* create();
    PUPlaneCollider();

    const Vec3& getNormal() const { return _normal; }
    // Redefines the plane through the derived position.
    void setNormal(const Vec3& normal);
    const CollisionPlane& getPlane() const { return _plane; }

    void notifyRescaled(const Vec3& scale) override;
    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    // Needs the time step because a flow moves the position by speed times time.
    void collide(PUParticle3D* particle, float deltaTime);

    // The normal as it was set; _plane is built from it and is what particles are tested against.
    Vec3 _normal;
    Vec3 _predictedPosition;
    CollisionPlane _plane;
};

// Keeps particles outside (or inside) a sphere around its derived position.
class PUSphereCollider : public PUBaseCollider {
public:
    static PUSphereCollider* create();

    float getRadius() const { return _radius; }
    void setRadius(float radius);
    bool isInnerCollision() const { return _innerCollision; }
    void setInnerCollision(bool inner) { _innerCollision = inner; }
    // Carries the unscaled radius, and the centre as of the last preUpdateAffector or copy.
    const CollisionSphere& getSphere() const { return _sphere; }

    void preUpdateAffector(float deltaTime) override;
    void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    // v is the vector from the centre to the point that was tested and d its length, passed in
    // because that point may be the predicted one.
    void collide(PUParticle3D* particle, const Vec3& v, float d);
    // Turns the three axis scales into one factor for the radius.
    float averageScale() const;

    float _radius = 100.0f;
    CollisionSphere _sphere;
    Vec3 _predictedPosition;
    bool _innerCollision = false;
};

// Stored and copied only.
class PUParticle3DInterParticleCollider : public PUBaseCollider {
public:
    // The script words average_velocity and angle_based_velocity select these values.
    enum CollisionResponse { IPCR_AVERAGE_VELOCITY = 0, IPCR_ANGLE_BASED_VELOCITY = 1 };

    static PUParticle3DInterParticleCollider* create();

    float getAdjustment() const { return _adjustment; }
    void setAdjustment(float adjustment) { _adjustment = adjustment; }
    int getInterParticleCollisionResponse() const { return _response; }
    void setInterParticleCollisionResponse(int response) { _response = response; }

    void copyAttributesTo(PUAffector* affector) override;

private:
    float _adjustment = 1.0f;
    int _response = IPCR_AVERAGE_VELOCITY;
};

// Stored and copied only.
class PUCollisionAvoidanceAffector : public PUAffector {
public:
    static PUCollisionAvoidanceAffector* create();

    float getRadius() const { return _radius; }
    void setRadius(float radius) { _radius = radius; }

    void copyAttributesTo(PUAffector* affector) override;

private:
    float _radius = 100.0f;
};

// Reads the size and side properties and leaves the rest to the base collider translator, as the
// plane and sphere translators do with theirs.
class PUBoxColliderTranslator : public PUBaseColliderTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUPlaneColliderTranslator : public PUBaseColliderTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUSphereColliderTranslator : public PUBaseColliderTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

// Derives from the plain script translator, so only its own two properties are read.
class PUInterParticleColliderTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUCollisionAvoidanceAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

} // namespace veved2d
