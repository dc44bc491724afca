/*
 * Implements lights as scene nodes that add themselves to the scene's list when they enter and
 * leave it when they exit. The create functions run init first and then set colour, place,
 * direction or range through the node's own setters. A direction is not stored: turnTo turns it
 * into a node rotation, and the getters read it back from the transform matrix.
 */
#include "engine/scene2d/nodes/Light.h"

#include "engine/scene2d/nodes/Scene.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace veved2d {

namespace light_impl {

constexpr float kDegreesPerRadian = 57.29578f;

Vec3 negatedThirdColumn(const Mat4& mat)
{
    // Elements 8 to 10 hold the node's Z axis, so this is where its -Z axis points. Scale is still
    // in it: a Z scale of 2 gives a vector of length 2.
    return Vec3(-mat.m[8], -mat.m[9], -mat.m[10]);
}

// Runs Node::init and autoreleases; deletes the light when it fails.
template <typename T>
T* finishLight(T* light)
{
    // The nothrow allocation may pass null; deleting null does nothing, and the caller gets null.
    if (light && light->init()) {
        light->autorelease();
        return light;
    }
    delete light;
    return nullptr;
}

} // namespace light_impl

BaseLight::~BaseLight() = default;

void BaseLight::onEnter()
{
    if (Scene* scene = getScene()) {
        auto& lights = scene->_lights;
        // Guards against a second entry when the light is listed already.
        if (std::find(lights.begin(), lights.end(), this) == lights.end())
            lights.push_back(this);
    }
    Node::onEnter();
}

void BaseLight::onExit()
{
    // detachChild clears the parent only after onExit, so the scene can still be found here.
    if (Scene* scene = getScene()) {
        auto& lights = scene->_lights;
        auto it = std::find(lights.begin(), lights.end(), this);
        if (it != lights.end())
            lights.erase(it);
    }
    Node::onExit();
}

void BaseLight::turnTo(const Vec3& direction)
{
    // The length of the direction does not matter, only its ratios. For (0,-1,-1), p is 1,
    // rotationY 0 and rotationX -45 degrees, which tips the -Z axis downwards.
    const float p = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    const float rotationY = std::atan2(-direction.x, -direction.z) * light_impl::kDegreesPerRadian;
    const float rotationX = -std::atan2(-direction.y, p) * light_impl::kDegreesPerRadian;
    setRotation3D(Vec3(rotationX, rotationY, 0.0f));
}

Vec3 BaseLight::directionInParent() const
{
    return light_impl::negatedThirdColumn(getNodeToParentTransform());
}

Vec3 BaseLight::directionInWorld() const
{
    return light_impl::negatedThirdColumn(getNodeToWorldTransform());
}

DirectionLight* DirectionLight::create(const Vec3& direction, const Color3B& color)
{
    auto* light = light_impl::finishLight(new (std::nothrow) DirectionLight());
    if (light) {
        light->setDirection(direction);
        light->setColor(color);
    }
    return light;
}

PointLight* PointLight::create(const Vec3& position, const Color3B& color, float range)
{
    auto* light = light_impl::finishLight(new (std::nothrow) PointLight());
    if (light) {
        light->setPosition3D(position);
        light->setColor(color);
        light->_range = range;
    }
    return light;
}

SpotLight* SpotLight::create(const Vec3& direction, const Vec3& position, const Color3B& color, float innerAngle,
                             float outerAngle, float range)
{
    auto* light = light_impl::finishLight(new (std::nothrow) SpotLight());
    if (light) {
        light->setDirection(direction);
        light->setPosition3D(position);
        light->setColor(color);
        // The setter keeps the cosine in step with the angle, which a direct write to the field
        // would not.
        light->setInnerAngle(innerAngle);
        light->setOuterAngle(outerAngle);
        light->_range = range;
    }
    return light;
}

void SpotLight::setInnerAngle(float angle)
{
    _innerAngle = angle;
    _cosInnerAngle = std::cos(angle);
}

void SpotLight::setOuterAngle(float angle)
{
    _outerAngle = angle;
    _cosOuterAngle = std::cos(angle);
}

AmbientLight* AmbientLight::create(const Color3B& color)
{
    auto* light = light_impl::finishLight(new (std::nothrow) AmbientLight());
    if (light)
        light->setColor(color);
    return light;
}

} // namespace veved2d
