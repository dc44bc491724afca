#pragma once

#include "engine/scene3d/particles/Particle3DRender.h"

#include <string>

namespace veved2d {

class PUParticle3D;

// Render base of the PU system: per-particle hooks and cloning.
class PURender : public Particle3DRender {
public:
    ~PURender() override = default;

    virtual void prepare() {}
    virtual void unprepare() {}
    virtual void updateRender(PUParticle3D* /*particle*/, float /*deltaTime*/, bool /*firstParticle*/) {}
    // A new autoreleased render of the same class with the same attributes.
    virtual PURender* clone() = 0;

    // The target shares this render's state block and takes its flags.
    void copyAttributesTo(PURender* render);

    const std::string& getRenderType() const { return _renderType; }
    void setRenderType(const std::string& renderType) { _renderType = renderType; }
    bool isRotatesWithSystem() const { return _rotatesWithSystem; }

protected:
    std::string _renderType;
    bool _rotatesWithSystem = false;
};

} // namespace veved2d
