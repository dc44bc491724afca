#pragma once

#include "engine/base/WeakRef.h"
#include "engine/scene3d/particles/script/PUScriptTranslator.h"

namespace veved2d {

class PUParticleSystem3D;

// Translates a "technique" object into a system added to its parent system.
class PUTechniqueTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;

    // The technique of the last translation; null once it is gone.
    PUParticleSystem3D* getTechnique() const;

private:
    WeakRef<PUParticleSystem3D> _system;
};

// The system an object node's parent was translated into; null when the
// parent is no "system" or "technique" object.
PUParticleSystem3D* parentParticleSystem(const PUAbstractNode* node, const std::string& parentClass);

} // namespace veved2d
