/*
 * Applies a named system node to a particle system that already exists; nothing is created here.
 * The target has to be set with setParticleSystem3D before translate runs, and it is held weakly.
 * The node's children are then walked with a callback that reads the few properties a system has.
 */
#include "engine/scene3d/particles/script/PUParticleSystem3DTranslator.h"

#include "engine/scene3d/particles/system/PUParticleSystem3D.h"

namespace veved2d {

void PUParticleSystem3DTranslator::setParticleSystem3D(PUParticleSystem3D* system)
{
    _system = system;
}

PUParticleSystem3D* PUParticleSystem3DTranslator::getParticleSystem3D() const
{
    return _system;
}

void PUParticleSystem3DTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    if (!node || node->type != PUAbstractNodeType::Object)
        return;
    auto* obj = static_cast<PUObjectAbstractNode*>(node);
    PUParticleSystem3D* system = _system;
    if (obj->name.empty() || !system)
        return;
    // Set before the children are walked, so that the system can already be reached through this
    // node while they are translated.
    obj->context = system;
    system->setName(obj->name);
    translateChildren(compiler, obj, [&](const PUPropertyAbstractNode& prop) {
        if (prop.name == "scale") {
            Vec3 scale;
            // Exactly three values are needed: "scale 1 2 3" sets x to 1, y to 2 and z to 3, while
            // "scale 2" changes nothing.
            if (validateProperty(compiler, &prop, prop.name, PUValueKind::Vec3) && prop.values.size() == 3
                && readVec3(prop.values.begin(), prop.values.end(), &scale)) {
                system->setScaleX(scale.x);
                system->setScaleY(scale.y);
                system->setScaleZ(scale.z);
            }
        } else if (prop.name == "scale_velocity") {
            float velocity = 0.0f;
            // Validation comes first, so the first value is touched only after the property has
            // passed it.
            if (validateProperty(compiler, &prop, prop.name, PUValueKind::Real) && readFloat(*prop.values.front(), &velocity))
                system->setParticleSystemScaleVelocity(velocity);
        } else if (prop.name == "keep_local") {
            bool keepLocal = false;
            if (validateProperty(compiler, &prop, prop.name, PUValueKind::Bool) && readBool(*prop.values.front(), &keepLocal))
                system->setKeepLocal(keepLocal);
        }
        // Every other property of a system is accepted and has no effect.
        return true;
    });
}

} // namespace veved2d
