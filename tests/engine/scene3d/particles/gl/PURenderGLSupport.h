/*
 * Gives the particle render tests their fixture and tolerant vector comparisons. SetUp builds the
 * scene and camera, system() hangs a particle system with the given render into that scene, and
 * particle() makes one record live in its pool; a test then draws a frame or calls a builder
 * itself. TearDown drops the shared caches, so tests may use the same file names with different
 * contents.
 */
#pragma once

// The PU render cases: a running scene with a perspective camera (flag 2)
// at (0, 0, 100) looking at the origin, PU systems whose particles are
// written straight into their pools, and files in a fresh resource root.

#include "engine/base/math/Mat4.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene3d/nodes/Sprite3DCache.h"
#include "engine/scene3d/nodes/Sprite3DMaterial.h"
#include "engine/scene3d/particles/renders/PURibbonTrail.h"
#include "engine/scene3d/particles/script/PUScriptCompiler.h"
#include "engine/scene3d/particles/script/PUTranslateManager.h"
#include "engine/scene3d/particles/system/PUMaterialCache.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"
#include "support/GLTestFixture.h"
#include "support/TempResourceRoot.h"

#include <cmath>
#include <string>

namespace pu_render_test {

using veved2d::Mat4;
using veved2d::Vec2;
using veved2d::Vec3;
using veved2d::Vec4;

// Both the camera's flag and the default mask of the systems; without a common bit the camera
// would skip them.
constexpr unsigned short kCameraMask = 2;

// Compares each component on its own, limit included. A NaN in either vector fails, since every
// comparison with NaN is false.
inline ::testing::AssertionResult near3(const Vec3& a, const Vec3& b, float tolerance = 1e-4f)
{
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

inline ::testing::AssertionResult near2(const Vec2& a, const Vec2& b, float tolerance = 1e-4f)
{
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}

class PURenderGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        // The call is static, so the timer belongs to no single trail and would otherwise carry
        // over from an earlier test.
        veved2d::PURibbonTrail::resetFadeTimer();
        renderer()->setClearColor(veved2d::Color4F(0, 0, 0, 1));
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
        // The casts come before the division so that the aspect ratio keeps its fraction.
        camera = veved2d::Camera::createPerspective(60.0f, float(kWidth) / float(kHeight), 1.0f, 1000.0f);
        camera->setCameraFlag(kCameraMask);
        camera->setPosition3D(Vec3(0, 0, 100));
        // Comes after the position, from which the viewing direction is worked out.
        camera->lookAt(Vec3(0, 0, 0));
        scene->addChild(camera);
    }

    void TearDown() override
    {
        // These caches are static and outlive a test. They go before the base class takes down the
        // environment they were filled in.
        veved2d::Sprite3DCache::destroyInstance();
        veved2d::Sprite3DMaterial::releaseBuiltInMaterial();
        veved2d::Sprite3DMaterial::releaseCachedMaterial();
        veved2d::PUMaterialCache::destroyInstance();
        veved2d::PUScriptCompiler::destroyInstance();
        veved2d::PUTranslateManager::destroyInstance();
        GLTestFixture::TearDown();
    }

    // A system in the scene, seen by the camera, drawing through the render.
    veved2d::PUParticleSystem3D* system(veved2d::PURender* render, unsigned int quota = 10)
    {
        veved2d::PUParticleSystem3D* s = veved2d::PUParticleSystem3D::create();
        s->setParticleQuota(quota);
        s->setRender(render);
        s->setCameraMask(kCameraMask);
        scene->addChild(s);
        return s;
    }

    // A live particle written straight into the pool.
    static veved2d::PUParticle3D* particle(veved2d::PUParticleSystem3D* s, const Vec3& at, float width = 2.0f,
                                           float height = 4.0f)
    {
        // Each call adds a record of its own and then makes one live, without asking the quota.
        // The pool therefore grows with the number of calls, which is what the buffer size cases
        // count on.
        s->getParticlePool().addData(new veved2d::PUParticle3D());
        auto* p = static_cast<veved2d::PUParticle3D*>(s->getParticlePool().createData());
        p->position = at;
        p->width = width;
        p->height = height;
        // Depth has no parameter: a 2 x 4 particle is 2 deep.
        p->depth = width;
        return p;
    }

    std::string write(const std::string& name, const std::string& bytes)
    {
        root.tmp.write(name, bytes);
        return name;
    }

    // A member, so every test has its own root, and it is destroyed only after TearDown has run.
    testsupport::TempResourceRoot root;
    veved2d::Scene* scene = nullptr;
    veved2d::Camera* camera = nullptr;
};

} // namespace pu_render_test
