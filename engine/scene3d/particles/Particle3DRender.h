/*
 * Base for objects that draw a particle system: a subclass supplies render, while this class
 * stores visibility, scale, depth flags and a reference-counted state block. Start and stop
 * notifications only flip the visible flag.
 */
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Vec3.h"
#include "engine/renderer/RenderState.h"

namespace veved2d {

class ParticleSystem3D;
class Renderer;

// Turns the live particles of a system into draw work.
class Particle3DRender : public Ref {
public:
    Particle3DRender();
    ~Particle3DRender() override;

    virtual void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) = 0;
    virtual void notifyStart() { _isVisible = true; }
    virtual void notifyStop() { _isVisible = false; }
    virtual void notifyRescaled(const Vec3& scale) { _rendererScale = scale; }
    virtual void reset() {}

    void setParticleSystem(ParticleSystem3D* system) { _particleSystem = system; }
    ParticleSystem3D* getParticleSystem() const { return _particleSystem; }
    bool isVisible() const { return _isVisible; }
    void setVisible(bool visible) { _isVisible = visible; }
    const Vec3& getRendererScale() const { return _rendererScale; }
    void setDepthTest(bool isDepthTest);
    bool isDepthTest() const { return _depthTest; }
    void setDepthWrite(bool isDepthWrite);
    bool isDepthWrite() const { return _depthWrite; }
    // Written straight to the block with no copy in the render, so it also affects renders that
    // share the block after PURender::copyAttributesTo.
    void setBlendFunc(const BlendFunc& blendFunc) { _stateBlock->setBlendFunc(blendFunc); }
    RenderState::StateBlock* getStateBlock() const { return _stateBlock; }

protected:
    // Set without a retain, so this pointer does not keep the system alive.
    ParticleSystem3D* _particleSystem = nullptr;
    // Holds one counted reference, and may be shared with other renders.
    RenderState::StateBlock* _stateBlock = nullptr;
    bool _isVisible = true;
    Vec3 _rendererScale{1.0f, 1.0f, 1.0f};
    bool _depthTest = true;
    bool _depthWrite = false;
};

} // namespace veved2d
