#pragma once

#include "engine/base/WeakRef.h"
#include "engine/scene3d/particles/script/PUScriptTranslator.h"

namespace veved2d {

class PUParticleSystem3D;

// Translates a named "system" object into its target particle system.
class PUParticleSystem3DTranslator : public PUScriptTranslator {
public:
    void translate(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    bool isSystemTranslator() const override { return true; }

    void setParticleSystem3D(PUParticleSystem3D* system);
    // Null once the system is gone.
    PUParticleSystem3D* getParticleSystem3D() const;

private:
    WeakRef<PUParticleSystem3D> _system;
};

} // namespace veved2d
