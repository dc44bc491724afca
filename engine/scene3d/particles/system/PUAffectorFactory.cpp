/*
 * Builds the table that ties each affector word of a script to a creating function and a
 * translator, and keeps the single factory that owns it. createAffector and getTranslator search
 * the same rows, so adding an affector type means adding one row here. Dummy01 and Dummy02 have a
 * translator but no creating function: getTranslator finds them, while createAffector answers
 * null. The words are compared exactly, so "box" or "boxcollider" does not match "BoxCollider".
 */
#include "engine/scene3d/particles/system/PUAffectorFactory.h"

#include "engine/scene3d/particles/affectors/PUAppearanceAffectors.h"
#include "engine/scene3d/particles/affectors/PUColliders.h"
#include "engine/scene3d/particles/affectors/PUForceAffectors.h"
#include "engine/scene3d/particles/affectors/PUWanderAffectors.h"

namespace veved2d {

namespace {

// Gives every class the exact signature that Row::create asks for. A pointer to a function
// returning PUBoxCollider* does not convert to a pointer to one returning PUAffector*, so
// Affector::create cannot stand in the table directly.
template <class Affector>
PUAffector* createPUAffector()
{
    return Affector::create();
}

// One row per affector type, written with the type's class.
const PUComponentTable<PUAffector>::Row kAffectorTypes[] = {
    {"Align", createPUAffector<PUAlignAffector>, makePUTranslator<PUAlignAffectorTranslator>},
    {"Dummy02", nullptr, makePUTranslator<PUBaseColliderTranslator>},
    {"Dummy01", nullptr, makePUTranslator<PUBaseForceAffectorTranslator>},
    {"BoxCollider", createPUAffector<PUBoxCollider>, makePUTranslator<PUBoxColliderTranslator>},
    {"CollisionAvoidance", createPUAffector<PUCollisionAvoidanceAffector>,
     makePUTranslator<PUCollisionAvoidanceAffectorTranslator>},
    {"Colour", createPUAffector<PUColorAffector>, makePUTranslator<PUColorAffectorTranslator>},
    {"FlockCentering", createPUAffector<PUFlockCenteringAffector>,
     makePUTranslator<PUFlockCenteringAffectorTranslator>},
    {"ForceField", createPUAffector<PUForceFieldAffector>, makePUTranslator<PUForceFieldAffectorTranslator>},
    {"GeometryRotator", createPUAffector<PUGeometryRotator>, makePUTranslator<PUGeometryRotatorTranslator>},
    {"Gravity", createPUAffector<PUGravityAffector>, makePUTranslator<PUGravityAffectorTranslator>},
    {"InterParticleCollider", createPUAffector<PUParticle3DInterParticleCollider>,
     makePUTranslator<PUInterParticleColliderTranslator>},
    {"Jet", createPUAffector<PUJetAffector>, makePUTranslator<PUJetAffectorTranslator>},
    {"Line", createPUAffector<PULineAffector>, makePUTranslator<PULineAffectorTranslator>},
    {"LinearForce", createPUAffector<PULinearForceAffector>, makePUTranslator<PULinearForceAffectorTranslator>},
    {"ParticleFollower", createPUAffector<PUParticleFollower>, makePUTranslator<PUParticleFollowerTranslator>},
    {"PathFollower", createPUAffector<PUPathFollower>, makePUTranslator<PUPathFollowerTranslator>},
    {"PlaneCollider", createPUAffector<PUPlaneCollider>, makePUTranslator<PUPlaneColliderTranslator>},
    {"Randomiser", createPUAffector<PURandomiser>, makePUTranslator<PURandomiserTranslator>},
    {"Scale", createPUAffector<PUScaleAffector>, makePUTranslator<PUScaleAffectorTranslator>},
    {"ScaleVelocity", createPUAffector<PUScaleVelocityAffector>,
     makePUTranslator<PUScaleVelocityAffectorTranslator>},
    {"SineForce", createPUAffector<PUSineForceAffector>, makePUTranslator<PUSineForceAffectorTranslator>},
    {"SphereCollider", createPUAffector<PUSphereCollider>, makePUTranslator<PUSphereColliderTranslator>},
    {"TextureAnimator", createPUAffector<PUTextureAnimator>, makePUTranslator<PUTextureAnimatorTranslator>},
    {"TextureRotator", createPUAffector<PUTextureRotator>, makePUTranslator<PUTextureRotatorTranslator>},
    {"VelocityMatching", createPUAffector<PUVelocityMatchingAffector>,
     makePUTranslator<PUVelocityMatchingAffectorTranslator>},
    {"Vortex", createPUAffector<PUVortexAffector>, makePUTranslator<PUVortexAffectorTranslator>},
};
// Taken from the array itself, so a new row is counted without a second edit.
constexpr size_t kAffectorTypeCount = sizeof(kAffectorTypes) / sizeof(kAffectorTypes[0]);

// Null until the first Instance call and again after destroyInstance.
PUAffectorFactory* s_affectorFactory = nullptr;

} // namespace

// The table copies the rows and makes all their translators at once, so the first Instance call
// bears that cost and later lookups allocate no translators.
PUAffectorFactory::PUAffectorFactory() : _table(kAffectorTypes, kAffectorTypeCount) {}

PUAffectorFactory* PUAffectorFactory::Instance()
{
    if (!s_affectorFactory)
        s_affectorFactory = new PUAffectorFactory();
    return s_affectorFactory;
}

// Deleting the factory also deletes the translators its table owns, so no pointer from
// getTranslator may be used afterwards.
void PUAffectorFactory::destroyInstance()
{
    delete s_affectorFactory;
    // Without this reset the next Instance call would return the deleted factory instead of
    // building a new one.
    s_affectorFactory = nullptr;
}

} // namespace veved2d
