/*
 * Sets up, advances and expires one particle record, and passes each of these steps on to the
 * behaviours the record holds. Emission has to come first in each use, since it clears what the
 * record's previous life left behind.
 */
#include "engine/scene3d/particles/system/PUParticle3D.h"

#include <algorithm>

namespace veved2d {

void PUParticle3D::initForEmission()
{
    timeFraction = 0.0f;
    // Assigned, not or-ed in, so an expired or collided flag from the last life is dropped.
    eventFlags = PEF_EMITTED;
    frozen = false;
    for (PUBehaviour* behaviour : behaviours)
        behaviour->initParticleForEmission(this);
}

void PUParticle3D::initForExpiration(float timeElapsed)
{
    for (PUBehaviour* behaviour : behaviours)
        behaviour->initParticleForExpiration(this, timeElapsed);
}

void PUParticle3D::process(float timeElapsed)
{
    // A life of 0 or less counts as over, not as a division by 0.
    timeFraction = totalTimeToLive > 0.0f ? (totalTimeToLive - timeToLive) / totalTimeToLive : 1.0f;
    for (PUBehaviour* behaviour : behaviours)
        behaviour->processParticle(this, timeElapsed);
}

float PUParticle3D::calculateVelocity() const
{
    // Scales the initial speed by the growth of the direction: length 6 against an initial 3 at
    // speed 10 gives 20.
    if (initialScaledDirectionLength != 0.0f)
        return direction.length() * initialVelocity / initialScaledDirectionLength;
    return direction.length() * initialVelocity;
}

void PUParticle3D::setOwnDimensions(float newWidth, float newHeight, float newDepth)
{
    ownDimensions = true;
    if (newWidth != 0.0f)
        width = newWidth;
    if (newHeight != 0.0f)
        height = newHeight;
    if (newDepth != 0.0f)
        depth = newDepth;
    calculateBoundingSphereRadius();
}

void PUParticle3D::calculateBoundingSphereRadius()
{
    // Half of the largest side: 2 by 6 by 4 gives 3.
    radius = 0.5f * std::max(depth, std::max(width, height));
}

void PUParticle3D::copyBehaviours(const Vector<PUBehaviour*>& templates)
{
    for (PUBehaviour* behaviour : templates)
        behaviours.pushBack(behaviour->clone());
}

} // namespace veved2d
