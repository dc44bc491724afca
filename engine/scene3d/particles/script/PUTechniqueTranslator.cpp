/*
 * Turns a technique node into a particle system and fills it from the node's properties. translate
 * creates the system, attaches it to the one its parent node was translated into, records it in
 * the node's context and then walks the children. parentParticleSystem is the way back up: it
 * reads a parent's context, so a parent has to be translated before its children. A property whose
 * values do not fit is passed over, and the system keeps what it had.
 */
#include "engine/scene3d/particles/script/PUTechniqueTranslator.h"

#include "engine/scene3d/particles/system/PUMaterialCache.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"

namespace veved2d {

// The static_cast of the context checks nothing at run time; the comparison of the parent's class
// is what vouches for the type. A parent without a context, because it has not been translated,
// gives null.
PUParticleSystem3D* parentParticleSystem(const PUAbstractNode* node, const std::string& parentClass)
{
    const PUAbstractNode* parent = node ? node->parent : nullptr;
    if (!parent || parent->type != PUAbstractNodeType::Object || !parent->context)
        return nullptr;
    if (static_cast<const PUObjectAbstractNode*>(parent)->cls != parentClass)
        return nullptr;
    return static_cast<PUParticleSystem3D*>(parent->context);
}

PUParticleSystem3D* PUTechniqueTranslator::getTechnique() const
{
    return _system;
}

void PUTechniqueTranslator::translate(PUScriptCompiler* compiler, PUAbstractNode* node)
{
    if (!node || node->type != PUAbstractNodeType::Object)
        return;
    auto* obj = static_cast<PUObjectAbstractNode*>(node);
    PUParticleSystem3D* system = PUParticleSystem3D::create();
    _system = system;
    // Without a translated "system" parent the new system is attached to nothing here, but it is
    // still filled in and stored in the node.
    if (PUParticleSystem3D* parent = parentParticleSystem(obj, "system"))
        parent->addChild(system);
    system->setName(obj->name);
    // Must come before the children are walked: a nested object that asks parentParticleSystem for
    // its "technique" finds the system through this context.
    obj->context = system;

    translateChildren(compiler, obj, [&](const PUPropertyAbstractNode& prop) {
        const std::string& name = prop.name;
        // Null for a property without values. The readers below dereference it only after valid
        // has returned true, which it does not for an empty property, so the order within each
        // condition matters.
        const PUAbstractNode* first = prop.values.empty() ? nullptr : prop.values.front();
        auto valid = [&](PUValueKind kind) { return validateProperty(compiler, &prop, name, kind); };
        bool flag = false;
        float real = 0.0f;
        unsigned int count = 0;
        if (name == "enabled") {
            if (valid(PUValueKind::Bool) && readBool(*first, &flag))
                system->setEnabled(flag);
        } else if (name == "position") {
            Vec3 position;
            if (valid(PUValueKind::Vec3) && prop.values.size() == 3
                && readVec3(prop.values.begin(), prop.values.end(), &position))
                system->setPosition3D(position);
        } else if (name == "keep_local") {
            if (valid(PUValueKind::Bool) && readBool(*first, &flag))
                system->setKeepLocal(flag);
        } else if (name == "visual_particle_quota") {
            if (valid(PUValueKind::UInt) && readUInt(*first, &count))
                system->setParticleQuota(count);
        } else if (name == "emitted_emitter_quota") {
            if (valid(PUValueKind::UInt) && readUInt(*first, &count))
                system->setEmittedEmitterQuota(count);
        } else if (name == "emitted_technique_quota") {
            if (valid(PUValueKind::UInt) && readUInt(*first, &count))
                system->setEmittedSystemQuota(count);
        } else if (name == "material") {
            std::string material;
            if (valid(PUValueKind::String) && readString(*first, &material)) {
                system->setMaterialName(material);
                // The blend function is taken over only when the cache already holds the material
                // at this moment. Otherwise just the name is set and the blend function stays as
                // it was.
                if (PUMaterial* found = PUMaterialCache::Instance()->getMaterial(material))
                    system->setBlendFunc(found->blendFunc);
            }
        } else if (name == "default_particle_width") {
            if (valid(PUValueKind::Real) && readFloat(*first, &real))
                system->setDefaultWidth(real);
        } else if (name == "default_particle_height") {
            if (valid(PUValueKind::Real) && readFloat(*first, &real))
                system->setDefaultHeight(real);
        } else if (name == "default_particle_depth") {
            if (valid(PUValueKind::Real) && readFloat(*first, &real))
                system->setDefaultDepth(real);
        } else if (name == "max_velocity") {
            if (valid(PUValueKind::Real) && readFloat(*first, &real))
                system->setMaxVelocity(real);
        }
        // The other technique properties are accepted and have no effect.
        return true;
    });
}

} // namespace veved2d
