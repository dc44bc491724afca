#pragma once

#include "engine/base/math/Color.h"
#include "engine/base/math/Vec3.h"
#include "engine/scene2d/nodes/Node.h"

#include <cstdint>

namespace veved2d {

namespace binder {
template <class>
struct Construct;
}

// A node that lights 3D meshes while it is in a running scene: it joins the
// scene's list of lights when it enters and leaves it when it exits. Its
// colour is the node's colour; place and direction come from its transform.
class BaseLight : public Node {
public:
    enum class LightType { DIRECTIONAL = 0, POINT = 1, SPOT = 2, AMBIENT = 3 };

    virtual LightType getLightType() const = 0;

    float getIntensity() const { return _intensity; }
    void setIntensity(float intensity) { _intensity = intensity; }

    // The light group, read by the nodes that use the lights.
    uint32_t getLightFlag() const { return _lightFlag; }
    void setLightFlag(uint32_t flag) { _lightFlag = flag; }

    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }

    void onEnter() override;
    void onExit() override;

protected:
    BaseLight() = default;
    ~BaseLight() override;

    // Turns the light so that its own -Z axis points along the direction.
    void turnTo(const Vec3& direction);
    // The negated third column of the node-to-parent matrix.
    Vec3 directionInParent() const;
    // The same from the node-to-world matrix.
    Vec3 directionInWorld() const;

    float _intensity = 1.0f;
    uint32_t _lightFlag = 1;
    bool _enabled = true;
};

class DirectionLight : public BaseLight {
public:
    static DirectionLight* create(const Vec3& direction, const Color3B& color);

    LightType getLightType() const override { return LightType::DIRECTIONAL; }

    void setDirection(const Vec3& direction) { turnTo(direction); }
    Vec3 getDirection() const { return directionInParent(); }
    Vec3 getDirectionInWorld() const { return directionInWorld(); }

protected:
    template <class>
    friend struct binder::Construct;
    DirectionLight() = default;
};

class PointLight : public BaseLight {
public:
    static PointLight* create(const Vec3& position, const Color3B& color, float range);

    LightType getLightType() const override { return LightType::POINT; }

    float getRange() const { return _range; }
    void setRange(float range) { _range = range; }

    // Not initialised: init (or create) before use.
    PointLight() = default;

protected:
    float _range = 0.0f;
};

class SpotLight : public BaseLight {
public:
    // Angles in radians.
    static SpotLight* create(const Vec3& direction, const Vec3& position, const Color3B& color, float innerAngle,
                             float outerAngle, float range);

    LightType getLightType() const override { return LightType::SPOT; }

    void setDirection(const Vec3& direction) { turnTo(direction); }
    Vec3 getDirection() const { return directionInParent(); }
    Vec3 getDirectionInWorld() const { return directionInWorld(); }

    float getRange() const { return _range; }
    void setRange(float range) { _range = range; }

    // Each stores the angle (radians) and its cosine.
    void setInnerAngle(float angle);
    float getInnerAngle() const { return _innerAngle; }
    float getCosInnerAngle() const { return _cosInnerAngle; }
    void setOuterAngle(float angle);
    float getOuterAngle() const { return _outerAngle; }
    float getCosOuterAngle() const { return _cosOuterAngle; }

    // Not initialised: init (or create) before use.
    SpotLight() = default;

protected:
    float _range = 0.0f;
    float _innerAngle = 0.0f;
    float _cosInnerAngle = 0.0f;
    float _outerAngle = 0.0f;
    float _cosOuterAngle = 0.0f;
};

class AmbientLight : public BaseLight {
public:
    static AmbientLight* create(const Color3B& color);

    LightType getLightType() const override { return LightType::AMBIENT; }

protected:
    template <class>
    friend struct binder::Construct;
    AmbientLight() = default;
};

} // namespace veved2d
