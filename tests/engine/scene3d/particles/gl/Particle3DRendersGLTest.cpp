/*
 * Checks how the quad and model renders turn the live particles of a pool into vertices, indices
 * and sprites. Each test builds a system with plain, fills its pool with add, and then calls the
 * render directly or draws through frame. Positions and sizes come straight from the test, so the
 * expected corners can be worked out by hand.
 */
#include "engine/scene3d/particles/renders/Particle3DRender.h"
#include "engine/scene3d/particles/system/ParticleSystem3D.h"
#include "engine/scene3d/nodes/Sprite3D.h"

#include "PURenderGLSupport.h"
#include "engine/scene3d/nodes/ModelFixture.h"

namespace {

using namespace pu_render_test;
using veved2d::Particle3D;
using veved2d::Particle3DModelRender;
using veved2d::Particle3DQuadRender;
using veved2d::ParticleSystem3D;

// The plain system, counting its pool's live particles.
class CountingSystem : public ParticleSystem3D {
public:
    int getAliveParticleCount() const override { return int(_particlePool.getActiveCount()); }
};

class Particle3DRenderGL : public PURenderGL {
protected:
    ParticleSystem3D* plain(veved2d::Particle3DRender* render, unsigned int quota)
    {
        // keep has to come before release, because release gives up the reference that came with
        // new.
        auto* s = keep(new CountingSystem());
        s->release();
        s->setParticleQuota(quota);
        s->setRender(render);
        s->setCameraMask(kCameraMask);
        scene->addChild(s);
        return s;
    }

    static Particle3D* add(ParticleSystem3D* s, const Vec3& at)
    {
        // addData gives the pool one more record and createData then takes one out as live, so the
        // pool grows by one per call whatever the quota is.
        s->getParticlePool().addData(new Particle3D());
        Particle3D* p = s->getParticlePool().createData();
        p->position = at;
        return p;
    }

    void TearDown() override
    {
        // The pools are emptied before the base teardown, while the systems in kept can still be
        // cast and used.
        for (veved2d::Ref* object : kept)
            if (auto* s = dynamic_cast<ParticleSystem3D*>(object))
                s->getParticlePool().removeAllDatas();
        PURenderGL::TearDown();
    }
};

TEST_F(Particle3DRenderGL, QuadArraysFaceTheCamera)
{
    auto* render = Particle3DQuadRender::create();
    auto* s = plain(render, 4);
    Particle3D* p = add(s, Vec3(5, 0, 0));
    p->width = 2;
    p->height = 4;
    p->lb_uv = Vec2(0.25f, 0.5f);
    p->rt_uv = Vec2(0.75f, 1.0f);
    add(s, Vec3(0, 0, 0));
    ASSERT_EQ(render->buildArrays(s, Mat4::IDENTITY, 100), 2u);
    const auto& v = render->getVertices();
    ASSERT_EQ(v.size(), 8u);
    // Centre x 5 with width 2 spans 4 to 6, and height 4 spans -2 to 2. The corners run left
    // bottom, right bottom, left top, right top, which is why the indices below are 0 1 3 and 0 3
    // 2, with 4 added for the second quad.
    EXPECT_TRUE(near3(v[0].position, Vec3(4, -2, 0)));
    EXPECT_TRUE(near3(v[3].position, Vec3(6, 2, 0)));
    EXPECT_TRUE(near2(v[1].uv, Vec2(0.75f, 0.5f)));
    EXPECT_TRUE(near2(v[2].uv, Vec2(0.25f, 1.0f)));
    EXPECT_EQ(render->getIndices(), (std::vector<uint32_t>{0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6}));
    EXPECT_EQ(render->buildArrays(s, Mat4::IDENTITY, 1), 1u) << "at most what the buffers hold";
    EXPECT_EQ(render->getIndices().size(), 6u);

    frame();
    EXPECT_TRUE(render->getMesh().hasBuffers());
    // Sized from the pool's two records, not the quota of four.
    EXPECT_EQ(render->getMesh().vertexCapacity(), 8u);
    EXPECT_FALSE(render->getMesh().wideIndices());
}

TEST_F(Particle3DRenderGL, ModelRenderMakesOneSpritePerLiveParticleAndResetDropsThem)
{
    modeltest::QuadOptions options;
    options.half = 2.0f;
    write("m.c3b", modeltest::quadModel(options));
    auto* render = Particle3DModelRender::create("m.c3b");
    // With a quota this large, anything sized from the quota would fail; the single sprite below
    // follows the one live particle.
    auto* s = plain(render, 4000000000u);
    add(s, Vec3());
    frame();
    ASSERT_EQ(render->getSprites().size(), 1u);
    EXPECT_TRUE(near3(render->getModelSize(), Vec3(4, 4, 0)));
    // reset drops the sprites but leaves the particles alive, so the next frame makes sprites for
    // the old one and the new one, two in all.
    render->reset();
    EXPECT_TRUE(render->getSprites().empty());
    add(s, Vec3(1, 0, 0));
    frame();
    EXPECT_EQ(render->getSprites().size(), 2u);
    // An axis of no extent scales by the particle's size alone.
    Particle3D p;
    p.width = p.height = p.depth = 8;
    const Mat4 m = veved2d::particleModelMatrix(veved2d::Quaternion(), p, Vec3(4, 4, 0));
    // Width 8 over a model width of 4 gives 2, while depth 8 over an extent of 0 cannot be divided
    // and stays 8.
    EXPECT_FLOAT_EQ(m.m[0], 2.0f);
    EXPECT_FLOAT_EQ(m.m[10], 8.0f);
}

} // namespace
