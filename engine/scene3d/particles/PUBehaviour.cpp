/*
 * Creates behaviours and clones them by filling a fresh base object through copyAttributesTo; a
 * subclass with fields of its own has to override clone, since this one builds a plain
 * PUBehaviour.
 */
#include "engine/scene3d/particles/PUBehaviour.h"

namespace veved2d {

PUBehaviour* PUBehaviour::create()
{
    auto* behaviour = new PUBehaviour();
    behaviour->autorelease();
    return behaviour;
}

PUBehaviour* PUBehaviour::clone()
{
    PUBehaviour* behaviour = PUBehaviour::create();
    copyAttributesTo(behaviour);
    return behaviour;
}

void PUBehaviour::copyAttributesTo(PUBehaviour* behaviour)
{
    if (!behaviour)
        return;
    behaviour->_particleSystem = _particleSystem;
    behaviour->_behaviourType = _behaviourType;
    behaviour->_behaviourScale = _behaviourScale;
}

} // namespace veved2d
